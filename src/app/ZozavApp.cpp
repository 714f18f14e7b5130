#include "ZozavApp.h"

#include "APILogStore.h"
#include "AppSettings.h"
#include "ArtworkAddressRule.h"
#include "AuthClient.h"
#include "BLELogStore.h"
#include "ControlsStyle.h"
#include "CredentialStore.h"
#include "DesktopIntegration.h"
#include "ImageCache.h"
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
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QUrl>
#include <QWindow>

// The views' QML modules, linked in statically with the application.
Q_IMPORT_QML_PLUGIN(Ampwright_AmpViewsPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

Q_LOGGING_CATEGORY(lcApp, "ampwright.app")

ZozavApp::ZozavApp(Parts parts, QObject *parent)
    : QObject(parent)
    , m_isRunningTests(isRunningTests(parts.environment.value_or(processEnvironment())))
    , m_clock(parts.clock ? std::move(parts.clock) : std::make_unique<SystemClock>())
    , m_settings(std::make_unique<ObservableSettings>())
{
    // The floating panel's toggle is the one receiver of the signal; it does
    // nothing until the panel exists.
    connect(this, &ZozavApp::toggleFloatingPanel, this, &ZozavApp::toggleFloatingPanelReceived);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        gui->setQuitOnLastWindowClosed(false);
        QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(iconUrl)));
    }
    if (!m_isRunningTests)
        buildServices(parts);
    else
        // Given parts are kept, unused, for the application's life: whoever
        // gave them may still look at them.
        m_credentials = std::move(parts.credentials);

    m_signals = std::make_unique<TerminationSignals>();
    connect(m_signals.get(), &TerminationSignals::received, this, &ZozavApp::quit);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    registerLibraryQmlTypes();
    useControlsStyle();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    if (m_environment) {
        m_environment->install(*m_engine);
        connect(m_colorScheme.get(), &SystemColorScheme::colorSchemeChanged, this,
            [this] { m_environment->theme().setColorScheme(m_colorScheme->colorScheme()); });
        m_desktop = std::make_unique<DesktopIntegration>(*this, std::move(parts.tray));
    }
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
    m_userTones.reset();
    m_imageCache.reset();
    m_pageLoader.reset();
    m_imageWarmup.reset();
    m_recentTones.reset();
    m_ble.reset();
    m_bleLog.reset();
    m_savedAmps.reset();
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
    m_apiLog = APILogStore::fromSettings(*m_clock);
    const ToneShareEndpoints endpoints = ToneShareConfig::endpoints(environment);
    m_api = std::make_unique<ToneShareClient>(*m_network, *m_clock, endpoints, m_apiLog.get());
    const OAuthConfig oauth = ToneShareConfig::oauthConfig(environment);
    m_auth = keychain ? std::make_unique<AuthClient>(*m_api, *keychain, oauth, *m_clock)
                      : std::make_unique<AuthClient>(*m_api, *m_credentials, oauth, *m_clock);
    if (parts.environment)
        m_auth->setEnvironment(*parts.environment);

    // The amp: the remembered amp, the Bluetooth log and the manager (which
    // releases the amp when the event loop ends).
    m_savedAmps = std::make_unique<ZozavSavedAmpStore>(QLatin1String(AppSettings::savedPeripheralUuidKey),
        QLatin1String(AppSettings::savedPeripheralNameKey));
    m_bleLog = std::make_unique<BLELogStore>(*m_clock);
    std::unique_ptr<ZozavCentralManaging> central
        = parts.central ? std::move(parts.central) : std::make_unique<QtBluetoothCentral>(*m_clock);
    m_ble = std::make_unique<ZozavBLEManager>(std::move(central), *m_clock, *m_savedAmps, m_bleLog.get());
    m_recentTones = std::make_unique<RecentTones>();

    // What the windows share: the page loader with its artwork warm-up, the
    // browser's picture cache and the saved tones.
    const ArtworkAddressRule artwork = ArtworkAddressRule::forService(endpoints.contentAPI);
    m_imageWarmup = std::make_unique<TonePageImageWarmup>(*m_network, *m_clock, artwork);
    m_pageLoader = std::make_unique<TonePageLoadCoordinator>(*m_imageWarmup);
    m_imageCache = std::make_unique<ImageCache>(*m_network, *m_clock, artwork);
    m_userTones = std::make_unique<UserToneStore>();
    QString openError;
    if (!m_userTones->open(&openError)) {
        // The store stays closed: My Tones is empty and saves are refused,
        // and the file is left as it is for a later version to read.
        qCCritical(lcApp).noquote() << "the saved tones could not be opened:" << openError;
    }

    m_colorScheme = parts.colorScheme ? std::move(parts.colorScheme) : std::make_unique<SystemColorScheme>();
    m_environment
        = std::make_unique<ViewEnvironment>(*m_ble, *m_clock, *m_settings, m_colorScheme->colorScheme());
    m_environment->setAuthClient(m_auth.get());
    m_environment->setRecentTones(m_recentTones.get());
    m_environment->setUserToneStore(m_userTones.get());
    m_environment->setImageWarmup(m_imageWarmup.get());
    m_environment->setPageLoadCoordinator(m_pageLoader.get());
    m_environment->setImageCache(m_imageCache.get());
}

void ZozavApp::setUpIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ampwright"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ampwright.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Ampwright"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPWRIGHT_VERSION));
    QGuiApplication::setDesktopFileName(QLatin1String(applicationId));
}

bool ZozavApp::isRunningTests(const QHash<QString, QString> &environment)
{
    return environment.contains(QLatin1String(testHostVariable));
}

QQmlApplicationEngine &ZozavApp::engine()
{
    return *m_engine;
}

bool ZozavApp::showMainWindow()
{
    QVariantMap initial { { QStringLiteral("app"), QVariant::fromValue(this) } };
    if (m_environment)
        initial.insert(QStringLiteral("environment"), QVariant::fromValue(m_environment.get()));
    m_engine->setInitialProperties(initial);
    m_engine->load(QUrl(QString::fromLatin1(m_isRunningTests ? testHostWindowUrl : mainWindowUrl)));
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
    if (!m_didConfigureBLE && m_ble && m_recentTones) {
        m_didConfigureBLE = true;
        m_ble->setOnToneSent([this](const ToneReference &reference) { recordSentTone(reference); });
        m_ble->setDebugLogger(nullptr);
    }
    emit mainWindowAppeared();
}

void ZozavApp::recordSentTone(const ToneReference &reference)
{
    if (m_recentTones)
        m_recentTones->record(reference);
}

void ZozavApp::setShowAbout(bool show)
{
    if (m_showAbout == show || (show && m_isRunningTests))
        return;
    m_showAbout = show;
    emit showAboutChanged();
}

void ZozavApp::openSettings()
{
    if (!m_isRunningTests)
        emit settingsRequested();
}

void ZozavApp::toggleFloatingPanelCommand()
{
    if (!m_isRunningTests)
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
