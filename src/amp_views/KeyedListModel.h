// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <type_traits>

// A list model whose rows have a key (a record's id).  A new list is taken
// row by row: rows whose key went are removed, a row further down moves up
// to its new position, a new key is inserted and a row whose content changed
// signals `dataChanged`; the list is never reset, so views keep their current
// item and scroll position.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Brings `rows` to `next`; `keyOf` gives a row's key.  Rows compare with
    // `==` to tell a changed row.  Returns whether the count changed.
    template <typename Row, typename KeyOf>
    bool applyRows(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf)
    {
        const qsizetype before = rows.size();
        using Key = std::decay_t<std::invoke_result_t<KeyOf, const Row &>>;
        QList<Key> kept;
        kept.reserve(next.size());
        for (const Row &row : next)
            kept.append(keyOf(row));
        for (int row = int(rows.size()) - 1; row >= 0; --row) {
            if (kept.contains(keyOf(rows.at(row))))
                continue;
            beginRemoveRows({}, row, row);
            rows.removeAt(row);
            endRemoveRows();
        }
        for (int row = 0; row < next.size(); ++row) {
            const Row &wanted = next.at(row);
            int from = -1;
            for (int look = row; look < rows.size(); ++look) {
                if (keyOf(rows.at(look)) == kept.at(row)) {
                    from = look;
                    break;
                }
            }
            if (from < 0) {
                beginInsertRows({}, row, row);
                rows.insert(row, wanted);
                endInsertRows();
                continue;
            }
            if (from > row) {
                beginMoveRows({}, from, from, {}, row);
                rows.move(from, row);
                endMoveRows();
            }
            if (!(rows.at(row) == wanted)) {
                rows[row] = wanted;
                emit dataChanged(index(row), index(row));
            }
        }
        return rows.size() != before;
    }
};
