#pragma once

#include "ColorScheme.h"
#include "Theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ObservableSettings;
class QQmlEngine;
class ZozavBLEManager;

// Everything a view needs of the application, in one object: the services it
// talks to, the clock its timed hints run on, the user's settings and the
// theme in the current appearance.  The application builds one and hands it
// to the main window as its required property `environment`; every view file
// takes it as a required property and gives it to its view-model.  Tests
// build one over a simulated amp and a manual clock.
//
// The environment does not own the services; they outlive it.  A service a
// later view needs is added here as one more reference, given by whoever
// builds the environment.
class ViewEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the view environment.")
    Q_PROPERTY(ObservableSettings *settings READ settingsObject CONSTANT)
    Q_PROPERTY(Theme *theme READ themeObject CONSTANT)

public:
    ViewEnvironment(ZozavBLEManager &ble, Clock &clock, ObservableSettings &settings,
        ColorScheme scheme = ColorScheme::Light, QObject *parent = nullptr);
    ~ViewEnvironment() override;

    ZozavBLEManager &ble() const { return m_ble; }
    Clock &clock() const { return m_clock; }
    ObservableSettings &settings() const { return m_settings; }
    Theme &theme() { return m_theme; }
    const Theme &theme() const { return m_theme; }
    ColorScheme colorScheme() const { return m_theme.colorScheme(); }

    // Makes this the environment whose theme the engine's `Theme` singleton
    // serves.  Call before loading any view into the engine.
    void install(QQmlEngine &engine);
    // The environment installed on `engine`, or null.
    static ViewEnvironment *of(const QQmlEngine *engine);

private:
    ObservableSettings *settingsObject() const { return &m_settings; }
    Theme *themeObject() { return &m_theme; }

    ZozavBLEManager &m_ble;
    Clock &m_clock;
    ObservableSettings &m_settings;
    Theme m_theme;
};
