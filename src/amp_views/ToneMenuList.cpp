// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneMenuList.h"

#include "KeyNavigation.h"

// A copy of the entry, or nothing for a row outside the list.
std::optional<ToneMenuList::Entry> ToneMenuList::entry(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return std::nullopt;
    return m_entries.at(row);
}

void ToneMenuList::setEntries(const QList<Entry> &entries)
{
    // Rows are matched by `key`; countChanged goes out when applyRows returns true.
    if (applyRows(m_entries, entries, [](const Entry &entry) { return entry.key; }))
        emit countChanged();
    // A row that shows the same may carry a newer reference (the same tone
    // with another payload); keep the newest without telling the view.
    for (int row = 0; row < m_entries.size() && row < entries.size(); ++row) {
        // operator== ignores these two fields, so a change to them alone is not signalled as a row
        // change; they are copied by position, up to the shorter of the two lists.
        m_entries[row].reference = entries.at(row).reference;
        m_entries[row].userToneId = entries.at(row).userToneId;
    }
    // A cursor left on a row that is gone, or no longer choosable, moves on.
    if (m_cursor >= m_entries.size() || (m_cursor >= 0 && !isActionable(m_entries.at(m_cursor).kind)))
        resetCursor();
}

bool ToneMenuList::isActionable(Kind kind)
{
    // Only stored tones, "Manage Tones..." and recent tones can be chosen; titles, separators and
    // notes cannot.
    return kind == Kind::StoredTone || kind == Kind::ManageTones || kind == Kind::RecentTone;
}

// One flag per entry in row order, the shape KeyNavigation::step takes.
QList<bool> ToneMenuList::actionableRows() const
{
    QList<bool> rows;
    rows.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        rows.append(isActionable(entry.kind));
    return rows;
}

void ToneMenuList::setCursor(int row)
{
    if (row == m_cursor)
        return;
    m_cursor = row;
    emit cursorChanged();
}

void ToneMenuList::resetCursor()
{
    // Steps from -1, so the row the cursor was on has no effect on where it lands.
    setCursor(KeyNavigation::step(actionableRows(), -1, KeyNavigation::Move::First));
}

bool ToneMenuList::moveCursor(int key)
{
    const KeyNavigation::Move move = KeyNavigation::listMove(key);
    // An unknown key leaves the cursor alone and is reported unused.
    if (move == KeyNavigation::Move::None)
        return false;
    // A known key is reported used even when the step leaves the cursor where it was.
    setCursor(KeyNavigation::step(actionableRows(), m_cursor, move));
    return true;
}

int ToneMenuList::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : count();
}

QVariant ToneMenuList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case KindRole:
        return int(entry.kind);
    // The display text and "label" read the same field.
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case SymbolRole:
        return entry.symbol;
    case ActionableRole:
        return isActionable(entry.kind);
    case TitleRole:
        return entry.kind == Kind::SectionTitle;
    case SeparatorRole:
        return entry.kind == Kind::Separator;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToneMenuList::roleNames() const
{
    // Qt::DisplayRole has no name here; QML reads the text as "label".
    return {
        { KindRole, "kind" },
        { TextRole, "label" },
        { SymbolRole, "symbol" },
        { ActionableRole, "actionable" },
        { TitleRole, "title" },
        { SeparatorRole, "separator" },
    };
}
