// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesGridCursor.h"

#include <Qt>

#include <algorithm>

namespace {

// A card's position: its index in the row list and its index in that row's cards; the default of
// -1 for both means no card has the key.
struct Place
{
    int row = -1;
    int column = -1;
};

// Scans every row and card in order and returns the first card whose key matches, so with
// duplicate keys the earliest one wins; a key that no card has gives the default {-1, -1}.
Place placeOf(const QList<TonesGridRows::Row> &rows, const QString &key)
{
    for (int row = 0; row < rows.size(); ++row) {
        const QList<TonesGridRows::Card> &cards = rows[row].cards;
        for (int column = 0; column < cards.size(); ++column) {
            if (cards[column].key() == key)
                return { row, column };
        }
    }
    return {};
}

bool hasCards(const TonesGridRows::Row &row)
{
    // Only a card row with at least one card can take the cursor on an Up, Down, Page Up or Page
    // Down move, so headers and empty card rows are stepped over.
    return row.kind == TonesGridRows::CardRow && !row.cards.isEmpty();
}

// The card row `count` card rows away from `row` in `direction`, stopping at
// the last one there is; -1 when there is none that way.
int cardRowFrom(const QList<TonesGridRows::Row> &rows, int row, int direction, int count)
{
    int found = -1;
    // Example: rows [header, cards, cards, header, cards] from row 1 down with count 3 find row 2
    // (count 2), skip the header at 3, find row 4 (count 1) and then run off the end, returning 4.
    for (int at = row + direction; at >= 0 && at < rows.size() && count > 0; at += direction) {
        if (hasCards(rows[at])) {
            found = at;
            --count;
        }
    }
    return found;
}

// Every card in reading order, as (row, column).
QList<Place> readingOrder(const QList<TonesGridRows::Row> &rows)
{
    QList<Place> order;
    for (int row = 0; row < rows.size(); ++row) {
        // Headers are left out here; a card row with no cards simply adds nothing.
        if (rows[row].kind != TonesGridRows::CardRow)
            continue;
        for (int column = 0; column < rows[row].cards.size(); ++column)
            order.append({ row, column });
    }
    return order;
}

} // namespace

QString TonesGridCursor::moved(const QList<TonesGridRows::Row> &rows, const QString &current, int key)
{
    const QList<Place> order = readingOrder(rows);
    // No card anywhere: there is nowhere to put the cursor, whatever `current` was.
    if (order.isEmpty())
        return {};
    const auto keyAt = [&rows](const Place &place) { return rows[place.row].cards[place.column].key(); };
    const Place here = placeOf(rows, current);
    const bool moves = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    if (!moves)
        return here.row < 0 ? QString() : current;
    // The first move of a grid without a cursor lands on its first card.
    if (here.row < 0)
        return keyAt(order.constFirst());

    switch (key) {
    case Qt::Key_Home:
        return keyAt(order.constFirst());
    case Qt::Key_End:
        return keyAt(order.constLast());
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const auto at = std::find_if(order.cbegin(), order.cend(),
            [&here](const Place &place) { return place.row == here.row && place.column == here.column; });
        // Steps one place in reading order, across rows and sections; at the first card Left gives
        // -1 and at the last of 10 cards Right gives 10, and both keep `current`.
        const qsizetype index = at - order.cbegin() + (key == Qt::Key_Left ? -1 : 1);
        return index >= 0 && index < order.size() ? keyAt(order.at(index)) : current;
    }
    default: {
        const int direction = key == Qt::Key_Up || key == Qt::Key_PageUp ? -1 : 1;
        // Page keys step over pageRows (3) card rows, arrows over one.
        const int count = key == Qt::Key_PageUp || key == Qt::Key_PageDown ? pageRows : 1;
        const int row = cardRowFrom(rows, here.row, direction, count);
        if (row < 0)
            return current;
        // Keeps the column but clamps it to the target row's last card, e.g. column 4 into a row
        // of 2 cards lands on column 1; hasCards guarantees the row holds at least one.
        const int column = std::min(here.column, int(rows[row].cards.size()) - 1);
        return rows[row].cards[column].key();
    }
    }
}

int TonesGridCursor::rowOf(const QList<TonesGridRows::Row> &rows, const QString &key)
{
    return placeOf(rows, key).row;
}

const TonesGridRows::Card *TonesGridCursor::find(const QList<TonesGridRows::Row> &rows, const QString &key)
{
    const Place place = placeOf(rows, key);
    // The pointer points into `rows`, so it is usable only while that list lives unchanged.
    return place.row < 0 ? nullptr : &rows[place.row].cards[place.column];
}
