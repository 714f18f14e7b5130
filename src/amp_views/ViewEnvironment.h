// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"
#include "SelectedTabKey.h"
#include "Theme.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AuthClient;
class Beeper;
class Clock;
class ImageCache;
class LoginItem;
class ObservableSettings;
class QQmlEngine;
class RecentTones;
class TonePageImageWarmup;
class TonePageLoadCoordinator;
class TonesStore;
class UrlOpener;
class UserToneStore;
class ZozavBLEManager;

// The services a view can reach.  Every one is there: whoever builds the
// environment (the application, or a test's rig) builds all of them first.
struct ViewServices
{
    ZozavBLEManager &ble;
    Clock &clock;
    ObservableSettings &settings;
    AuthClient &auth;
    RecentTones &recentTones;
    UserToneStore &userToneStore;
    // The tone browser's store, with the page loader and the artwork warm-up
    // that "Clear Tone Caches" empties.
    TonesStore &tonesStore;
    TonePageLoadCoordinator &pageLoadCoordinator;
    TonePageImageWarmup &imageWarmup;
    // The pictures that are not a tone's: the account's avatar, the creators'.
    ImageCache &imageCache;
    // The settings window's hold on the desktop: starting at login, and
    // opening folders and mail addresses.
    LoginItem &loginItem;
    UrlOpener &urlOpener;
    // The system beep.
    Beeper &beeper;
};

// Everything a view needs of the application, in one object: the services it
// talks to, the clock its timed hints run on, the user's settings and the
// theme in the current appearance.  The application builds one and hands it
// to the main window as its required property `environment`; every view file
// takes it as a required property and gives it to its view-model.  Tests
// build one through their rig.
//
// The environment does not own the services; they outlive it.  It is
// complete from the start: no service is ever missing.
class ViewEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the view environment.")
    Q_PROPERTY(ObservableSettings *settings READ settingsObject CONSTANT)
    Q_PROPERTY(Theme *theme READ themeObject CONSTANT)
    Q_PROPERTY(SelectedTabKey *selectedTab READ selectedTabObject NOTIFY selectedTabChanged)

public:
    explicit ViewEnvironment(
        const ViewServices &services, ColorScheme scheme = ColorScheme::Light, QObject *parent = nullptr);
    ~ViewEnvironment() override;

    ZozavBLEManager &ble() const { return m_services.ble; }
    Clock &clock() const { return m_services.clock; }
    ObservableSettings &settings() const { return m_services.settings; }
    Theme &theme() { return m_theme; }
    const Theme &theme() const { return m_theme; }
    ColorScheme colorScheme() const { return m_theme.colorScheme(); }

    AuthClient &authClient() const { return m_services.auth; }
    RecentTones &recentTones() const { return m_services.recentTones; }
    UserToneStore &userToneStore() const { return m_services.userToneStore; }
    TonesStore &tonesStore() const { return m_services.tonesStore; }
    TonePageLoadCoordinator &pageLoadCoordinator() const { return m_services.pageLoadCoordinator; }
    TonePageImageWarmup &imageWarmup() const { return m_services.imageWarmup; }
    ImageCache &imageCache() const { return m_services.imageCache; }
    LoginItem &loginItem() const { return m_services.loginItem; }
    UrlOpener &urlOpener() const { return m_services.urlOpener; }
    Beeper &beeper() const { return m_services.beeper; }

    // The main window's selected tab: the one plugged in by the main window,
    // else an unbound one (reads the amp tab, ignores writes).
    SelectedTabKey &selectedTab() const { return m_selectedTab ? *m_selectedTab : m_unboundTab; }
    void setSelectedTab(SelectedTabKey *tab);

signals:
    void selectedTabChanged();

public:
    // Makes this the environment whose theme the engine's `Theme` singleton
    // serves, and which every view-model the engine builds starts with.
    // Call before loading any view into the engine.
    void install(QQmlEngine &engine);
    // The environment installed on `engine`, or null.
    static ViewEnvironment *of(const QQmlEngine *engine);

private:
    ObservableSettings *settingsObject() const { return &m_services.settings; }
    Theme *themeObject() { return &m_theme; }
    SelectedTabKey *selectedTabObject() const { return &selectedTab(); }

    const ViewServices m_services;
    Theme m_theme;
    QPointer<SelectedTabKey> m_selectedTab;
    mutable SelectedTabKey m_unboundTab;
};
