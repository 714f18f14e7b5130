#pragma once

#include <QObject>
#include <QString>

#include <vector>

// The user's settings that views draw from, over the application's default
// QSettings.  Every view reads them through this one object, so a change made
// here redraws every view at once; a setter writes through to QSettings and
// notifies only on a real change.  Services that read QSettings directly (the
// Bluetooth manager) see the same values.  Main thread only.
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
    // "horizontal" or "vertical" (any other text lays the panel out horizontally).
    Q_PROPERTY(QString floatingPanelOrientation READ floatingPanelOrientation WRITE
            setFloatingPanelOrientation NOTIFY floatingPanelOrientationChanged)
    // "default" or "larger" (any other text is the default size).
    Q_PROPERTY(QString floatingPanelScale READ floatingPanelScale WRITE setFloatingPanelScale NOTIFY
            floatingPanelScaleChanged)
    // Hides the tray icon.
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon WRITE setHideDockIcon NOTIFY hideDockIconChanged)
    Q_PROPERTY(bool enableAutomaticUpdateChecks READ enableAutomaticUpdateChecks WRITE
            setEnableAutomaticUpdateChecks NOTIFY enableAutomaticUpdateChecksChanged)
    Q_PROPERTY(bool persistentLoggingEnabled READ persistentLoggingEnabled WRITE setPersistentLoggingEnabled
            NOTIFY persistentLoggingEnabledChanged)

public:
    // Reads every value from the default QSettings.
    explicit ObservableSettings(QObject *parent = nullptr);

    const QString &colorPalette() const { return m_colorPalette; }
    bool disableNoiseGate() const { return m_disableNoiseGate; }
    bool preferCategoryIcons() const { return m_preferCategoryIcons; }
    bool floatingPanelOpaque() const { return m_floatingPanelOpaque; }
    bool floatingPanelThemeBackground() const { return m_floatingPanelThemeBackground; }
    const QString &floatingPanelOrientation() const { return m_floatingPanelOrientation; }
    const QString &floatingPanelScale() const { return m_floatingPanelScale; }
    bool hideDockIcon() const { return m_hideDockIcon; }
    bool enableAutomaticUpdateChecks() const { return m_enableAutomaticUpdateChecks; }
    bool persistentLoggingEnabled() const { return m_persistentLoggingEnabled; }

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

    // Reads every value again (after QSettings was written elsewhere, or
    // cleared) and notifies what changed.
    Q_INVOKABLE void reload();
    // Writes every setting's default to QSettings, whatever is stored, and
    // notifies every setting, changed or not, so every view and handler
    // takes the values again (the settings' "Reset All Settings").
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

private:
    struct Entry;
    static const std::vector<Entry> &entries();

    QString m_colorPalette;
    bool m_disableNoiseGate = false;
    bool m_preferCategoryIcons = false;
    bool m_floatingPanelOpaque = true;
    bool m_floatingPanelThemeBackground = false;
    QString m_floatingPanelOrientation;
    QString m_floatingPanelScale;
    bool m_hideDockIcon = false;
    bool m_enableAutomaticUpdateChecks = true;
    bool m_persistentLoggingEnabled = false;
};
