// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ToneReference.h"

#include <QAbstractListModel>
#include <QList>

// The tones recently sent to the amp or saved on the board, newest first, as
// a list model.  It lives in memory only: the application makes one, empty,
// at start and hands it to every screen.  A tone (by its reference id) is in
// the list at most once, and recording keeps at most 50.  Main thread only.
class RecentTones final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    static constexpr qsizetype maximumCount = 50;

    enum Role {
        ToneIdRole = Qt::UserRole + 1, // the reference id ("cloud-…" or "local-…")
        NameRole, // also Qt::DisplayRole
        CreatorNameRole, // the ToneShare creator's full name, or empty
        ImageAddressRole, // the picture's address, or empty for a category picture
        GainCategoryRole, // the picture's (fallback) category, its raw value
        IsCloudToneRole, // true for a tone that came from ToneShare
    };
    Q_ENUM(Role)

    explicit RecentTones(QObject *parent = nullptr);

    const QList<ToneReference> &items() const { return m_items; }
    // Replaces the list.  A list with the same ids in the same order is
    // stored without telling anyone (the tones are the same); any other list
    // resets the model.
    void setItems(QList<ToneReference> items);

    // Moves the tone to the front: every item with its id goes, the tone is
    // inserted first, and when that makes more than 50 the last item goes
    // (once, so a longer list set through setItems stays as long).  Each of
    // the three steps is its own change of the model.
    void record(const ToneReference &reference);

    // The ToneShare tones among the items, in list order.
    QList<CloudTone> recentCloudTones() const;

    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The list changed (each step of a recording, or a new list).
    void itemsChanged();

private:
    QList<ToneReference> m_items;
};
