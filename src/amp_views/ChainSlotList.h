// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "KeyedListModel.h"

#include <QColor>
#include <QString>

// Slots of the live chain as a list, one row per slot shown, keyed by the
// slot's position in the chain: the board's chain row (every slot, with the
// pill's look decided by the board) and the floating panel's effect buttons
// (the first slot of each category).  A new list changes only the rows
// whose slot or look changed.
class ChainSlotList : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    struct Row
    {
        int position = 0; // in the chain; the row's identity
        EffectSlot slot;
        // The look of the board's pill; the floating panel draws its
        // buttons from the slot alone and leaves these as they are.
        QString label; // "Noisegate", "Comp", … (the position's category)
        bool on = false; // drawn as on (the gate is off while disabled in settings)
        bool selected = false; // its card is the expanded one
        QColor dotColor;
        QColor fillColor;
        QColor borderColor; // transparent unless selected
        QColor textColor;
        bool last = false; // no chevron after it

        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Role {
        PositionRole = Qt::UserRole + 1,
        DspIdRole, // the slot's effect identifier
        SlotRole, // the slot itself (an AmpToneEffectSlot)
        ActiveRole, // the effect is switched on
        LabelRole,
        OnRole,
        SelectedRole,
        DotColorRole,
        FillColorRole,
        BorderColorRole,
        TextColorRole,
        LastRole,
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
