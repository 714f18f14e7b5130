// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavApp.h"

#include "APILogStore.h"
#include "AppLogging.h"
#include "AppSettings.h"
#include "ArtworkAddressRule.h"
#include "AuthClient.h"
#include "AutostartLoginItem.h"
#include "BLELogStore.h"
#include "Beeper.h"
#include "ControlsStyle.h"
#include "CredentialStore.h"
#include "DesktopIntegration.h"
#include "DesktopUrlOpener.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "KeychainCredentialStore.h"
#include "LibraryQmlTypes.h"
#include "ObservableSettings.h"
#include "PostedWorkDrain.h"
#include "ProcessEnvironment.h"
#include "QtBluetoothCentral.h"
#include "RecentTones.h"
#include "SystemClock.h"
#include "SystemColorScheme.h"
#include "SystemTray.h"
#include "TerminationSignals.h"
#include "ToneArtworkFrames.h"
#include "ToneImageFiles.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWindow>

#include <algorithm>

// The views' QML modules, linked in statically with the application.
Q_IMPORT_QML_PLUGIN(Ampwright_AmpViewsPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

namespace {

// Tone pictures are decoded for the sharpest screen there is at start-up (a
// screen added later shows them a little soft).
qreal largestDevicePixelRatio()
{
    qreal ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio;
}

} // namespace

ZozavApp::ZozavApp(Parts parts, QObject *parent)
    : QObject(parent)
    , m_clock(parts.clock ? std::move(parts.clock) : std::make_unique<SystemClock>())
    , m_store(std::make_unique<QSettings>())
    , m_settings(std::make_unique<ObservableSettings>(*m_store))
{
    // The floating panel's toggle is the one receiver of the signal; it does
    // nothing until the panel exists.
    connect(this, &ZozavApp::toggleFloatingPanel, this, &ZozavApp::toggleFloatingPanelReceived);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        gui->setQuitOnLastWindowClosed(false);
        QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(iconUrl)));
    }
    buildServices(parts);

    m_signals = std::make_unique<TerminationSignals>();
    connect(m_signals.get(), &TerminationSignals::received, this, &ZozavApp::quit);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    registerLibraryQmlTypes();
    useControlsStyle();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_environment->install(*m_engine);
    connect(m_colorScheme.get(), &SystemColorScheme::colorSchemeChanged, this,
        [this] { m_environment->theme().setColorScheme(m_colorScheme->colorScheme()); });
    m_desktop = std::make_unique<DesktopIntegration>(*this, std::move(parts.tray));
}

ZozavApp::~ZozavApp()
{
    // The windows and views first, then the services the other way round
    // from building them.  The web client and the picture caches give up the
    // replies they still wait on as they go; the tasks waiting on those
    // resume through the drain below, once every service is gone (each finds
    // its own object gone and ends), while the clock and the settings that
    // a task's frame may still hold are there.
    m_desktop.reset();
    m_engine.reset();
    m_signals.reset();
    m_environment.reset();
    m_colorScheme.reset();
    m_beeper.reset();
    m_urlOpener.reset();
    m_loginItem.reset();
    m_tonesStore.reset();
    m_userTones.reset();
    m_imageCache.reset();
    m_pageLoader.reset();
    m_imageWarmup.reset();
    m_artwork.reset();
    m_recentTones.reset();
    m_ble.reset();
    m_bleLog.reset();
    m_savedAmps.reset();
    m_listings.reset();
    m_auth.reset();
    m_api.reset();
    m_apiLog.reset();
    m_network.reset();
    m_credentials.reset();
    if (!PostedWorkDrain::drain())
        qCWarning(lcApp) << "tasks were still resuming when the application went";
}

void ZozavApp::buildServices(Parts &parts)
{
    const QHash<QString, QString> environment = parts.environment.value_or(processEnvironment());

    // The sign-in: the keyring, the one network access manager, the
    // web-request log, the web client and the sign-in client (which starts
    // restoring and preloads the keyring).
    KeychainCredentialStore *keychain = nullptr;
    if (parts.credentials) {
        m_credentials = std::move(parts.credentials);
    } else {
        auto store = std::make_unique<KeychainCredentialStore>(
            QLatin1String(KeychainCredentialStore::applicationService));
        keychain = store.get();
        m_credentials = std::move(store);
    }
    m_network = std::make_unique<QNetworkAccessManager>();
    m_apiLog = APILogStore::fromSettings(*m_clock, *m_store);
    const ToneShareEndpoints endpoints = ToneShareConfig::endpoints(environment);
    m_api = std::make_unique<ToneShareClient>(*m_network, *m_clock, endpoints, m_apiLog.get());
    const OAuthConfig oauth = ToneShareConfig::oauthConfig(environment);
    m_auth = keychain ? std::make_unique<AuthClient>(*m_api, *keychain, oauth, *m_clock, *m_store)
                      : std::make_unique<AuthClient>(*m_api, *m_credentials, oauth, *m_clock, *m_store);
    if (parts.environment)
        m_auth->setEnvironment(*parts.environment);
    m_listings = std::make_unique<ToneShareListings>(*m_auth, *m_api);

    // The amp: the remembered amp, the Bluetooth log and the manager (which
    // releases the amp when the event loop ends).
    m_savedAmps
        = std::make_unique<ZozavSavedAmpStore>(*m_store, QLatin1String(AppSettings::savedPeripheralUuidKey),
            QLatin1String(AppSettings::savedPeripheralNameKey));
    m_bleLog = std::make_unique<BLELogStore>(*m_clock, *m_store);
    std::unique_ptr<ZozavCentralManaging> central
        = parts.central ? std::move(parts.central) : std::make_unique<QtBluetoothCentral>(*m_clock);
    m_ble = std::make_unique<ZozavBLEManager>(
        std::move(central), *m_clock, *m_savedAmps, *m_store, m_bleLog.get());
    m_recentTones = std::make_unique<RecentTones>();

    // What the windows share: the page loader with its artwork warm-up, the
    // browser's picture cache (both on one cache of decoded pictures, so a
    // picture is held once) and the saved tones.
    m_artwork = std::make_unique<ImageMemoryDiskCache>(*m_network, *m_clock,
        ArtworkAddressRule::forService(endpoints.contentAPI), ToneImageFiles::defaultFolder(),
        ToneArtworkFrames::decodeSize(largestDevicePixelRatio()));
    m_imageWarmup = std::make_unique<TonePageImageWarmup>(*m_artwork);
    m_pageLoader = std::make_unique<TonePageLoadCoordinator>(*m_imageWarmup);
    m_imageCache = std::make_unique<ImageCache>(*m_artwork);
    // The saved tones open once the main window shows (windowDidAppear).
    // A file that cannot be opened is left as it is; My Tones says why and
    // saves are refused with the same reason.
    m_userTones = std::make_unique<UserToneStore>();
    connect(m_userTones.get(), &UserToneStore::stateChanged, this, [this] {
        if (m_userTones->state() == UserToneStore::State::Unavailable)
            qCCritical(lcApp).noquote()
                << "the saved tones could not be opened:" << UserToneStoreError::text(m_userTones->problem());
    });
    m_tonesStore = std::make_unique<TonesStore>(*m_clock, *m_pageLoader, *m_listings);

    // The desktop beside the windows: starting at login, opening addresses,
    // the beep and the appearance.
    m_loginItem = parts.loginItem ? std::move(parts.loginItem)
                                  : std::make_unique<AutostartLoginItem>(QLatin1String(applicationId));
    m_urlOpener = parts.urlOpener ? std::move(parts.urlOpener) : std::make_unique<DesktopUrlOpener>();
    m_beeper = std::make_unique<Beeper>();
    m_colorScheme = parts.colorScheme ? std::move(parts.colorScheme) : std::make_unique<SystemColorScheme>();
    m_environment = std::make_unique<ViewEnvironment>(
        ViewServices { *m_ble, *m_clock, *m_settings, *m_auth, *m_recentTones, *m_userTones, *m_tonesStore,
            *m_pageLoader, *m_imageWarmup, *m_imageCache, *m_loginItem, *m_urlOpener, *m_beeper },
        m_colorScheme->colorScheme());
}

void ZozavApp::setUpIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ampwright"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ampwright.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Ampwright"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPWRIGHT_VERSION));
    QGuiApplication::setDesktopFileName(QLatin1String(applicationId));
}

QQmlApplicationEngine &ZozavApp::engine()
{
    return *m_engine;
}

bool ZozavApp::showMainWindow()
{
    m_engine->setInitialProperties({ { QStringLiteral("app"), QVariant::fromValue(this) },
        { QStringLiteral("environment"), QVariant::fromValue(m_environment.get()) } });
    m_engine->load(QUrl(QString::fromLatin1(mainWindowUrl)));
    if (m_engine->rootObjects().isEmpty()) {
        qCCritical(lcApp) << "the main window could not be loaded";
        return false;
    }
    if (auto *window = qobject_cast<QWindow *>(m_engine->rootObjects().constLast()))
        watchPrimaryWindow(window);
    return true;
}

void ZozavApp::windowDidAppear()
{
    if (!m_didConfigureBLE) {
        m_didConfigureBLE = true;
        m_ble->setOnToneSent([this](const ToneReference &reference) { recordSentTone(reference); });
        m_ble->setDebugLogger(nullptr);
    }
    if (!m_startupStarted) {
        m_startupStarted = true;
        startupTask(this, *m_auth);
    }
    // On the clock, after this turn: the window never waits for the file.
    m_userTones->openInBackground(*m_clock);
    emit mainWindowAppeared();
}

QCoro::Task<void> ZozavApp::startupTask(QPointer<ZozavApp> self, AuthClient &auth)
{
    QPointer<AuthClient> client(&auth);
    QCoro::Task<bool> restoring = auth.restore();
    const bool restored = co_await std::move(restoring);
    if (!self || !client)
        co_return;
    if (!restored) {
        QCoro::Task<bool> signingIn = client->autoLoginIfConfigured();
        co_await std::move(signingIn);
        if (!self)
            co_return;
    }
    self->finishStartup();
}

void ZozavApp::finishStartup()
{
    if (m_startupFinished)
        return;
    m_startupFinished = true;
    emit startupFinishedChanged();
}

void ZozavApp::recordSentTone(const ToneReference &reference)
{
    m_recentTones->record(reference);
}

void ZozavApp::setFloatingPanelFrame(const QRect &frame)
{
    if (frame == m_floatingPanelFrame)
        return;
    m_floatingPanelFrame = frame;
    emit floatingPanelFrameChanged();
}

void ZozavApp::setShowAbout(bool show)
{
    if (m_showAbout == show)
        return;
    m_showAbout = show;
    emit showAboutChanged();
}

void ZozavApp::openSettings()
{
    emit settingsRequested();
}

void ZozavApp::toggleFloatingPanelCommand()
{
    emit toggleFloatingPanel();
}

void ZozavApp::toggleFloatingPanelReceived()
{
    if (m_panelToggle)
        m_panelToggle();
}

void ZozavApp::quit()
{
    emit quitRequested();
    QCoreApplication::quit();
}

void ZozavApp::watchPrimaryWindow(QWindow *window)
{
    if (!window || m_primaryWindows.contains(window))
        return;
    m_primaryWindows.append(window);
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        // Checked on the next turn, so a window hidden while another is being
        // shown (the settings window replacing the main one) quits nothing.
        if (visible || m_primaryCheckQueued)
            return;
        m_primaryCheckQueued = true;
        QMetaObject::invokeMethod(this, &ZozavApp::checkPrimaryWindows, Qt::QueuedConnection);
    });
}

void ZozavApp::checkPrimaryWindows()
{
    m_primaryCheckQueued = false;
    for (const QPointer<QWindow> &window : std::as_const(m_primaryWindows)) {
        if (window && window->isVisible())
            return;
    }
    qCInfo(lcApp) << "no main or settings window is left: quitting";
    quit();
}
