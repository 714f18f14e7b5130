#include "ObservableSettings.h"

#include "AppSettings.h"

#include <QSettings>

namespace {

// The keys and defaults of the settings that only the settings window and
// the floating panel read.
constexpr auto floatingPanelOpaqueKey = "floatingPanelOpaque";
constexpr auto floatingPanelThemeBackgroundKey = "floatingPanelThemeBackground";
constexpr auto floatingPanelOrientationKey = "floatingPanelOrientation";
constexpr auto floatingPanelScaleKey = "floatingPanelScale";
constexpr auto hideDockIconKey = "hideDockIcon";
constexpr auto enableAutomaticChecksKey = "SUEnableAutomaticChecks";

template <typename T> bool store(T &field, const T &value, const char *key)
{
    if (field == value)
        return false;
    field = value;
    QSettings().setValue(QLatin1String(key), value);
    return true;
}

bool readBool(const QSettings &settings, const char *key, bool fallback)
{
    return settings.value(QLatin1String(key), fallback).toBool();
}

QString readText(const QSettings &settings, const char *key, const char *fallback)
{
    return settings.value(QLatin1String(key), QString::fromLatin1(fallback)).toString();
}

} // namespace

// Every setting, with its field, key, default and signal, for reading,
// reloading and resetting alike.
struct ObservableSettings::Entry
{
    enum Kind { Bool, Text };
    Kind kind;
    const char *key;
    bool boolDefault;
    const char *textDefault; // the default a reset writes
    const char *readDefault; // what an absent key reads as
    bool ObservableSettings::*boolField;
    QString ObservableSettings::*textField;
    void (ObservableSettings::*changed)();
};

const std::vector<ObservableSettings::Entry> &ObservableSettings::entries()
{
    // In the order a reset writes them back.
    static const std::vector<Entry> all {
        { Entry::Text, AppSettings::colorPaletteKey, false, "default", "", nullptr,
            &ObservableSettings::m_colorPalette, &ObservableSettings::colorPaletteChanged },
        { Entry::Bool, AppSettings::preferCategoryIconsKey, false, nullptr, nullptr,
            &ObservableSettings::m_preferCategoryIcons, nullptr,
            &ObservableSettings::preferCategoryIconsChanged },
        { Entry::Bool, floatingPanelOpaqueKey, true, nullptr, nullptr,
            &ObservableSettings::m_floatingPanelOpaque, nullptr,
            &ObservableSettings::floatingPanelOpaqueChanged },
        { Entry::Bool, floatingPanelThemeBackgroundKey, false, nullptr, nullptr,
            &ObservableSettings::m_floatingPanelThemeBackground, nullptr,
            &ObservableSettings::floatingPanelThemeBackgroundChanged },
        { Entry::Text, floatingPanelOrientationKey, false, "horizontal", "horizontal", nullptr,
            &ObservableSettings::m_floatingPanelOrientation,
            &ObservableSettings::floatingPanelOrientationChanged },
        { Entry::Text, floatingPanelScaleKey, false, "default", "default", nullptr,
            &ObservableSettings::m_floatingPanelScale, &ObservableSettings::floatingPanelScaleChanged },
        { Entry::Bool, hideDockIconKey, false, nullptr, nullptr, &ObservableSettings::m_hideDockIcon, nullptr,
            &ObservableSettings::hideDockIconChanged },
        { Entry::Bool, AppSettings::disableNoiseGateKey, false, nullptr, nullptr,
            &ObservableSettings::m_disableNoiseGate, nullptr, &ObservableSettings::disableNoiseGateChanged },
        { Entry::Bool, enableAutomaticChecksKey, true, nullptr, nullptr,
            &ObservableSettings::m_enableAutomaticUpdateChecks, nullptr,
            &ObservableSettings::enableAutomaticUpdateChecksChanged },
        { Entry::Bool, AppSettings::persistentLoggingEnabledKey, false, nullptr, nullptr,
            &ObservableSettings::m_persistentLoggingEnabled, nullptr,
            &ObservableSettings::persistentLoggingEnabledChanged },
    };
    return all;
}

ObservableSettings::ObservableSettings(QObject *parent)
    : QObject(parent)
{
    const QSettings settings;
    for (const Entry &entry : entries()) {
        if (entry.kind == Entry::Bool)
            this->*entry.boolField = readBool(settings, entry.key, entry.boolDefault);
        else
            this->*entry.textField = readText(settings, entry.key, entry.readDefault);
    }
}

void ObservableSettings::setColorPalette(const QString &name)
{
    if (store(m_colorPalette, name, AppSettings::colorPaletteKey))
        emit colorPaletteChanged();
}

void ObservableSettings::setDisableNoiseGate(bool disabled)
{
    if (store(m_disableNoiseGate, disabled, AppSettings::disableNoiseGateKey))
        emit disableNoiseGateChanged();
}

void ObservableSettings::setPreferCategoryIcons(bool prefer)
{
    if (store(m_preferCategoryIcons, prefer, AppSettings::preferCategoryIconsKey))
        emit preferCategoryIconsChanged();
}

void ObservableSettings::setFloatingPanelOpaque(bool opaque)
{
    if (store(m_floatingPanelOpaque, opaque, floatingPanelOpaqueKey))
        emit floatingPanelOpaqueChanged();
}

void ObservableSettings::setFloatingPanelThemeBackground(bool themed)
{
    if (store(m_floatingPanelThemeBackground, themed, floatingPanelThemeBackgroundKey))
        emit floatingPanelThemeBackgroundChanged();
}

void ObservableSettings::setFloatingPanelOrientation(const QString &orientation)
{
    if (store(m_floatingPanelOrientation, orientation, floatingPanelOrientationKey))
        emit floatingPanelOrientationChanged();
}

void ObservableSettings::setFloatingPanelScale(const QString &scale)
{
    if (store(m_floatingPanelScale, scale, floatingPanelScaleKey))
        emit floatingPanelScaleChanged();
}

void ObservableSettings::setHideDockIcon(bool hide)
{
    if (store(m_hideDockIcon, hide, hideDockIconKey))
        emit hideDockIconChanged();
}

void ObservableSettings::setEnableAutomaticUpdateChecks(bool enabled)
{
    if (store(m_enableAutomaticUpdateChecks, enabled, enableAutomaticChecksKey))
        emit enableAutomaticUpdateChecksChanged();
}

void ObservableSettings::setPersistentLoggingEnabled(bool enabled)
{
    if (store(m_persistentLoggingEnabled, enabled, AppSettings::persistentLoggingEnabledKey))
        emit persistentLoggingEnabledChanged();
}

void ObservableSettings::reload()
{
    const QSettings settings;
    for (const Entry &entry : entries()) {
        bool changed = false;
        if (entry.kind == Entry::Bool) {
            const bool value = readBool(settings, entry.key, entry.boolDefault);
            changed = value != this->*entry.boolField;
            this->*entry.boolField = value;
        } else {
            const QString value = readText(settings, entry.key, entry.readDefault);
            changed = value != this->*entry.textField;
            this->*entry.textField = value;
        }
        if (changed)
            (this->*entry.changed)();
    }
}

void ObservableSettings::writeDefaults()
{
    QSettings settings;
    for (const Entry &entry : entries()) {
        if (entry.kind == Entry::Bool) {
            settings.setValue(QLatin1String(entry.key), entry.boolDefault);
            this->*entry.boolField = entry.boolDefault;
        } else {
            const QString value = QString::fromLatin1(entry.textDefault);
            settings.setValue(QLatin1String(entry.key), value);
            this->*entry.textField = value;
        }
    }
    settings.sync();
    for (const Entry &entry : entries())
        (this->*entry.changed)();
}
