#include "ObservableSettings.h"

#include "AppSettings.h"

#include <QSettings>

namespace {

template <typename T> bool store(T &field, const T &value, const char *key)
{
    if (field == value)
        return false;
    field = value;
    QSettings().setValue(QLatin1String(key), value);
    return true;
}

} // namespace

ObservableSettings::ObservableSettings(QObject *parent)
    : QObject(parent)
{
    const QSettings settings;
    m_colorPalette = AppSettings::colorPalette(settings);
    m_disableNoiseGate = AppSettings::disableNoiseGate(settings);
    m_preferCategoryIcons = AppSettings::preferCategoryIcons(settings);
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

void ObservableSettings::reload()
{
    const QSettings settings;
    const QString palette = AppSettings::colorPalette(settings);
    const bool noiseGate = AppSettings::disableNoiseGate(settings);
    const bool categoryIcons = AppSettings::preferCategoryIcons(settings);
    if (palette != m_colorPalette) {
        m_colorPalette = palette;
        emit colorPaletteChanged();
    }
    if (noiseGate != m_disableNoiseGate) {
        m_disableNoiseGate = noiseGate;
        emit disableNoiseGateChanged();
    }
    if (categoryIcons != m_preferCategoryIcons) {
        m_preferCategoryIcons = categoryIcons;
        emit preferCategoryIconsChanged();
    }
}
