#include "ZozavApp.h"

#include "LibraryQmlTypes.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QUrl>

Q_LOGGING_CATEGORY(lcApp, "ampwright.app")

ZozavApp::ZozavApp(QObject *parent)
    : QObject(parent)
    , m_clock(std::make_unique<SystemClock>())
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
    registerLibraryQmlTypes();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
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
    m_engine->load(QUrl(QString::fromLatin1(mainWindowUrl)));
    if (m_engine->rootObjects().isEmpty()) {
        qCCritical(lcApp) << "the main window could not be loaded";
        return false;
    }
    return true;
}
