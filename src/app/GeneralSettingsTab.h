// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ViewModel.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The settings window's "General" tab: starting at login, the tray icon,
// the amp's noise gate, the colour theme and tone pictures, the floating
// panel's layout and background, and the version with the feedback link.
// The plain settings are read and written through the environment's
// settings object; this view-model holds the rows that are more than a
// stored value.
//
// There is no software updater on this platform, so the automatic-checks
// row is absent and its value is only kept (and reset) in the settings.
class GeneralSettingsTab : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GeneralSettingsModel)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool disableNoiseGate READ disableNoiseGate WRITE setDisableNoiseGate NOTIFY settingsChanged)
    Q_PROPERTY(QStringList colorThemeNames READ colorThemeNames CONSTANT)
    // The row of the stored theme, or -1 when it names none.
    Q_PROPERTY(int colorThemeIndex READ colorThemeIndex WRITE setColorThemeIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList thumbnailNames READ thumbnailNames CONSTANT)
    Q_PROPERTY(int thumbnailIndex READ thumbnailIndex WRITE setThumbnailIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList orientationNames READ orientationNames CONSTANT)
    Q_PROPERTY(int orientationIndex READ orientationIndex WRITE setOrientationIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList sizeNames READ sizeNames CONSTANT)
    Q_PROPERTY(int sizeIndex READ sizeIndex WRITE setSizeIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool themeBackgroundEnabled READ themeBackgroundEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool showsAutomaticChecks READ showsAutomaticChecks CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool hasFeedbackLink READ hasFeedbackLink CONSTANT)

public:
    using EffectSlot = AmpToneModel::EffectSlot;

    static constexpr auto noiseGateDspId = "bias.noisegate";

    explicit GeneralSettingsTab(QObject *parent = nullptr);

    // "v1.2.0 (42)"; an em dash stands in for a missing build number.
    static QString versionText(const QString &shortVersion, const QString &buildNumber);
    // The mail address with the subject "Ampwright v<version> Feedback";
    // invalid when it cannot be formed.
    static QUrl feedbackUrl(const QString &address, const QString &shortVersion);
    // The first slot of the chain whose effect the catalogue files as a
    // noise gate.
    static std::optional<EffectSlot> noiseGateSlot(const QList<EffectSlot> &chain);
    // The stored values and sizes behind the pickers' rows.
    static QStringList colorThemeValues();
    static QStringList orientationValues();
    static QStringList sizeValues();

    bool launchAtLogin() const { return m_launchAtLogin; }
    // The toggle: registers or unregisters the login item; when that fails
    // the toggle goes back, without asking again.
    void setLaunchAtLogin(bool on);
    bool disableNoiseGate() const;
    // The toggle: stores the option, then switches the amp's gate.
    void setDisableNoiseGate(bool on);
    QStringList colorThemeNames() const;
    int colorThemeIndex() const;
    void setColorThemeIndex(int row);
    QStringList thumbnailNames() const;
    int thumbnailIndex() const;
    void setThumbnailIndex(int row);
    QStringList orientationNames() const;
    int orientationIndex() const;
    void setOrientationIndex(int row);
    QStringList sizeNames() const;
    int sizeIndex() const;
    void setSizeIndex(int row);
    bool themeBackgroundEnabled() const;
    bool showsAutomaticChecks() const { return false; }
    QString versionText() const;
    bool hasFeedbackLink() const { return feedbackUrl().isValid(); }
    QUrl feedbackUrl() const;

    // With the option just stored: on, the live noise gate's values are kept
    // and its first two go to the amp as 0.0; off, the kept values go back
    // in order and are forgotten.
    void disableNoiseGateChanged(bool on);
    // Keeps the automatic-checks value in step with the updater (there is
    // none here, so nothing happens).
    void syncAutomaticChecks() { }

    Q_INVOKABLE void openFeedback();

signals:
    void launchAtLoginChanged();
    void settingsChanged();

protected:
    void appear() override;

private:
    bool m_launchAtLogin = false;
};
