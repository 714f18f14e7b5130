// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "EffectCategory.h"
#include "ViewModel.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

class Theme;

// One round effect button of the floating panel: the category's letter on
// a circle, tinted with the category's colour of the chosen theme while the
// effect is on and greyed while it is off, with the effect's name as its
// tooltip.  The panel gives it the slot and handles the click.
class EffectToggleButton : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EffectToggleModel)
    // An AmpToneEffectSlot.
    Q_PROPERTY(QVariant slot READ slotValue WRITE setSlotValue NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor letterColor READ letterColor NOTIFY changed)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    explicit EffectToggleButton(QObject *parent = nullptr);

    // "N", "C", "D", "A", "M", "Y", "R" in chain order.
    static QString letter(EffectCategory category);
    static QColor fillColor(EffectCategory category, bool active, const Theme &theme);
    static QColor letterColor(EffectCategory category, bool active, const Theme &theme);

    QVariant slotValue() const;
    void setSlotValue(const QVariant &slot);
    void setSlot(const EffectSlot &slot);

    std::optional<EffectCategory> category() const;
    QString letter() const;
    QString toolTip() const;
    bool isActive() const { return m_slot.active; }
    QColor fillColor() const;
    QColor letterColor() const;

signals:
    void changed();

protected:
    void appear() override;

private:
    EffectSlot m_slot;
};
