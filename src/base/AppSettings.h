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

} // namespace AppSettings
