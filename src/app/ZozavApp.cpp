#include "ZozavApp.h"

#include "BLELogStore.h"
#include "ControlsStyle.h"
#include "LibraryQmlTypes.h"
#include "ObservableSettings.h"
#include "QtBluetoothCentral.h"
#include "RecentTones.h"
#include "SystemClock.h"
#include "SystemColorScheme.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QUrl>

// The views' QML modules, linked in statically with the application.
Q_IMPORT_QML_PLUGIN(Ampwright_AmpViewsPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

Q_LOGGING_CATEGORY(lcApp, "ampwright.app")

ZozavApp::Parts ZozavApp::Parts::standard()
{
    Parts parts;
    parts.clock = std::make_unique<SystemClock>();
    parts.central = std::make_unique<QtBluetoothCentral>(*parts.clock);
    return parts;
}

ZozavApp::ZozavApp(Parts parts, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(parts.clock))
    , m_settings(std::make_unique<ObservableSettings>())
    , m_userTones(std::make_unique<UserToneStore>(UserToneStore::defaultDatabasePath()))
    , m_recentTones(std::make_unique<RecentTones>())
    , m_savedAmps(std::make_unique<ZozavSavedAmpStore>())
    , m_bleLog(std::make_unique<BLELogStore>(*m_clock))
    , m_ble(
          std::make_unique<ZozavBLEManager>(std::move(parts.central), *m_clock, *m_savedAmps, m_bleLog.get()))
    , m_colorScheme(std::make_unique<SystemColorScheme>())
    , m_environment(
          std::make_unique<ViewEnvironment>(*m_ble, *m_clock, *m_settings, m_colorScheme->colorScheme()))
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
    registerLibraryQmlTypes();
    useControlsStyle();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_environment->install(*m_engine);
    // A store that does not open stays empty and refuses writes; the board
    // logs each refused save.
    QString storeError;
    if (!m_userTones->open(&storeError))
        qCWarning(lcApp).noquote() << "saved tones unavailable:" << storeError;
    m_environment->setUserToneStore(m_userTones.get());
    m_environment->setRecentTones(m_recentTones.get());
    m_ble->setOnToneSent(
        [recents = m_recentTones.get()](const ToneReference &sent) { recents->record(sent); });
    connect(m_colorScheme.get(), &SystemColorScheme::colorSchemeChanged, this,
        [this] { m_environment->theme().setColorScheme(m_colorScheme->colorScheme()); });
}

ZozavApp::~ZozavApp() = default;

void ZozavApp::setUpIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ampwright"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ampwright.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Ampwright"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPWRIGHT_VERSION));
}

QQmlApplicationEngine &ZozavApp::engine()
{
    return *m_engine;
}

bool ZozavApp::showMainWindow()
{
    m_engine->setInitialProperties(
        { { QStringLiteral("environment"), QVariant::fromValue(m_environment.get()) } });
    m_engine->load(QUrl(QString::fromLatin1(mainWindowUrl)));
    if (m_engine->rootObjects().isEmpty()) {
        qCCritical(lcApp) << "the main window could not be loaded";
        return false;
    }
    return true;
}
