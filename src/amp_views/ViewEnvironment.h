#pragma once

#include "ColorScheme.h"
#include "SelectedTabKey.h"
#include "Theme.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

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
class ToneShareListings;
class TonesStore;
class UrlOpener;
class UserToneStore;
class ZozavBLEManager;

// Everything a view needs of the application, in one object: the services it
// talks to, the clock its timed hints run on, the user's settings and the
// theme in the current appearance.  The application builds one and hands it
// to the main window as its required property `environment`; every view file
// takes it as a required property and gives it to its view-model.  Tests
// build one over a simulated amp and a manual clock.
//
// The environment does not own the services; they outlive it.  The amp, the
// clock, the settings and the beep are always there; the saved tones, the recent tones,
// the account, the tone listings and the picture caches are given by whoever
// builds the environment (the application gives all of them, a test only what
// its view reads) and are null until then.
class ViewEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the view environment.")
    Q_PROPERTY(ObservableSettings *settings READ settingsObject CONSTANT)
    Q_PROPERTY(Theme *theme READ themeObject CONSTANT)
    Q_PROPERTY(SelectedTabKey *selectedTab READ selectedTabObject NOTIFY selectedTabChanged)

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

    // The settings window's hold on the desktop: starting at login, and
    // opening folders and mail addresses.  Null until given, like the
    // services below.
    LoginItem *loginItem() const { return m_loginItem; }
    void setLoginItem(LoginItem *item) { m_loginItem = item; }
    UrlOpener *urlOpener() const { return m_urlOpener; }
    void setUrlOpener(UrlOpener *opener) { m_urlOpener = opener; }

    UserToneStore *userToneStore() const { return m_userToneStore; }
    void setUserToneStore(UserToneStore *store) { m_userToneStore = store; }
    RecentTones *recentTones() const { return m_recentTones; }
    void setRecentTones(RecentTones *recents) { m_recentTones = recents; }
    AuthClient *authClient() const { return m_authClient; }
    void setAuthClient(AuthClient *auth) { m_authClient = auth; }
    TonesStore *tonesStore() const { return m_tonesStore; }
    void setTonesStore(TonesStore *store) { m_tonesStore = store; }
    // The ToneShare listings the tone store pages through.
    ToneShareListings *toneShareListings() const { return m_toneShareListings; }
    void setToneShareListings(ToneShareListings *listings) { m_toneShareListings = listings; }
    ImageCache *imageCache() const { return m_imageCache; }
    void setImageCache(ImageCache *cache) { m_imageCache = cache; }
    TonePageLoadCoordinator *pageLoadCoordinator() const { return m_pageLoadCoordinator; }
    void setPageLoadCoordinator(TonePageLoadCoordinator *coordinator) { m_pageLoadCoordinator = coordinator; }
    TonePageImageWarmup *imageWarmup() const { return m_imageWarmup; }
    void setImageWarmup(TonePageImageWarmup *warmup) { m_imageWarmup = warmup; }
    // The main window's selected tab: the one plugged in by the main window,
    // else an unbound one (reads the amp tab, ignores writes).
    SelectedTabKey &selectedTab() const { return m_selectedTab ? *m_selectedTab : m_unboundTab; }
    void setSelectedTab(SelectedTabKey *tab);
    // The system beep; the environment's own until another is set (null
    // brings the environment's own back).
    Beeper &beeper() const { return *m_beeper; }
    void setBeeper(Beeper *beeper);

signals:
    void selectedTabChanged();

public:
    // Makes this the environment whose theme the engine's `Theme` singleton
    // serves.  Call before loading any view into the engine.
    void install(QQmlEngine &engine);
    // The environment installed on `engine`, or null.
    static ViewEnvironment *of(const QQmlEngine *engine);

private:
    ObservableSettings *settingsObject() const { return &m_settings; }
    Theme *themeObject() { return &m_theme; }
    SelectedTabKey *selectedTabObject() const { return &selectedTab(); }

    ZozavBLEManager &m_ble;
    Clock &m_clock;
    ObservableSettings &m_settings;
    Theme m_theme;
    LoginItem *m_loginItem = nullptr;
    UrlOpener *m_urlOpener = nullptr;
    UserToneStore *m_userToneStore = nullptr;
    RecentTones *m_recentTones = nullptr;
    AuthClient *m_authClient = nullptr;
    TonesStore *m_tonesStore = nullptr;
    ToneShareListings *m_toneShareListings = nullptr;
    ImageCache *m_imageCache = nullptr;
    TonePageLoadCoordinator *m_pageLoadCoordinator = nullptr;
    TonePageImageWarmup *m_imageWarmup = nullptr;
    QPointer<SelectedTabKey> m_selectedTab;
    mutable SelectedTabKey m_unboundTab;
    std::unique_ptr<Beeper> m_systemBeeper;
    Beeper *m_beeper = nullptr;
};
