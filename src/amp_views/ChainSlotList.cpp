// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChainSlotList.h"

void ChainSlotList::setRows(const QList<Row> &rows)
{
    // The lambda gives applyRows each row's chain position as its identity; countChanged is
    // emitted only when applyRows returns true.
    if (applyRows(m_rows, rows, [](const Row &row) { return row.position; }))
        emit countChanged();
}

int ChainSlotList::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children, and the top level has one row per entry of
    // m_rows.
    return parent.isValid() ? 0 : count();
}

QVariant ChainSlotList::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one with a parent, gets an empty QVariant instead of reading m_rows out
    // of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case PositionRole:
        return row.position;
    case DspIdRole:
        // DspIdRole and ActiveRole each read a single field of the slot, so a delegate that needs
        // only that field does not have to unpack SlotRole.
        return row.slot.dspId;
    case SlotRole:
        return QVariant::fromValue(row.slot);
    case ActiveRole:
        return row.slot.active;
    // DisplayRole falls through to the label; any role not listed gives an empty QVariant.
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case OnRole:
        return row.on;
    case SelectedRole:
        return row.selected;
    case DotColorRole:
        return row.dotColor;
    case FillColorRole:
        return row.fillColor;
    case BorderColorRole:
        return row.borderColor;
    case TextColorRole:
        return row.textColor;
    case LastRole:
        return row.last;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChainSlotList::roleNames() const
{
    // These names replace the base's, so QML delegates bind to these twelve names, read the
    // category name as "label", and have no "display" name.
    return {
        { PositionRole, "position" },
        { DspIdRole, "dspId" },
        { SlotRole, "slot" },
        { ActiveRole, "active" },
        { LabelRole, "label" },
        { OnRole, "on" },
        { SelectedRole, "selected" },
        { DotColorRole, "dotColor" },
        { FillColorRole, "fillColor" },
        { BorderColorRole, "borderColor" },
        { TextColorRole, "textColor" },
        { LastRole, "last" },
    };
}
