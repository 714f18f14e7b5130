// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectParameterList.h"

EffectParameterList::EffectParameterList(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Matches the list to `rows` in three steps. First it drops the surplus tail, then it signals each
// kept row that differs in any field (Row's defaulted ==), then it appends the new tail. Example:
// going from 5 rows to 3 where row 1 differs removes rows 3 to 4 and emits dataChanged for row 1
// alone. Going from 3 rows to 5 compares rows 0 to 2 and inserts rows 3 to 4.
void EffectParameterList::setRows(const QList<Row> &rows)
{
    // Taken before any resize: the number of rows present both before and after.
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        // The tail goes first, so the comparison loop only reaches rows that stay.
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    for (qsizetype row = 0; row < kept; ++row) {
        if (rows[row] == m_rows[row])
            continue;
        m_rows[row] = rows[row];
        const QModelIndex changed = index(int(row));
        // No role list is given, so QML rereads every role of that row.
        emit dataChanged(changed, changed);
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        // mid() from the current length gives just the rows beyond it.
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    }
}

int EffectParameterList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EffectParameterList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case IsSwitchRole:
        return row.isSwitch;
    case SwitchOnRole:
        return row.switchOn;
    case SwitchLabelRole:
        return row.switchLabel;
    case ValueRole:
        return row.value;
    case MaximumRole:
        return row.maximum;
    case ValueTextRole:
        return row.valueText;
    case EnabledRole:
        return row.enabled;
    case OpacityRole:
        // Not stored in Row; it follows `enabled`, so a change of `enabled` already signals this
        // role.
        return disabledOpacity(row.enabled);
    default:
        return {};
    }
}

QHash<int, QByteArray> EffectParameterList::roleNames() const
{
    // The QML names differ from the enum names: ValueRole is "sliderValue" and EnabledRole is
    // "controlEnabled".
    return {
        { NameRole, "name" },
        { IsSwitchRole, "isSwitch" },
        { SwitchOnRole, "switchOn" },
        { SwitchLabelRole, "switchLabel" },
        { ValueRole, "sliderValue" },
        { MaximumRole, "sliderMaximum" },
        { ValueTextRole, "valueText" },
        { EnabledRole, "controlEnabled" },
        { OpacityRole, "rowOpacity" },
    };
}
