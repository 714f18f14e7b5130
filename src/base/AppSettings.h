// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// Every setting and small persistent flag of the application: its key and
// its default, in one place.  They live in the application's default
// QSettings and nowhere else.  A key that is absent reads as its default; no
// default is ever written at start-up, so a fresh settings file reads exactly
// the defaults below.
//
// Values are read by type, not as whatever QSettings hands back: after a
// restart the settings file gives "false" as text and a list of numbers as a
// list of texts, so each reader below converts and falls back to the default
// for a value of the wrong shape.
//
// Two keys of the sign-in stay with the sign-in client, which alone writes
// them: "last_email" (AuthClient::lastEmailKey) and "userDidLogOut"
// (AuthClient::userDidLogOutKey).
namespace AppSettings {

// --- Settings edited in the settings window ---------------------------------

// The colour theme's name ("tokyoNight"); absent, empty or naming no theme
// means the default theme.  The views read it with the empty text as
// default, which selects the same theme as "default".
inline constexpr auto colorPaletteKey = "colorPalette";
// Tone pictures show their gain category's icon instead of a web image.
inline constexpr auto preferCategoryIconsKey = "preferCategoryIcons";
inline constexpr bool preferCategoryIconsDefault = false;
// The floating panel draws an opaque background instead of a translucent one.
inline constexpr auto floatingPanelOpaqueKey = "floatingPanelOpaque";
inline constexpr bool floatingPanelOpaqueDefault = true;
// While opaque, the panel's background takes the theme's background colour.
inline constexpr auto floatingPanelThemeBackgroundKey = "floatingPanelThemeBackground";
inline constexpr bool floatingPanelThemeBackgroundDefault = false;
// "vertical" lays the panel out vertically; any other text horizontally.
inline constexpr auto floatingPanelOrientationKey = "floatingPanelOrientation";
inline constexpr auto floatingPanelOrientationDefault = "horizontal";
// "larger" selects the larger panel; any other text the default size.
inline constexpr auto floatingPanelScaleKey = "floatingPanelScale";
inline constexpr auto floatingPanelScaleDefault = "default";
// Hides the tray icon (the name is historical: it never hid anything else).
inline constexpr auto hideDockIconKey = "hideDockIcon";
inline constexpr bool hideDockIconDefault = false;
// The amp's noise gate stays off in every tone sent and read back.
inline constexpr auto disableNoiseGateKey = "disableNoiseGate";
inline constexpr bool disableNoiseGateDefault = false;
// Automatic update checks.  Ampwright does not update itself (the package
// manager does), so nothing reads it; "Reset All Settings" writes it back
// with the other settings so the settings file keeps one shape.
inline constexpr auto automaticUpdateChecksKey = "SUEnableAutomaticChecks";
inline constexpr bool automaticUpdateChecksDefault = true;
// The two daily diagnostic logs.  Read once per process, when each log store
// is made: a change applies from the next launch.
inline constexpr auto persistentLoggingEnabledKey = "persistentLoggingEnabled";
inline constexpr bool persistentLoggingEnabledDefault = false;

// --- Flags and remembered state ---------------------------------------------

// The welcome tips were shown and dismissed.
inline constexpr auto hasSeenWelcomeTipsKey = "hasSeenWelcomeTips";
// The one-time hint under the tray icon was shown.
inline constexpr auto hasSeenMenuBarOnboardingKey = "hasSeenMenuBarOnboarding";
// The remembered amp, for automatic reconnection (absent: none).
inline constexpr auto savedPeripheralUuidKey = "ZozavSavedPeripheralUUID";
inline constexpr auto savedPeripheralNameKey = "ZozavSavedPeripheralName";
// The noise gate's values from before "disableNoiseGate" switched it off; a
// list of numbers, never empty (the key is removed instead).
inline constexpr auto disableNoiseGateSavedParamsKey = "disableNoiseGate.savedParams";

// --- Reading by type --------------------------------------------------------

// A Boolean stored as a Boolean, a number, or the text "true"/"false"/"1"/"0"
// (what the settings file gives back after a restart); anything else, or
// nothing, is `fallback`.
inline bool readBool(const QSettings &settings, const char *key, bool fallback)
{
    const QVariant value = settings.value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

// A text stored as text; anything else (a list, nothing) is `fallback`.
inline QString readText(const QSettings &settings, const char *key, const QString &fallback)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    return fallback;
}

// Absent means false.
inline bool persistentLoggingEnabled(const QSettings &settings)
{
    return readBool(settings, persistentLoggingEnabledKey, persistentLoggingEnabledDefault);
}

// Absent means false.
inline bool disableNoiseGate(const QSettings &settings)
{
    return readBool(settings, disableNoiseGateKey, disableNoiseGateDefault);
}

// Absent means the empty text (the default theme).
inline QString colorPalette(const QSettings &settings)
{
    return readText(settings, colorPaletteKey, QString());
}

// Absent means false.
inline bool preferCategoryIcons(const QSettings &settings)
{
    return readBool(settings, preferCategoryIconsKey, preferCategoryIconsDefault);
}

} // namespace AppSettings
