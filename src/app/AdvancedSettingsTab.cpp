// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AdvancedSettingsTab.h"

#include "AppLogging.h"
#include "AppSettings.h"
#include "Beeper.h"
#include "LogsFolder.h"
#include "ObservableSettings.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "UrlOpener.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QSettings>
#include <QUrl>

AdvancedSettingsTab::AdvancedSettingsTab(QObject *parent)
    : ViewModel(parent)
{
}

AdvancedSettingsTab::~AdvancedSettingsTab() = default;

QString AdvancedSettingsTab::logsFolder()
{
    return LogsFolder::defaultLogsDirectory();
}

void AdvancedSettingsTab::setShowForgetConfirmation(bool show)
{
    if (show == m_showForgetConfirmation)
        return;
    m_showForgetConfirmation = show;
    emit showForgetConfirmationChanged();
}

void AdvancedSettingsTab::forgetSavedAmp()
{
    // The confirmation is closed before forgetting. The stored name is then read again so the tab
    // follows what the forget left in the settings.
    setShowForgetConfirmation(false);
    environment()->ble().forgetSavedAmp();
    readSavedAmp();
}

void AdvancedSettingsTab::clearToneCaches()
{
    // A request while a clear is running is ignored. The flag is set before the coroutine starts,
    // so a second click cannot start another.
    if (m_clearing)
        return;
    setClearing(true);
    // The returned task is not awaited. The coroutine itself resets the clearing flag when it
    // finishes.
    clear(this);
}

QCoro::Task<void> AdvancedSettingsTab::clear(QPointer<AdvancedSettingsTab> self)
{
    // Taken now: the tab (and its environment) may be gone when the
    // clearing ends, the services stay.
    const QPointer<TonePageImageWarmup> warmup = &self->environment()->imageWarmup();
    // All page loads are cancelled before the warm-up's clear begins.
    self->environment()->pageLoadCoordinator().cancelAll();
    co_await warmup->clear();
    // If the tab was destroyed during the wait, the coroutine stops without touching it.
    if (!self)
        co_return;
    qCInfo(lcApp) << "tone caches cleared";
    self->setClearing(false);
}

void AdvancedSettingsTab::openLogsFolder()
{
    // A folder set for testing takes the place of the default one.
    const QString folder = m_logsFolder.isEmpty() ? logsFolder() : m_logsFolder;
    QString error;
    if (!LogsFolder::createLogsDirectory(folder, &error)) {
        // The beep is silent on some desktops (Wayland), so say it here too.
        qCWarning(lcApp).noquote() << "the logs folder could not be made:" << error;
        // If the folder cannot be made, the tab beeps and opens nothing.
        environment()->beeper().beep();
        return;
    }
    environment()->urlOpener().open(QUrl::fromLocalFile(folder));
}

void AdvancedSettingsTab::resetAllSettings()
{
    // The store is emptied first, so `writeDefaults()` fills a blank store.
    environment()->settings().store().clear();
    ObservableSettings &settings = environment()->settings();
    settings.writeDefaults();
    // The flags are gone with the rest: the settings object follows.
    settings.reload();
    qCInfo(lcApp) << "all settings reset";
    // The remembered amp's name went with the other settings, so it is read again.
    readSavedAmp();
}

void AdvancedSettingsTab::appear()
{
    // Each manager state change rereads the stored name; `readSavedAmp()` emits only when the name
    // differs.
    connect(&environment()->ble(), &ZozavBLEManager::stateChanged, this, &AdvancedSettingsTab::readSavedAmp);
    readSavedAmp();
}

void AdvancedSettingsTab::readSavedAmp()
{
    const QString name = environment()
                             ->settings()
                             .store()
                             .value(QLatin1String(AppSettings::savedPeripheralNameKey))
                             .toString();
    if (name == m_savedAmpName)
        return;
    m_savedAmpName = name;
    emit savedAmpChanged();
}

void AdvancedSettingsTab::setClearing(bool clearing)
{
    if (clearing == m_clearing)
        return;
    m_clearing = clearing;
    emit clearingChanged();
}
