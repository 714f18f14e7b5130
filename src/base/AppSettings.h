#pragma once

#include <QSettings>
#include <QString>

// Keys of the settings that several subsystems read directly.  The settings
// window owns them; the amp side only reads them.
namespace AppSettings {

inline constexpr auto persistentLoggingEnabledKey = "persistentLoggingEnabled";
inline constexpr auto disableNoiseGateKey = "disableNoiseGate";
inline constexpr auto savedPeripheralUuidKey = "ZozavSavedPeripheralUUID";
inline constexpr auto savedPeripheralNameKey = "ZozavSavedPeripheralName";
inline constexpr auto disableNoiseGateSavedParamsKey = "disableNoiseGate.savedParams";
// The colour theme's name ("tokyoNight"); absent or naming no theme means the
// default theme.
inline constexpr auto colorPaletteKey = "colorPalette";
// Tone pictures show their gain category's icon instead of a web image.
inline constexpr auto preferCategoryIconsKey = "preferCategoryIcons";

// Absent means false.
inline bool persistentLoggingEnabled(const QSettings &settings = QSettings())
{
    return settings.value(QLatin1String(persistentLoggingEnabledKey), false).toBool();
}

// Absent means false.
inline bool disableNoiseGate(const QSettings &settings = QSettings())
{
    return settings.value(QLatin1String(disableNoiseGateKey), false).toBool();
}

// Absent means the empty text (the default theme).
inline QString colorPalette(const QSettings &settings = QSettings())
{
    return settings.value(QLatin1String(colorPaletteKey), QString()).toString();
}

// Absent means false.
inline bool preferCategoryIcons(const QSettings &settings = QSettings())
{
    return settings.value(QLatin1String(preferCategoryIconsKey), false).toBool();
}

} // namespace AppSettings
