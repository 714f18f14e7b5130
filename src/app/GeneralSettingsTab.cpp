// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GeneralSettingsTab.h"

#include "AppLogging.h"
#include "AppSettings.h"
#include "ColorPalette.h"
#include "EffectInfo.h"
#include "LoginItem.h"
#include "ObservableSettings.h"
#include "UrlOpener.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariantList>

#ifndef AMPWRIGHT_FEEDBACK_ADDRESS
#define AMPWRIGHT_FEEDBACK_ADDRESS ""
#endif
#ifndef AMPWRIGHT_BUILD_NUMBER
#define AMPWRIGHT_BUILD_NUMBER ""
#endif

GeneralSettingsTab::GeneralSettingsTab(QObject *parent)
    : ViewModel(parent)
{
}

QString GeneralSettingsTab::versionText(const QString &shortVersion, const QString &buildNumber)
{
    // For example, "1.2.0" with an empty build number gives "v1.2.0 (—)".
    return QStringLiteral("v%1 (%2)")
        .arg(shortVersion, buildNumber.isEmpty() ? QStringLiteral("—") : buildNumber);
}

QUrl GeneralSettingsTab::feedbackUrl(const QString &address, const QString &shortVersion)
{
    // A default QUrl is invalid, so hasFeedbackLink() is false and openFeedback() does nothing.
    if (address.isEmpty())
        return {};
    // The version goes into the subject unencoded; with QUrl::StrictMode any character that is not
    // allowed there makes the URL invalid instead of being repaired.
    const QUrl url(QStringLiteral("mailto:") + address + QStringLiteral("?subject=Ampwright%20v")
            + shortVersion + QStringLiteral("%20Feedback"),
        QUrl::StrictMode);
    return url;
}

std::optional<GeneralSettingsTab::EffectSlot> GeneralSettingsTab::noiseGateSlot(
    const QList<EffectSlot> &chain)
{
    // Walks the chain in order and returns the first noise gate, or nullopt when the chain has
    // none.
    for (const EffectSlot &slot : chain) {
        if (EffectInfo::categoryForDspId(slot.dspId) == EffectCategory::NoiseGate)
            return slot;
    }
    return std::nullopt;
}

QStringList GeneralSettingsTab::colorThemeValues()
{
    QStringList values;
    // colorThemeNames() walks the same allCases() order, so row N of the names matches value N
    // here.
    for (const ColorPalette palette : ColorPalette::allCases())
        values.append(palette.rawValue());
    return values;
}

QStringList GeneralSettingsTab::orientationValues()
{
    return { QStringLiteral("horizontal"), QStringLiteral("vertical") };
}

QStringList GeneralSettingsTab::sizeValues()
{
    return { QStringLiteral("default"), QStringLiteral("larger") };
}

// The new state is emitted before the login item is asked, so the toggle moves at once.
void GeneralSettingsTab::setLaunchAtLogin(bool on)
{
    if (on == m_launchAtLogin)
        return;
    m_launchAtLogin = on;
    emit launchAtLoginChanged();
    if (environment()->loginItem().setEnabled(on))
        return;
    // The toggle shows the state in force again; that is no new request.
    m_launchAtLogin = !on;
    emit launchAtLoginChanged();
}

bool GeneralSettingsTab::disableNoiseGate() const
{
    return environment()->settings().disableNoiseGate();
}

void GeneralSettingsTab::setDisableNoiseGate(bool on)
{
    // Compared with the stored option, so a write of the current value neither stores anything nor
    // touches the amp.
    if (on == disableNoiseGate())
        return;
    // Stored first: the manager reads the option at every send.
    environment()->settings().setDisableNoiseGate(on);
    disableNoiseGateChanged(on);
}

void GeneralSettingsTab::disableNoiseGateChanged(bool on)
{
    ZozavBLEManager &ble = environment()->ble();
    const QString gate = QString::fromLatin1(noiseGateDspId);
    const QString savedKey = QLatin1String(AppSettings::disableNoiseGateSavedParamsKey);
    QSettings &settings = environment()->settings().store();
    // Switching on keeps the live gate's values under the saved key as doubles, or removes the key
    // when there is no gate or it has no values. It then sets the gate's parameters 0 and 1 to
    // 0.0.
    if (on) {
        const std::optional<EffectSlot> slot = noiseGateSlot(ble.ampToneModel()->effectSlots());
        if (slot && !slot->params.isEmpty()) {
            // Kept as the manager keeps the values of a tone it sends.
            QVariantList values;
            for (const float value : slot->params)
                values.append(double(value));
            settings.setValue(savedKey, values);
        } else {
            settings.remove(savedKey);
        }
        // The kept values are written out before any parameter goes to the amp.
        settings.sync();
        ble.setParameter(gate, 0, 0.0f);
        ble.setParameter(gate, 1, 0.0f);
        return;
    }
    // Switching off restores whatever the manager reports as saved, index by index; with nothing
    // saved, nothing is sent. The key is removed either way.
    const QList<float> saved = ble.savedNoiseGateParams().value_or(QList<float>());
    for (qsizetype index = 0; index < saved.size(); ++index)
        ble.setParameter(gate, int(index), saved[index]);
    settings.remove(savedKey);
}

QStringList GeneralSettingsTab::colorThemeNames() const
{
    QStringList names;
    for (const ColorPalette palette : ColorPalette::allCases())
        names.append(palette.displayName());
    return names;
}

int GeneralSettingsTab::colorThemeIndex() const
{
    // Nothing stored is the default theme's row; a stored text that names no
    // theme (the empty one included) selects no row.
    if (!environment()->settings().store().contains(QLatin1String(AppSettings::colorPaletteKey)))
        return 0;
    return int(colorThemeValues().indexOf(environment()->settings().colorPalette()));
}

void GeneralSettingsTab::setColorThemeIndex(int row)
{
    const QStringList values = colorThemeValues();
    // Rows outside the list are ignored, so -1 from an unknown theme never writes a setting.
    if (row >= 0 && row < values.size())
        environment()->settings().setColorPalette(values[row]);
}

QStringList GeneralSettingsTab::thumbnailNames() const
{
    return { tr("Cloud Images"), tr("Category Icons") };
}

int GeneralSettingsTab::thumbnailIndex() const
{
    // Row 1 is category icons and row 0 is cloud images.
    return environment()->settings().preferCategoryIcons() ? 1 : 0;
}

void GeneralSettingsTab::setThumbnailIndex(int row)
{
    // Only rows 0 and 1 change the setting.
    if (row == 0 || row == 1)
        environment()->settings().setPreferCategoryIcons(row == 1);
}

QStringList GeneralSettingsTab::orientationNames() const
{
    return { tr("Horizontal"), tr("Vertical") };
}

int GeneralSettingsTab::orientationIndex() const
{
    // Gives -1 when the stored text is neither "horizontal" nor "vertical".
    return int(orientationValues().indexOf(environment()->settings().floatingPanelOrientation()));
}

void GeneralSettingsTab::setOrientationIndex(int row)
{
    const QStringList values = orientationValues();
    if (row >= 0 && row < values.size())
        environment()->settings().setFloatingPanelOrientation(values[row]);
}

QStringList GeneralSettingsTab::sizeNames() const
{
    return { tr("Default"), tr("Larger") };
}

int GeneralSettingsTab::sizeIndex() const
{
    // Gives -1 when the stored text is neither "default" nor "larger".
    return int(sizeValues().indexOf(environment()->settings().floatingPanelScale()));
}

void GeneralSettingsTab::setSizeIndex(int row)
{
    const QStringList values = sizeValues();
    if (row >= 0 && row < values.size())
        environment()->settings().setFloatingPanelScale(values[row]);
}

bool GeneralSettingsTab::themeBackgroundEnabled() const
{
    // Follows the opaque option, because background() ignores the theme flag on a translucent
    // panel.
    return environment()->settings().floatingPanelOpaque();
}

QString GeneralSettingsTab::versionText() const
{
    return versionText(QCoreApplication::applicationVersion(), QStringLiteral(AMPWRIGHT_BUILD_NUMBER));
}

QUrl GeneralSettingsTab::feedbackUrl() const
{
    return feedbackUrl(QStringLiteral(AMPWRIGHT_FEEDBACK_ADDRESS), QCoreApplication::applicationVersion());
}

void GeneralSettingsTab::openFeedback()
{
    const QUrl url = feedbackUrl();
    // An invalid URL opens nothing; a failed open is only logged.
    if (!url.isValid())
        return;
    if (!environment()->urlOpener().open(url))
        qCWarning(lcApp) << "the mail program could not be opened";
}

void GeneralSettingsTab::appear()
{
    // The login item's state is read once, here; later changes come only through
    // setLaunchAtLogin().
    m_launchAtLogin = environment()->loginItem().isEnabled();
    emit launchAtLoginChanged();
    ObservableSettings &settings = environment()->settings();
    for (const auto signal :
        { &ObservableSettings::disableNoiseGateChanged, &ObservableSettings::colorPaletteChanged,
            &ObservableSettings::preferCategoryIconsChanged,
            &ObservableSettings::floatingPanelOrientationChanged,
            &ObservableSettings::floatingPanelScaleChanged, &ObservableSettings::floatingPanelOpaqueChanged })
        connect(&settings, signal, this, &GeneralSettingsTab::settingsChanged);
    // One emission after connecting, so the bindings read all settings rows again.
    emit settingsChanged();
    syncAutomaticChecks();
}
