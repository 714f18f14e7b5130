// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecentTones.h"

RecentTones::RecentTones(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RecentTones::setItems(QList<ToneReference> items)
{
    // ToneReference equality is by id.
    if (items == m_items) {
        // Equal lists differ only outside the ids, so the new values are still stored, while views
        // that already read names or pictures are not told of them.
        m_items = std::move(items);
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    Q_EMIT itemsChanged();
}

void RecentTones::record(const ToneReference &reference)
{
    bool removed = false;
    // The walk goes backwards so that removeAt does not shift rows not yet visited; each matching
    // row is its own removal.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (m_items.at(row).id != reference.id)
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT itemsChanged();

    beginInsertRows({}, 0, 0);
    m_items.prepend(reference);
    endInsertRows();
    Q_EMIT itemsChanged();

    // For example, 50 items without this tone become 51 after the prepend, and row 50 goes, back
    // to 50; a 60-item list from setItems becomes 61, then 60.
    if (m_items.size() > maximumCount) {
        const int last = int(m_items.size() - 1);
        beginRemoveRows({}, last, last);
        m_items.removeLast();
        endRemoveRows();
        Q_EMIT itemsChanged();
    }
}

QList<CloudTone> RecentTones::recentCloudTones() const
{
    QList<CloudTone> tones;
    for (const ToneReference &item : m_items) {
        if (item.sourceCloudTone)
            tones.append(*item.sourceCloudTone);
    }
    return tones;
}

int RecentTones::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so any valid parent means a child level, which has no rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant RecentTones::data(const QModelIndex &index, int role) const
{
    // checkIndex turns away invalid, out-of-range and child indexes, so the at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ToneReference &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case ToneIdRole:
        return item.id;
    case CreatorNameRole:
        // A tone without a creator gives QML an empty string instead of an undefined value.
        return item.creatorName.value_or(QString());
    case ImageAddressRole:
        return item.image.address();
    case GainCategoryRole:
        return item.image.gainCategory().rawValue();
    case IsCloudToneRole:
        return item.sourceCloudTone.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentTones::roleNames() const
{
    return {
        { NameRole, "name" },
        { ToneIdRole, "toneId" },
        { CreatorNameRole, "creatorName" },
        { ImageAddressRole, "imageAddress" },
        { GainCategoryRole, "gainCategory" },
        { IsCloudToneRole, "isCloudTone" },
    };
}
