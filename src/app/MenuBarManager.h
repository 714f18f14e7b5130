// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavSingleShotScheduler.h"

#include <QObject>

#include <memory>

class Clock;
class QSettings;
class SystemTray;
class TrayItem;

// The application's icon in the system tray: the "amplifier" symbol with the
// tooltip "Ampwright", dimmed while no amp is connected; a click shows or
// hides the floating panel (`toggleRequested`).  Once per user, a short hint
// names it.  The application sets it up when the main window first appears,
// shows or hides it by the setting "hideDockIcon" and tells it when the amp
// connects or disconnects.  Main thread only.
//
// The icon is created and shown even while the desktop has no tray: Qt shows
// it when a tray appears later.  The hint is only offered while a tray is
// there, and only in a run that started without it seen: "Reset All
// Settings" clears the flag, and the hint then waits for the next start, as
// the welcome tips do.
//
// The icon's menu offers the floating panel's toggle and, always, the main
// window (`showMainWindowRequested`): closed while the settings window stays
// open, it has no other way back.
class MenuBarManager : public QObject
{
    Q_OBJECT

public:
    static constexpr double hintDelay = 1.5;

    MenuBarManager(SystemTray &tray, Clock &clock, QSettings &settings, QObject *parent = nullptr);
    ~MenuBarManager() override;

    static QString hintTitle();
    static QString hintText();

    // The icon, once set up.
    TrayItem *statusItem() const { return m_item.get(); }
    bool isConnected() const { return m_connected; }
    // Undims the icon while connected.
    void setConnected(bool connected);

    // Creates the icon once (hidden, dimmed unless connected); later calls do
    // nothing.
    void setUp();
    // Shows or hides the icon; nothing before setUp().
    void setVisible(bool visible);
    // The one-time hint: when it has never been offered and a tray shows the
    // icon, marks it offered and shows it 1.5 s later if the icon is still
    // shown in a tray then; otherwise it is dropped.
    void showOnboardingIfNeeded();

    // The icon's click.
    void handleClick() { emit toggleRequested(); }

signals:
    void toggleRequested();
    // "Show Ampwright" in the icon's menu.
    void showMainWindowRequested();

private:
    void showHint();

    SystemTray &m_tray;
    QSettings &m_settings;
    ZozavSingleShotScheduler m_hintTimer;
    std::unique_ptr<TrayItem> m_item;
    bool m_connected = false;
    // The hint was seen when this run started, or offered in it.
    bool m_hintSeen = false;
};
