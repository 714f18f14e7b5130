// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"
#include "CredentialStore.h"
#include "LoginItem.h"
#include "SystemColorScheme.h"
#include "SystemTray.h"
#include "UrlOpener.h"
#include "ZozavCentralManaging.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class APILogStore;
class AuthClient;
class BLELogStore;
class Beeper;
class DesktopIntegration;
class ImageCache;
class ImageMemoryDiskCache;
class ObservableSettings;
class QNetworkAccessManager;
class QQmlApplicationEngine;
class QSettings;
class QWindow;
class RecentTones;
class TerminationSignals;
class TonePageImageWarmup;
class TonePageLoadCoordinator;
class ToneShareListings;
class ToneReference;
class ToneShareClient;
class TonesStore;
class UserToneStore;
class ViewEnvironment;
class ZozavBLEManager;
class ZozavSavedAmpStore;

// The application object: builds the long-lived services once, in a fixed
// order, owns them for the life of the process, hands each what it needs by
// reference (the settings included) and the views all of them through the
// view environment, shows the main window and supplies the menu commands.
// It holds no logic beyond this composition, the start-up task and the rules
// of when the process quits.
//
// The start-up task runs when the main window first appears: it restores
// the web session from the keyring and, only when that signs nobody in,
// tries the automatic sign-in from the environment.
//
// Quitting: closing windows never quits by itself; the process quits on
// "Quit Ampwright", on SIGTERM, SIGINT or SIGHUP, or when neither a main
// window nor the settings window is visible any more (a tool window alone,
// such as the floating panel, gives no way back in).  The Bluetooth manager
// releases the amp as the event loop ends.
class ZozavApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("main() makes the application object.")
    // The About sheet is shown over the main window.
    Q_PROPERTY(bool showAbout READ showAbout WRITE setShowAbout NOTIFY showAboutChanged)
    // Where the floating panel stands on the screen while it shows; empty
    // while it is hidden.  The main window keeps its now-playing bar clear
    // of it.
    Q_PROPERTY(QRect floatingPanelFrame READ floatingPanelFrame NOTIFY floatingPanelFrameChanged)
    Q_PROPERTY(QString aboutShortcut READ aboutShortcut CONSTANT)
    Q_PROPERTY(QString settingsShortcut READ settingsShortcut CONSTANT)
    Q_PROPERTY(QString quitShortcut READ quitShortcut CONSTANT)
    Q_PROPERTY(QString toggleFloatingPanelShortcut READ toggleFloatingPanelShortcut CONSTANT)

public:
    // What the application runs on.  Every part left empty is the standard
    // one: the system clock, the platform's Bluetooth central (made on the
    // clock), the desktop's keyring for the sign-in tokens, the process
    // environment, the desktop's tray, its autostart entries and its address
    // opener.  Tests and the simulated amps give others.
    struct Parts
    {
        std::unique_ptr<Clock> clock;
        std::unique_ptr<ZozavCentralManaging> central;
        std::unique_ptr<CredentialStore> credentials;
        std::optional<QHash<QString, QString>> environment;
        // The desktop's system tray (the tray icon's seam).
        std::unique_ptr<SystemTray> tray;
        // The desktop's light or dark (the portal on the session bus).
        std::unique_ptr<SystemColorScheme> colorScheme;
        // Starting at login, and opening folders and mail addresses.
        std::unique_ptr<LoginItem> loginItem;
        std::unique_ptr<UrlOpener> urlOpener;

        static Parts standard() { return {}; }
    };

    // The application's id: the desktop entry's name and the window class.
    static constexpr auto applicationId = "app.ampwright.Ampwright";
    static constexpr auto mainWindowUrl = "qrc:/Ampwright/App/Main.qml";
    static constexpr auto iconUrl = ":/Ampwright/App/artwork/ampwright.svg";

    explicit ZozavApp(Parts parts = Parts::standard(), QObject *parent = nullptr);
    ~ZozavApp() override;

    // Sets the organisation and application names that QSettings,
    // QStandardPaths and the logging categories rely on, and the
    // application id.  Call before the application object is made.
    static void setUpIdentity();

    // Loads the main window; false when QML could not be loaded.
    bool showMainWindow();
    QQmlApplicationEngine &engine();

    ZozavBLEManager &ble() const { return *m_ble; }
    AuthClient &auth() const { return *m_auth; }
    ToneShareListings &listings() const { return *m_listings; }
    RecentTones &recentTones() const { return *m_recentTones; }
    UserToneStore &userToneStore() const { return *m_userTones; }
    TonesStore &tonesStore() const { return *m_tonesStore; }
    ViewEnvironment &environment() const { return *m_environment; }
    QNetworkAccessManager &network() const { return *m_network; }
    ObservableSettings &settings() const { return *m_settings; }
    Clock &clock() const { return *m_clock; }
    LoginItem &loginItem() const { return *m_loginItem; }
    UrlOpener &urlOpener() const { return *m_urlOpener; }
    // The tray icon, the floating panel and the settings window.
    DesktopIntegration &desktop() const { return *m_desktop; }

    // The main window came on screen: once per process, wires the Bluetooth
    // manager (every tone it sends goes to the recent tones) and starts the
    // start-up task; starts opening the saved tones unless they are open or
    // opening; then tells `mainWindowAppeared`.  Called by each main window,
    // each time.
    Q_INVOKABLE void windowDidAppear();
    bool didConfigureBLE() const { return m_didConfigureBLE; }
    // The start-up task has ended (whatever it signed in).
    bool startupFinished() const { return m_startupFinished; }

    bool showAbout() const { return m_showAbout; }
    void setShowAbout(bool show);
    QRect floatingPanelFrame() const { return m_floatingPanelFrame; }
    void setFloatingPanelFrame(const QRect &frame);

    // The menu commands.
    Q_INVOKABLE void showAboutSheet() { setShowAbout(true); }
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void toggleFloatingPanelCommand();
    Q_INVOKABLE void quit();

    // What the floating panel's toggle does once the panel exists; until
    // then a toggle request is ignored.
    void setPanelToggle(std::function<void()> toggle) { m_panelToggle = std::move(toggle); }

    // A window that keeps the process alive while visible: the main window
    // and the settings window.  When the last of them is hidden (and none is
    // shown again in the same turn of the event loop) the process quits.
    void watchPrimaryWindow(QWindow *window);

    // F1, the desktop's key for help: the About sheet is the application's.
    static QString aboutShortcut() { return QStringLiteral("F1"); }
    static QString settingsShortcut() { return QStringLiteral("Ctrl+,"); }
    static QString quitShortcut() { return QStringLiteral("Ctrl+Q"); }
    static QString toggleFloatingPanelShortcut() { return QStringLiteral("Ctrl+Shift+F"); }

signals:
    void showAboutChanged();
    void floatingPanelFrameChanged();
    // Posted by the sidebar's panel button, "Toggle Floating Panel" and the
    // tray icon; connected once, to the panel toggle.
    void toggleFloatingPanel();
    // "Settings…" or the sidebar's settings button: the settings window
    // should come to the front.
    void settingsRequested();
    // Once per appearance of a main window, after the wiring.
    void mainWindowAppeared();
    // Just before the event loop is told to quit.
    void quitRequested();
    void startupFinishedChanged();

private:
    void buildServices(Parts &parts);
    void recordSentTone(const ToneReference &reference);
    void toggleFloatingPanelReceived();
    void checkPrimaryWindows();
    // The session restored from the keyring, else the automatic sign-in; it
    // stops after any step once the application is gone.
    static QCoro::Task<void> startupTask(QPointer<ZozavApp> self, AuthClient &auth);
    void finishStartup();

    bool m_didConfigureBLE = false;
    bool m_startupStarted = false;
    bool m_startupFinished = false;
    bool m_showAbout = false;
    QRect m_floatingPanelFrame;
    bool m_primaryCheckQueued = false;
    std::function<void()> m_panelToggle;
    QList<QPointer<QWindow>> m_primaryWindows;

    // Declared in the order of building; destroyed the other way round, the
    // engine (and every view) first (the destructor says so explicitly, and
    // drains the tasks left before the clock and settings go).
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<ObservableSettings> m_settings;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<APILogStore> m_apiLog;
    std::unique_ptr<ToneShareClient> m_api;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<ToneShareListings> m_listings;
    std::unique_ptr<ZozavSavedAmpStore> m_savedAmps;
    std::unique_ptr<BLELogStore> m_bleLog;
    std::unique_ptr<ZozavBLEManager> m_ble;
    std::unique_ptr<RecentTones> m_recentTones;
    std::unique_ptr<ImageMemoryDiskCache> m_artwork;
    std::unique_ptr<TonePageImageWarmup> m_imageWarmup;
    std::unique_ptr<TonePageLoadCoordinator> m_pageLoader;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<UserToneStore> m_userTones;
    std::unique_ptr<TonesStore> m_tonesStore;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<Beeper> m_beeper;
    std::unique_ptr<SystemColorScheme> m_colorScheme;
    std::unique_ptr<ViewEnvironment> m_environment;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Holds windows of the engine: goes first.
    std::unique_ptr<DesktopIntegration> m_desktop;
};
