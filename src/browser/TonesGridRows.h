// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rows of the tone grid as a list view shows them: a section header,
// or one row of up to `columnCount` cards.  Rows are made in C++ for the
// column count that fits the grid's width, so the list view makes cards
// only for the rows on screen.
//
// A new list with the same rows of the same cards only updates the rows
// whose cards changed (a new highlight, a like), so the other cards on
// screen stay as they are.
class TonesGridRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tone grid makes its rows.")

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // a Kind
        CardsRole, // a list of maps: local, toneId, index, selected, first, liked, likes, cursor,
                   // busy
    };
    Q_ENUM(Role)

    enum Kind { LocalHeader, CloudHeader, CardRow };
    Q_ENUM(Kind)

    struct Card
    {
        bool local = false; // a saved tone, else a ToneShare tone
        QString toneId; // the saved tone's UUID text or the ToneShare id
        int index = 0; // in its section's list
        bool selected = false; // the amp's current tone
        bool first = false; // the first ToneShare tone of the page
        // A ToneShare tone's heart and count: a like changes the card's row
        // (and the map the row's delegate holds, which QML compares by
        // value), so the card on screen shows it at once.
        bool liked = false;
        qint64 likes = 0;
        // The keyboard's cursor is on this card.
        bool cursor = false;
        // Its tone is being fetched to be sent (a click was taken).
        bool busy = false;
        friend bool operator==(const Card &, const Card &) = default;

        // Names the card across layouts: its section and its tone.
        static QString keyOf(bool local, const QString &toneId)
        {
            return (local ? QStringLiteral("local:") : QStringLiteral("cloud:")) + toneId;
        }
        QString key() const { return keyOf(local, toneId); }
    };
    struct Row
    {
        Kind kind = CardRow;
        QList<Card> cards;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit TonesGridRows(QObject *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    void setRows(QList<Row> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static bool sameLayout(const QList<Row> &a, const QList<Row> &b);

    QList<Row> m_rows;
};
