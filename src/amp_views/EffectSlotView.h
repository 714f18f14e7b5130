// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "EffectCategory.h"
#include "EffectInfo.h"
#include "EffectParameterList.h"
#include "ViewModel.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One card of the amp board: the slot at `slotIndex` of the live chain.  It
// switches the effect on and off, swaps it for another effect of the
// position's category, and moves its values with sliders and switches;
// every edit goes to the Bluetooth manager, and the card redraws from the
// live model.  The position decides the category (colour bar, label,
// picker), not the effect in it.  With "disableNoiseGate" on, the
// noise-gate position shows "Disabled" and takes no edits.
//
// Sliders show the value as the user sees it: the delay on/off parameters
// are stored inverted, shown as 1 - value and sent back re-inverted.  While a
// slider is dragged, the model's echo of the values being sent does not move
// it; at the end of the drag it shows the model's value again.
//
// The host owns which card is expanded: it sets `expanded`, and the header
// asks it to change with `expandToggleRequested`.
class EffectSlotView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EffectSlotModel)
    Q_PROPERTY(int slotIndex READ slotIndex WRITE setSlotIndex NOTIFY slotIndexChanged REQUIRED)
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool hoveringDisabledPill READ isHoveringDisabledPill WRITE setHoveringDisabledPill NOTIFY
            hoveringDisabledPillChanged)
    // The live model has a slot at this position (else the card draws nothing).
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY changed)
    Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY changed)
    Q_PROPERTY(qreal barOpacity READ barOpacity NOTIFY changed)
    Q_PROPERTY(bool disabledBySettings READ isDisabledBySettings NOTIFY changed)
    Q_PROPERTY(bool missingEffect READ isMissingEffect NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    // The pill's two texts, as shown (translated): it is as wide as the
    // wider, on or off, so the effects' names line up down the cards.
    Q_PROPERTY(QString pillOnText READ pillOnText CONSTANT)
    Q_PROPERTY(QString pillOffText READ pillOffText CONSTANT)
    Q_PROPERTY(QColor pillTextColor READ pillTextColor NOTIFY changed)
    Q_PROPERTY(QColor pillFillColor READ pillFillColor NOTIFY changed)
    Q_PROPERTY(QColor pillBorderColor READ pillBorderColor NOTIFY changed)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY changed)
    Q_PROPERTY(QColor dotGlowColor READ dotGlowColor NOTIFY changed)
    // The status dot pulses while the card is expanded and the effect on.
    Q_PROPERTY(bool pulsing READ isPulsing NOTIFY changed)
    Q_PROPERTY(bool showsDisabledPopover READ showsDisabledPopover NOTIFY changed)
    Q_PROPERTY(QStringList effectNames READ effectNames NOTIFY changed)
    // The slot's effect among them, or -1.
    Q_PROPERTY(int effectIndex READ effectIndex NOTIFY changed)
    Q_PROPERTY(bool pickerEnabled READ isPickerEnabled NOTIFY changed)
    Q_PROPERTY(qreal pickerOpacity READ pickerOpacity NOTIFY changed)
    Q_PROPERTY(EffectParameterList *parameters READ parameters CONSTANT)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    explicit EffectSlotView(QObject *parent = nullptr);
    ~EffectSlotView() override;

    // The category of a chain position: its own for 0-6, the noise gate's
    // beyond.
    static EffectCategory positionCategory(int slotIndex);
    // The catalogue's name; "Unknown <Word>" for a "_missing." id; else the id.
    static QString displayName(const QString &dspId);
    static bool isMissingEffect(const QString &dspId);
    // The slider's upper end for a parameter.
    static double sliderMaximum(const QString &dspId, int index);

    int slotIndex() const { return m_slotIndex; }
    void setSlotIndex(int index);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isHoveringDisabledPill() const { return m_hoveringDisabledPill; }
    void setHoveringDisabledPill(bool hovering);

    // The slot as last read from the live model.
    const std::optional<EffectSlot> &slot() const { return m_slot; }
    bool exists() const { return m_slot.has_value(); }
    bool isActive() const { return m_slot && m_slot->active; }
    QString displayName() const { return m_slot ? displayName(m_slot->dspId) : QString(); }
    QString categoryLabel() const;
    QColor categoryColor() const;
    qreal barOpacity() const { return isActive() ? 0.8 : 0.25; }
    bool isDisabledBySettings() const;
    bool isMissingEffect() const { return m_slot && isMissingEffect(m_slot->dspId); }
    QString pillText() const;
    static QString pillOnText() { return tr("ON"); }
    static QString pillOffText() { return tr("OFF"); }
    QColor pillTextColor() const;
    QColor pillFillColor() const;
    QColor pillBorderColor() const;
    QColor dotColor() const;
    QColor dotGlowColor() const;
    bool isPulsing() const { return isActive() && m_expanded; }
    bool showsDisabledPopover() const { return isDisabledBySettings() && m_hoveringDisabledPill; }
    QStringList effectNames() const;
    int effectIndex() const;
    bool isPickerEnabled() const { return !isDisabledBySettings(); }
    qreal pickerOpacity() const { return EffectParameterList::disabledOpacity(isPickerEnabled()); }
    bool areControlsEnabled() const { return isActive() && !isDisabledBySettings(); }
    EffectParameterList *parameters() const { return m_parameters.get(); }
    // The displayed value of each parameter whose slider has been shown or moved.
    const QHash<int, double> &sliderValues() const { return m_sliderValues; }
    std::optional<int> activeDragParam() const { return m_activeDragParam; }

    // The on/off pill.
    Q_INVOKABLE void toggle();
    // The header: asks the host to expand or collapse this card.
    Q_INVOKABLE void requestToggleExpanded();
    // An entry of the effect picker (a row of `effectNames`).
    Q_INVOKABLE void chooseEffect(int row);
    // Swaps the slot's effect for `dspId`, every value at 0.5; the same
    // effect again sends nothing.
    Q_INVOKABLE void replaceEffect(const QString &dspId);
    // One value to the manager, for the slot's canonical id.
    Q_INVOKABLE void sendParameter(int index, double value);
    Q_INVOKABLE void beginSliderDrag(int index);
    // The slider shows `value`; the amp gets it (re-inverted where stored
    // inverted).
    Q_INVOKABLE void moveSlider(int index, double value);
    Q_INVOKABLE void endSliderDrag(int index);
    // A switch row: 1.0 for on, 0.0 for off.
    Q_INVOKABLE void flipSwitch(int index, bool on);
    // Takes the shown values from a parameter list, except the dragged one.
    void syncSliderValues(const QString &dspId, const QList<float> &params);

signals:
    void slotIndexChanged();
    void expandedChanged();
    void hoveringDisabledPillChanged();
    void changed();
    void expandToggleRequested();

protected:
    void appear() override;

private:
    // Everything the card shows, to tell a real change.
    struct Face;
    Face face() const;
    void readSlot();
    void refresh();
    double displayedValue(int index) const;
    QList<EffectParameterList::Row> parameterRows() const;
    QList<EffectInfo> pickerEffects() const;

    std::unique_ptr<EffectParameterList> m_parameters;
    std::unique_ptr<Face> m_face;
    int m_slotIndex = 0;
    bool m_expanded = false;
    bool m_hoveringDisabledPill = false;
    std::optional<EffectSlot> m_slot;
    QHash<int, double> m_sliderValues;
    std::optional<int> m_activeDragParam;
};
