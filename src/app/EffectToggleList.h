#pragma once

#include "AmpToneModel.h"

#include <QAbstractListModel>
#include <QList>

// The floating panel's effect buttons as a list: one row per slot that gets
// a button, in the panel's order.  A new list with the same effects in the
// same order changes only the rows whose slot changed; any other list
// resets the model.
class EffectToggleList final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    enum Role {
        DspIdRole = Qt::UserRole + 1, // the slot's effect identifier, the row's identity
        SlotRole, // the slot itself (an AmpToneEffectSlot)
        ActiveRole, // the effect is switched on
    };
    Q_ENUM(Role)

    explicit EffectToggleList(QObject *parent = nullptr);

    const QList<EffectSlot> &slotList() const { return m_slots; }
    void setSlotList(const QList<EffectSlot> &chain);
    int count() const { return int(m_slots.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<EffectSlot> m_slots;
};
