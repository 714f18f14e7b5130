#pragma once

#include <QObject>
#include <QString>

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

public:
    // Reads every value from the default QSettings.
    explicit ObservableSettings(QObject *parent = nullptr);

    const QString &colorPalette() const { return m_colorPalette; }
    bool disableNoiseGate() const { return m_disableNoiseGate; }
    bool preferCategoryIcons() const { return m_preferCategoryIcons; }

    void setColorPalette(const QString &name);
    void setDisableNoiseGate(bool disabled);
    void setPreferCategoryIcons(bool prefer);

    // Reads every value again (after QSettings was written elsewhere, or
    // cleared) and notifies what changed.
    Q_INVOKABLE void reload();

signals:
    void colorPaletteChanged();
    void disableNoiseGateChanged();
    void preferCategoryIconsChanged();

private:
    QString m_colorPalette;
    bool m_disableNoiseGate = false;
    bool m_preferCategoryIcons = false;
};
