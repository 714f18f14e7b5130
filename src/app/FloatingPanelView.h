// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpDisplayFields.h"
#include "AmpToneModel.h"
#include "ChainSlotList.h"
#include "ToneTransferState.h"
#include "ViewModel.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

// The floating panel's content: whether an amp is connected, the tone on
// the amp with its picture, one round button per effect category of the
// live chain, "Undo Changes" and the recent tones.  It comes horizontal
// (with the tone's name) or vertical, by the setting
// "floatingPanelOrientation", and redraws from the Bluetooth manager, its
// tone model and the settings.
//
// While a tone is being sent the effect buttons and the undo button are
// disabled: the send cancels pending parameter changes, so a switch flipped
// then would show a state the amp never gets.
class FloatingPanelView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FloatingPanelModel)
    Q_PROPERTY(bool connected READ isConnected NOTIFY controlsChanged)
    // Green while an amp is connected, red otherwise.
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY controlsChanged)
    // The tone's name, picture, and its creator or amp.
    Q_PROPERTY(AmpDisplayFields *display READ display CONSTANT)
    Q_PROPERTY(ChainSlotList *effects READ effects CONSTANT)
    Q_PROPERTY(bool effectsEnabled READ effectsEnabled NOTIFY controlsChanged)
    Q_PROPERTY(qreal effectsOpacity READ effectsOpacity NOTIFY controlsChanged)
    Q_PROPERTY(bool undoEnabled READ undoEnabled NOTIFY controlsChanged)
    Q_PROPERTY(qreal undoOpacity READ undoOpacity NOTIFY controlsChanged)
    Q_PROPERTY(bool vertical READ isVertical NOTIFY layoutChanged)
    Q_PROPERTY(QSize panelSize READ panelSize NOTIFY layoutChanged)
    Q_PROPERTY(Background background READ background NOTIFY layoutChanged)
    // The fill of a background other than the theme's gradient.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY layoutChanged)
    Q_PROPERTY(bool themedBackground READ themedBackground NOTIFY layoutChanged)
    Q_PROPERTY(bool showRecents READ showRecents WRITE setShowRecents NOTIFY showRecentsChanged)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    enum class Background {
        ThemeGradient, // the colour theme's background gradient
        ControlBackground, // the controls' plain background colour
        Material, // translucent
    };
    Q_ENUM(Background)

    static constexpr qreal disabledOpacity = 0.3;

    explicit FloatingPanelView(QObject *parent = nullptr);
    ~FloatingPanelView() override;

    // For each category in chain order, the first slot of that category;
    // slots whose effect the catalogue does not know get no button.
    static QList<EffectSlot> visibleSlots(const QList<EffectSlot> &chain);
    // Unsaved changes, and no tone send under way.
    static bool canUndo(bool hasUnsavedChanges, const ToneTransferState &transfer);
    static bool effectsEnabled(const ToneTransferState &transfer) { return !transfer.isTransferInFlight(); }
    // The theme's gradient when opaque and themed, the plain background when
    // only opaque, else translucent (the theme setting then has no effect).
    static Background background(bool opaque, bool themeBackground);

    bool isConnected() const { return m_connected; }
    QColor dotColor() const;
    AmpDisplayFields *display() { return &m_display; }
    ChainSlotList *effects() const { return m_effects.get(); }
    bool effectsEnabled() const { return m_effectsEnabled; }
    qreal effectsOpacity() const { return m_effectsEnabled ? 1.0 : disabledOpacity; }
    bool undoEnabled() const { return m_undoEnabled; }
    qreal undoOpacity() const { return m_undoEnabled ? 1.0 : disabledOpacity; }
    bool isVertical() const;
    QSize panelSize() const;
    Background background() const;
    QColor backgroundColor() const;
    bool themedBackground() const { return background() == Background::ThemeGradient; }
    bool showRecents() const { return m_showRecents; }
    void setShowRecents(bool show);

    // The effect button of a row of `effects`: switches that effect.
    Q_INVOKABLE void toggleEffect(int row);
    // Reverts the tone to its baseline and sends it.
    Q_INVOKABLE void undo();
    // The recents button: opens or closes the recent tones.
    Q_INVOKABLE void toggleRecents() { setShowRecents(!m_showRecents); }

signals:
    void controlsChanged();
    void layoutChanged();
    void showRecentsChanged();

protected:
    void appear() override;

private:
    void readControls();
    void readSlots();

    std::unique_ptr<ChainSlotList> m_effects;
    AmpDisplayFields m_display;
    bool m_connected = false;
    bool m_effectsEnabled = true;
    bool m_undoEnabled = false;
    bool m_showRecents = false;
};
