/*
 * Holds an effect chain as a flat list model, one row per slot, exposing its id, the whole slot
 * and its on state to views. setSlotList is the way in: a chain with the same effects in the same
 * order updates only the rows that differ, any other chain resets the model.
 */
#include "EffectToggleList.h"

#include <algorithm>

EffectToggleList::EffectToggleList(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EffectToggleList::setSlotList(const QList<EffectSlot> &chain)
{
    // Only the dspIds and the length are compared: the same effects in the same order, such as one
    // effect switched off, update rows in place; anything else resets.
    const bool sameEffects = std::equal(m_slots.cbegin(), m_slots.cend(), chain.cbegin(), chain.cend(),
        [](const EffectSlot &a, const EffectSlot &b) { return a.dspId == b.dspId; });
    if (!sameEffects) {
        const int before = count();
        beginResetModel();
        m_slots = chain;
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }
    for (qsizetype row = 0; row < chain.size(); ++row) {
        if (m_slots[row] == chain[row])
            continue;
        m_slots[row] = chain[row];
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
}

int EffectToggleList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EffectToggleList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EffectSlot &slot = m_slots[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case DspIdRole:
        return slot.dspId;
    case SlotRole:
        return QVariant::fromValue(slot);
    case ActiveRole:
        return slot.active;
    default:
        return {};
    }
}

QHash<int, QByteArray> EffectToggleList::roleNames() const
{
    return { { DspIdRole, "dspId" }, { SlotRole, "slot" }, { ActiveRole, "active" } };
}
