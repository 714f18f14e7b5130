// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ObservableSettings.h"

#include "AppSettings.h"

#include <QSettings>

namespace {

// Compares with the cached field, not the store: a value equal to the cache writes nothing and
// returns false even if the store holds something else. On a change the cache is set before
// setValue, so both agree on return, and true tells the caller to emit.
template <typename T> bool storeValue(QSettings &settings, T &field, const T &value, const char *key)
{
    if (field == value)
        return false;
    field = value;
    settings.setValue(QLatin1String(key), value);
    return true;
}

// Takes the value read anew and tells when it differs.
template <typename T> bool take(T &field, const T &value)
{
    // Writes nothing to the store, since the value has just been read from it.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// m_values is filled in the initialiser, so every getter is valid right after construction. No
// signal goes out for these first values.
ObservableSettings::ObservableSettings(QSettings &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_values(read(store))
{
}

ObservableSettings::Values ObservableSettings::read(const QSettings &settings)
{
    using namespace AppSettings;
    // Every field of Values is set below, so the struct's own member defaults never show through.
    // Absent keys take the defaults passed here or those inside the AppSettings readers.
    Values values;
    values.colorPalette = AppSettings::colorPalette(settings);
    values.disableNoiseGate = AppSettings::disableNoiseGate(settings);
    values.preferCategoryIcons = AppSettings::preferCategoryIcons(settings);
    values.floatingPanelOpaque = readBool(settings, floatingPanelOpaqueKey, floatingPanelOpaqueDefault);
    values.floatingPanelThemeBackground
        = readBool(settings, floatingPanelThemeBackgroundKey, floatingPanelThemeBackgroundDefault);
    values.floatingPanelOrientation
        = readText(settings, floatingPanelOrientationKey, QLatin1String(floatingPanelOrientationDefault));
    values.floatingPanelScale
        = readText(settings, floatingPanelScaleKey, QLatin1String(floatingPanelScaleDefault));
    values.hideDockIcon = readBool(settings, hideDockIconKey, hideDockIconDefault);
    values.enableAutomaticUpdateChecks
        = readBool(settings, automaticUpdateChecksKey, automaticUpdateChecksDefault);
    values.persistentLoggingEnabled = AppSettings::persistentLoggingEnabled(settings);
    // The two seen flags fall back to false when absent, with no constant from AppSettings.
    values.hasSeenWelcomeTips = readBool(settings, hasSeenWelcomeTipsKey, false);
    values.hasSeenMenuBarOnboarding = readBool(settings, hasSeenMenuBarOnboardingKey, false);
    return values;
}

void ObservableSettings::setColorPalette(const QString &name)
{
    // The signal goes out after the store and the cache are written, so a handler reading
    // colorPalette() already gets the new name.
    if (storeValue(m_store, m_values.colorPalette, name, AppSettings::colorPaletteKey))
        emit colorPaletteChanged();
}

void ObservableSettings::setDisableNoiseGate(bool disabled)
{
    if (storeValue(m_store, m_values.disableNoiseGate, disabled, AppSettings::disableNoiseGateKey))
        emit disableNoiseGateChanged();
}

void ObservableSettings::setPreferCategoryIcons(bool prefer)
{
    if (storeValue(m_store, m_values.preferCategoryIcons, prefer, AppSettings::preferCategoryIconsKey))
        emit preferCategoryIconsChanged();
}

void ObservableSettings::setFloatingPanelOpaque(bool opaque)
{
    if (storeValue(m_store, m_values.floatingPanelOpaque, opaque, AppSettings::floatingPanelOpaqueKey))
        emit floatingPanelOpaqueChanged();
}

void ObservableSettings::setFloatingPanelThemeBackground(bool themed)
{
    if (storeValue(m_store, m_values.floatingPanelThemeBackground, themed,
            AppSettings::floatingPanelThemeBackgroundKey))
        emit floatingPanelThemeBackgroundChanged();
}

// Any text is stored as given; nothing here checks what it holds.
void ObservableSettings::setFloatingPanelOrientation(const QString &orientation)
{
    if (storeValue(m_store, m_values.floatingPanelOrientation, orientation,
            AppSettings::floatingPanelOrientationKey))
        emit floatingPanelOrientationChanged();
}

// Like the orientation, any scale text is stored unchecked.
void ObservableSettings::setFloatingPanelScale(const QString &scale)
{
    if (storeValue(m_store, m_values.floatingPanelScale, scale, AppSettings::floatingPanelScaleKey))
        emit floatingPanelScaleChanged();
}

void ObservableSettings::setHideDockIcon(bool hide)
{
    if (storeValue(m_store, m_values.hideDockIcon, hide, AppSettings::hideDockIconKey))
        emit hideDockIconChanged();
}

void ObservableSettings::setEnableAutomaticUpdateChecks(bool enabled)
{
    if (storeValue(
            m_store, m_values.enableAutomaticUpdateChecks, enabled, AppSettings::automaticUpdateChecksKey))
        emit enableAutomaticUpdateChecksChanged();
}

void ObservableSettings::setPersistentLoggingEnabled(bool enabled)
{
    if (storeValue(
            m_store, m_values.persistentLoggingEnabled, enabled, AppSettings::persistentLoggingEnabledKey))
        emit persistentLoggingEnabledChanged();
}

// In this object the seen flags change only through their setters or reload.
void ObservableSettings::setHasSeenWelcomeTips(bool seen)
{
    if (storeValue(m_store, m_values.hasSeenWelcomeTips, seen, AppSettings::hasSeenWelcomeTipsKey))
        emit hasSeenWelcomeTipsChanged();
}

void ObservableSettings::setHasSeenMenuBarOnboarding(bool seen)
{
    if (storeValue(
            m_store, m_values.hasSeenMenuBarOnboarding, seen, AppSettings::hasSeenMenuBarOnboardingKey))
        emit hasSeenMenuBarOnboardingChanged();
}

// Reads the whole store once, then updates and signals field by field in declaration order. A
// handler of an earlier signal therefore still sees the old cached value of a later field that
// also changed.
void ObservableSettings::reload()
{
    const Values now = read(m_store);
    if (take(m_values.colorPalette, now.colorPalette))
        emit colorPaletteChanged();
    if (take(m_values.disableNoiseGate, now.disableNoiseGate))
        emit disableNoiseGateChanged();
    if (take(m_values.preferCategoryIcons, now.preferCategoryIcons))
        emit preferCategoryIconsChanged();
    if (take(m_values.floatingPanelOpaque, now.floatingPanelOpaque))
        emit floatingPanelOpaqueChanged();
    if (take(m_values.floatingPanelThemeBackground, now.floatingPanelThemeBackground))
        emit floatingPanelThemeBackgroundChanged();
    if (take(m_values.floatingPanelOrientation, now.floatingPanelOrientation))
        emit floatingPanelOrientationChanged();
    if (take(m_values.floatingPanelScale, now.floatingPanelScale))
        emit floatingPanelScaleChanged();
    if (take(m_values.hideDockIcon, now.hideDockIcon))
        emit hideDockIconChanged();
    if (take(m_values.enableAutomaticUpdateChecks, now.enableAutomaticUpdateChecks))
        emit enableAutomaticUpdateChecksChanged();
    if (take(m_values.persistentLoggingEnabled, now.persistentLoggingEnabled))
        emit persistentLoggingEnabledChanged();
    if (take(m_values.hasSeenWelcomeTips, now.hasSeenWelcomeTips))
        emit hasSeenWelcomeTipsChanged();
    // Fields that read the same as the cache stay silent, so an unchanged store emits nothing.
    if (take(m_values.hasSeenMenuBarOnboarding, now.hasSeenMenuBarOnboarding))
        emit hasSeenMenuBarOnboardingChanged();
}

// Writes through setValue directly, not storeValue, so each default is written even where it is
// already stored, and the cache is not consulted.
void ObservableSettings::writeDefaults()
{
    using namespace AppSettings;
    QSettings &settings = m_store;
    // In the order the settings window lists them.
    settings.setValue(QLatin1String(colorPaletteKey), QStringLiteral("default"));
    settings.setValue(QLatin1String(preferCategoryIconsKey), preferCategoryIconsDefault);
    settings.setValue(QLatin1String(floatingPanelOpaqueKey), floatingPanelOpaqueDefault);
    settings.setValue(QLatin1String(floatingPanelThemeBackgroundKey), floatingPanelThemeBackgroundDefault);
    settings.setValue(
        QLatin1String(floatingPanelOrientationKey), QLatin1String(floatingPanelOrientationDefault));
    settings.setValue(QLatin1String(floatingPanelScaleKey), QLatin1String(floatingPanelScaleDefault));
    settings.setValue(QLatin1String(hideDockIconKey), hideDockIconDefault);
    settings.setValue(QLatin1String(disableNoiseGateKey), disableNoiseGateDefault);
    settings.setValue(QLatin1String(automaticUpdateChecksKey), automaticUpdateChecksDefault);
    settings.setValue(QLatin1String(persistentLoggingEnabledKey), persistentLoggingEnabledDefault);
    // Flushes the writes before they are read back below.
    settings.sync();

    // The cache takes what read() makes of the stored text, not the constants just written, so it
    // matches what reload would see. The two seen flags in `now` are not copied, and the cached
    // flags stay.
    const Values now = read(m_store);
    m_values.colorPalette = now.colorPalette;
    m_values.preferCategoryIcons = now.preferCategoryIcons;
    m_values.floatingPanelOpaque = now.floatingPanelOpaque;
    m_values.floatingPanelThemeBackground = now.floatingPanelThemeBackground;
    m_values.floatingPanelOrientation = now.floatingPanelOrientation;
    m_values.floatingPanelScale = now.floatingPanelScale;
    m_values.hideDockIcon = now.hideDockIcon;
    m_values.disableNoiseGate = now.disableNoiseGate;
    m_values.enableAutomaticUpdateChecks = now.enableAutomaticUpdateChecks;
    m_values.persistentLoggingEnabled = now.persistentLoggingEnabled;
    // All ten fields are set before the first signal, so every handler sees the whole reset. Each
    // signal fires whether its value changed or not.
    emit colorPaletteChanged();
    emit preferCategoryIconsChanged();
    emit floatingPanelOpaqueChanged();
    emit floatingPanelThemeBackgroundChanged();
    emit floatingPanelOrientationChanged();
    emit floatingPanelScaleChanged();
    emit hideDockIconChanged();
    emit disableNoiseGateChanged();
    emit enableAutomaticUpdateChecksChanged();
    emit persistentLoggingEnabledChanged();
}
