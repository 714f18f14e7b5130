// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FloatingPanelView.h"

#include "BoardActions.h"
#include "ChainSlotList.h"
#include "EffectInfo.h"
#include "FloatingPanelController.h"
#include "ObservableSettings.h"
#include "Theme.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

FloatingPanelView::FloatingPanelView(QObject *parent)
    : ViewModel(parent)
    , m_effects(std::make_unique<ChainSlotList>())
{
}

FloatingPanelView::~FloatingPanelView() = default;

// One button per category, ordered by EffectCategory::allCases() rather than by chain position:
// the outer loop walks the categories and the inner loop takes the first chain slot of each. For
// example, a chain of reverb A, gate, reverb B gives the gate and reverb A, in whichever order the
// two categories come in allCases(). A slot whose category is not among allCases() matches no pass
// and gets no button.
QList<FloatingPanelView::EffectSlot> FloatingPanelView::visibleSlots(const QList<EffectSlot> &chain)
{
    QList<EffectSlot> visible;
    for (const EffectCategory category : EffectCategory::allCases()) {
        for (const EffectSlot &slot : chain) {
            if (EffectInfo::categoryForDspId(slot.dspId) == category) {
                visible.append(slot);
                // Stops at the first match, so later slots of the same category are skipped.
                break;
            }
        }
    }
    return visible;
}

bool FloatingPanelView::canUndo(bool hasUnsavedChanges, const ToneTransferState &transfer)
{
    // Both conditions are needed: with unsaved changes but a transfer that is neither idle nor
    // refreshing, undo stays off.
    return hasUnsavedChanges && (transfer.isIdle() || transfer.isRefreshing());
}

FloatingPanelView::Background FloatingPanelView::background(bool opaque, bool themeBackground)
{
    // Opaque decides first; the theme flag only picks between the two opaque fills, so it is
    // ignored when translucent.
    if (opaque && themeBackground)
        return Background::ThemeGradient;
    if (opaque)
        return Background::ControlBackground;
    return Background::Material;
}

bool FloatingPanelView::isVertical() const
{
    // Read from the settings at each call; QML learns of a change through layoutChanged, which
    // appear() connects to the orientation signal.
    return FloatingPanelController::isVertical(environment()->settings().floatingPanelOrientation());
}

QSize FloatingPanelView::panelSize() const
{
    const bool larger = FloatingPanelController::isLarger(environment()->settings().floatingPanelScale());
    return FloatingPanelController::panelSize(isVertical(), larger);
}

FloatingPanelView::Background FloatingPanelView::background() const
{
    const ObservableSettings &settings = environment()->settings();
    return background(settings.floatingPanelOpaque(), settings.floatingPanelThemeBackground());
}

QColor FloatingPanelView::dotColor() const
{
    const Theme &theme = environment()->theme();
    // Uses the cached m_connected, so the colour changes only when readControls() or a theme
    // change emits controlsChanged.
    return m_connected ? theme.statusOn() : theme.statusOff();
}

QColor FloatingPanelView::backgroundColor() const
{
    const Theme &theme = environment()->theme();
    // ThemeGradient and ControlBackground both get the "Base" control colour here; only Material
    // gets the theme's material colour.
    return background() == Background::Material ? theme.material()
                                                : theme.controlColor(QStringLiteral("Base"));
}

void FloatingPanelView::setShowRecents(bool show)
{
    if (show == m_showRecents)
        return;
    m_showRecents = show;
    emit showRecentsChanged();
}

void FloatingPanelView::toggleEffect(int row)
{
    // The row is checked against the current list, and taps while a tone is being sent are
    // dropped.
    if (!m_effectsEnabled || row < 0 || row >= m_effects->count())
        return;
    toggleEffectSlot(m_effects->rows().at(row).slot, environment()->ble());
}

void FloatingPanelView::undo()
{
    if (!m_undoEnabled)
        return;
    undoToneChanges(environment()->ble());
}

void FloatingPanelView::appear()
{
    ZozavBLEManager &ble = environment()->ble();
    AmpToneModel *model = ble.ampToneModel();
    m_display.follow(ble);
    connect(&ble, &ZozavBLEManager::stateChanged, this, &FloatingPanelView::readControls);
    connect(model, &AmpToneModel::hasUnsavedChangesChanged, this, &FloatingPanelView::readControls);
    connect(model, &AmpToneModel::effectSlotsChanged, this, &FloatingPanelView::readSlots);
    ObservableSettings &settings = environment()->settings();
    // All four panel settings feed one signal, so QML re-reads every layout property on any of
    // them.
    for (const auto signal : { &ObservableSettings::floatingPanelOrientationChanged,
             &ObservableSettings::floatingPanelScaleChanged, &ObservableSettings::floatingPanelOpaqueChanged,
             &ObservableSettings::floatingPanelThemeBackgroundChanged })
        connect(&settings, signal, this, &FloatingPanelView::layoutChanged);
    connect(&environment()->theme(), &Theme::changed, this, &FloatingPanelView::layoutChanged);
    // A theme change touches both groups: the dot colour is under controlsChanged and the
    // background colour is under layoutChanged.
    connect(&environment()->theme(), &Theme::changed, this, &FloatingPanelView::controlsChanged);
    readControls();
    readSlots();
    // What QML read before the environment was there is read again.
    emit controlsChanged();
    emit layoutChanged();
}

void FloatingPanelView::readControls()
{
    const ZozavBLEManager &ble = environment()->ble();
    const ManagerState &state = ble.state();
    const bool connected = state.connection.isConnected();
    const bool effects = effectsEnabled(state.transfer);
    const bool undo = canUndo(ble.ampToneModel()->hasUnsavedChanges(), state.transfer);
    // Nothing is emitted when all three flags are unchanged, so repeated manager state changes do
    // not redraw the controls.
    if (connected == m_connected && effects == m_effectsEnabled && undo == m_undoEnabled)
        return;
    m_connected = connected;
    m_effectsEnabled = effects;
    m_undoEnabled = undo;
    emit controlsChanged();
}

void FloatingPanelView::readSlots()
{
    const QList<EffectSlot> &chain = environment()->ble().ampToneModel()->effectSlots();
    QList<ChainSlotList::Row> rows;
    for (const EffectSlot &slot : visibleSlots(chain)) {
        ChainSlotList::Row row;
        // The first slot of its category, so the first equal one.
        row.position = int(chain.indexOf(slot));
        row.slot = slot;
        row.on = slot.active;
        rows.append(row);
    }
    m_effects->setRows(rows);
}
