// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MenuBarManager.h"

#include "AppLogging.h"
#include "AppSettings.h"
#include "SystemTray.h"

#include <QPointer>
#include <QSettings>

MenuBarManager::MenuBarManager(SystemTray &tray, Clock &clock, QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_settings(settings)
    , m_hintTimer(clock)
{
    // A missing key reads as false, so a fresh profile offers the hint; the value is read once
    // here, so a change to the setting during the run does not bring the hint back.
    m_hintSeen = AppSettings::readBool(m_settings, AppSettings::hasSeenMenuBarOnboardingKey, false);
}

MenuBarManager::~MenuBarManager() = default;

QString MenuBarManager::hintTitle()
{
    return tr("Ampwright");
}

QString MenuBarManager::hintText()
{
    return tr("Click the Ampwright icon in the tray to show or hide the floating tone bar.");
}

void MenuBarManager::setConnected(bool connected)
{
    m_connected = connected;
    if (m_item)
        m_item->setDimmed(!connected);
}

void MenuBarManager::setUp()
{
    if (m_item)
        return;
    // Both callbacks hold a guarded pointer and test it, so a click or menu choice that arrives
    // after the manager is gone does nothing.
    const QPointer<MenuBarManager> self(this);
    m_item = m_tray.createItem(
        [self] {
            if (self)
                self->handleClick();
        },
        [self] {
            if (self)
                emit self->showMainWindowRequested();
        });
    // A setConnected() before setUp() only recorded the state, so the new icon takes its dimming
    // from it here.
    m_item->setDimmed(!m_connected);
    // Only logged: the icon has been created all the same.
    if (!m_tray.isAvailable())
        qCInfo(lcApp) << "no system tray yet: the tray icon shows when one appears";
}

void MenuBarManager::setVisible(bool visible)
{
    if (m_item)
        m_item->setVisible(visible);
}

void MenuBarManager::showOnboardingIfNeeded()
{
    if (m_hintSeen || !m_item || !m_tray.isAvailable())
        return;
    // Marked before anything is shown, so the hint is offered once at most.
    m_hintSeen = true;
    m_settings.setValue(QLatin1String(AppSettings::hasSeenMenuBarOnboardingKey), true);
    // showHint() checks the tray and the icon again when the delay ends; a hint dropped then is
    // not offered again, since the flag and the setting are already set.
    m_hintTimer.schedule(hintDelay, [this] { showHint(); });
}

void MenuBarManager::showHint()
{
    if (!m_item || !m_item->isVisible() || !m_tray.isAvailable()) {
        qCDebug(lcApp) << "the tray hint is dropped: the icon is not shown in a tray";
        return;
    }
    m_item->showMessage(hintTitle(), hintText());
}
