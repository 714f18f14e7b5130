// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "KeyedListModel.h"
#include "ToneReference.h"

#include <QString>
#include <QUuid>

#include <optional>

// The entries of the board's tone menu, in order: the saved tones under
// "Stored on this computer" with "Manage Tones..." and a separator (only when
// there are saved tones), then "Recent" with the five newest recent tones, or
// "No recent tones".  The board builds the list; the menu draws one row per
// entry and hands a chosen row back to the board.
//
// The keyboard moves a cursor over the rows a user can choose (Up, Down,
// Home, End, passing titles, notes and the separator); it starts on the
// first such row each time the menu opens.
class ToneMenuList : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row under the keyboard's cursor, or -1.
    Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)

public:
    enum class Kind { SectionTitle, StoredTone, ManageTones, Separator, RecentTone, EmptyNote };
    Q_ENUM(Kind)

    struct Entry
    {
        QString key; // identity of the row
        Kind kind = Kind::SectionTitle;
        QString text;
        QString symbol; // empty for titles, separators and notes
        std::optional<QUuid> userToneId; // a saved tone's record
        std::optional<ToneReference> reference; // a recent tone

        // Equal when the row shows the same thing for the same tone.
        friend bool operator==(const Entry &a, const Entry &b)
        {
            return a.key == b.key && a.kind == b.kind && a.text == b.text && a.symbol == b.symbol;
        }
    };

    enum Role {
        KindRole = Qt::UserRole + 1, // the Kind, as a number
        TextRole, // also Qt::DisplayRole
        SymbolRole,
        ActionableRole, // a row that does something when chosen
        TitleRole, // a section's title
        SeparatorRole, // a line between the sections
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    const QList<Entry> &entries() const { return m_entries; }
    std::optional<Entry> entry(int row) const;
    void setEntries(const QList<Entry> &entries);
    int count() const { return int(m_entries.size()); }
    // Rows that do something when chosen.
    static bool isActionable(Kind kind);

    int cursor() const { return m_cursor; }
    // The menu opened: the cursor goes to the first row that can be chosen.
    Q_INVOKABLE void resetCursor();
    // Moves the cursor for Up, Down, Home or End; false for any other key.
    bool moveCursor(int key);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void cursorChanged();

private:
    void setCursor(int row);
    QList<bool> actionableRows() const;

    QList<Entry> m_entries;
    int m_cursor = -1;
};
