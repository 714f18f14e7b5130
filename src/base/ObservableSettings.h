// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

// The user's settings that views draw from, over the application's
// settings store (its one QSettings).  Every view (and every shell object that reads a setting at the
// moment it needs it) reads them through this one object, so a change made
// here redraws every view at once; a setter writes through to QSettings and
// notifies only on a real change.  Services handed the same store (the
// Bluetooth manager, the sign-in, the tray icon) see the same values.  Nothing is
// written until a setter changes a value: a fresh settings file stays empty
// and reads the defaults of AppSettings.h.  Main thread only.
//
// A later setting is added as one more property here, with its key and
// default in AppSettings.h.
class ObservableSettings : public QObject
{
    Q_OBJECT
    // The colour theme's stored name; empty when none was chosen.
    Q_PROPERTY(QString colorPalette READ colorPalette WRITE setColorPalette NOTIFY colorPaletteChanged)
    Q_PROPERTY(
        bool disableNoiseGate READ disableNoiseGate WRITE setDisableNoiseGate NOTIFY disableNoiseGateChanged)
    Q_PROPERTY(bool preferCategoryIcons READ preferCategoryIcons WRITE setPreferCategoryIcons NOTIFY
            preferCategoryIconsChanged)
    Q_PROPERTY(bool floatingPanelOpaque READ floatingPanelOpaque WRITE setFloatingPanelOpaque NOTIFY
            floatingPanelOpaqueChanged)
    Q_PROPERTY(bool floatingPanelThemeBackground READ floatingPanelThemeBackground WRITE
            setFloatingPanelThemeBackground NOTIFY floatingPanelThemeBackgroundChanged)
    Q_PROPERTY(QString floatingPanelOrientation READ floatingPanelOrientation WRITE
            setFloatingPanelOrientation NOTIFY floatingPanelOrientationChanged)
    Q_PROPERTY(QString floatingPanelScale READ floatingPanelScale WRITE setFloatingPanelScale NOTIFY
            floatingPanelScaleChanged)
    // Hides the tray icon.
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon WRITE setHideDockIcon NOTIFY hideDockIconChanged)
    // Kept for the settings file's shape only: nothing here updates itself.
    Q_PROPERTY(bool enableAutomaticUpdateChecks READ enableAutomaticUpdateChecks WRITE
            setEnableAutomaticUpdateChecks NOTIFY enableAutomaticUpdateChecksChanged)
    // Read by the log stores at start-up only; shown and edited here.
    Q_PROPERTY(bool persistentLoggingEnabled READ persistentLoggingEnabled WRITE setPersistentLoggingEnabled
            NOTIFY persistentLoggingEnabledChanged)
    Q_PROPERTY(bool hasSeenWelcomeTips READ hasSeenWelcomeTips WRITE setHasSeenWelcomeTips NOTIFY
            hasSeenWelcomeTipsChanged)
    Q_PROPERTY(bool hasSeenMenuBarOnboarding READ hasSeenMenuBarOnboarding WRITE setHasSeenMenuBarOnboarding
            NOTIFY hasSeenMenuBarOnboardingChanged)

public:
    // Reads every value from `store`, which outlives this object.
    explicit ObservableSettings(QSettings &store, QObject *parent = nullptr);

    // The store underneath, for what reads or writes keys that are not
    // settings of this object (the remembered amp, "Reset All Settings").
    QSettings &store() const { return m_store; }

    const QString &colorPalette() const { return m_values.colorPalette; }
    bool disableNoiseGate() const { return m_values.disableNoiseGate; }
    bool preferCategoryIcons() const { return m_values.preferCategoryIcons; }
    bool floatingPanelOpaque() const { return m_values.floatingPanelOpaque; }
    bool floatingPanelThemeBackground() const { return m_values.floatingPanelThemeBackground; }
    const QString &floatingPanelOrientation() const { return m_values.floatingPanelOrientation; }
    const QString &floatingPanelScale() const { return m_values.floatingPanelScale; }
    bool hideDockIcon() const { return m_values.hideDockIcon; }
    bool enableAutomaticUpdateChecks() const { return m_values.enableAutomaticUpdateChecks; }
    bool persistentLoggingEnabled() const { return m_values.persistentLoggingEnabled; }
    bool hasSeenWelcomeTips() const { return m_values.hasSeenWelcomeTips; }
    bool hasSeenMenuBarOnboarding() const { return m_values.hasSeenMenuBarOnboarding; }

    void setColorPalette(const QString &name);
    void setDisableNoiseGate(bool disabled);
    void setPreferCategoryIcons(bool prefer);
    void setFloatingPanelOpaque(bool opaque);
    void setFloatingPanelThemeBackground(bool themed);
    void setFloatingPanelOrientation(const QString &orientation);
    void setFloatingPanelScale(const QString &scale);
    void setHideDockIcon(bool hide);
    void setEnableAutomaticUpdateChecks(bool enabled);
    void setPersistentLoggingEnabled(bool enabled);
    void setHasSeenWelcomeTips(bool seen);
    void setHasSeenMenuBarOnboarding(bool seen);

    // Reads every value again (after QSettings was written elsewhere, or
    // cleared) and notifies what changed.
    Q_INVOKABLE void reload();
    // Writes the ten settings of the settings window back with their
    // defaults, whatever is stored, and tells of every one of them, changed
    // or not, so every view and handler takes them again ("Reset All
    // Settings").  The flags are left as they are.
    void writeDefaults();

signals:
    void colorPaletteChanged();
    void disableNoiseGateChanged();
    void preferCategoryIconsChanged();
    void floatingPanelOpaqueChanged();
    void floatingPanelThemeBackgroundChanged();
    void floatingPanelOrientationChanged();
    void floatingPanelScaleChanged();
    void hideDockIconChanged();
    void enableAutomaticUpdateChecksChanged();
    void persistentLoggingEnabledChanged();
    void hasSeenWelcomeTipsChanged();
    void hasSeenMenuBarOnboardingChanged();

private:
    struct Values
    {
        QString colorPalette;
        bool disableNoiseGate = false;
        bool preferCategoryIcons = false;
        bool floatingPanelOpaque = true;
        bool floatingPanelThemeBackground = false;
        QString floatingPanelOrientation;
        QString floatingPanelScale;
        bool hideDockIcon = false;
        bool enableAutomaticUpdateChecks = true;
        bool persistentLoggingEnabled = false;
        bool hasSeenWelcomeTips = false;
        bool hasSeenMenuBarOnboarding = false;
    };
    static Values read(const QSettings &settings);

    QSettings &m_store;
    Values m_values;
};
