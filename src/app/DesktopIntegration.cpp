#include "DesktopIntegration.h"

#include "AppLogging.h"
#include "FloatingPanelController.h"
#include "MenuBarManager.h"
#include "ObservableSettings.h"
#include "SystemTray.h"
#include "ViewEnvironment.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrl>

DesktopIntegration::DesktopIntegration(ZozavApp &app, std::unique_ptr<SystemTray> tray, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_tray(tray ? std::move(tray) : std::make_unique<QtSystemTray>())
    , m_menuBar(std::make_unique<MenuBarManager>(*m_tray, app.clock(), app.settings().store()))
    , m_panel(std::make_unique<FloatingPanelController>(app.settings().store()))
{

    // The three entrances of the panel end in the application's one toggle.
    app.setPanelToggle([this] { m_panel->toggle(); });
    connect(m_menuBar.get(), &MenuBarManager::toggleRequested, &app, &ZozavApp::toggleFloatingPanel);

    connect(&app, &ZozavApp::mainWindowAppeared, this, &DesktopIntegration::windowDidAppear);
    connect(&app, &ZozavApp::settingsRequested, this, &DesktopIntegration::openSettingsWindow);
    ObservableSettings &settings = app.settings();
    connect(&settings, &ObservableSettings::hideDockIconChanged, this,
        [this] { hideMenuBarIconChanged(m_app.settings().hideDockIcon()); });
    connect(&settings, &ObservableSettings::floatingPanelOrientationChanged, this,
        &DesktopIntegration::panelLayoutChanged);
    connect(&settings, &ObservableSettings::floatingPanelScaleChanged, this,
        &DesktopIntegration::panelLayoutChanged);
    m_connected = app.ble().state().connection.isConnected();
    connect(&app.ble(), &ZozavBLEManager::stateChanged, this, &DesktopIntegration::readConnection);
}

DesktopIntegration::~DesktopIntegration()
{
    delete m_settingsWindow.data();
}

void DesktopIntegration::windowDidAppear()
{
    const bool hide = m_app.settings().hideDockIcon();
    m_menuBar->setConnected(m_connected);
    m_menuBar->setUp();
    m_menuBar->setVisible(!hide);
    configureFloatingPanel();
    if (!hide)
        m_menuBar->showOnboardingIfNeeded();
}

void DesktopIntegration::configureFloatingPanel()
{
    if (m_panel->panel())
        return;
    m_panel->buildPanel(m_app.engine(), m_app.environment());
}

void DesktopIntegration::openSettingsWindow()
{
    if (!m_settingsWindow) {
        QQmlComponent component(&m_app.engine(), QUrl(QString::fromLatin1(settingsWindowUrl)));
        QObject *created = component.createWithInitialProperties(
            { { QStringLiteral("environment"), QVariant::fromValue(&m_app.environment()) } });
        m_settingsWindow = qobject_cast<QQuickWindow *>(created);
        if (!m_settingsWindow) {
            qCWarning(lcApp).noquote() << "the settings window could not be made:" << component.errorString();
            delete created;
            return;
        }
        m_app.watchPrimaryWindow(m_settingsWindow);
    }
    m_settingsWindow->show();
    m_settingsWindow->requestActivate();
}

void DesktopIntegration::hideMenuBarIconChanged(bool hide)
{
    m_menuBar->setUp();
    m_menuBar->setVisible(!hide);
    if (!hide)
        m_menuBar->showOnboardingIfNeeded();
}

void DesktopIntegration::connectionChanged(bool connected)
{
    m_menuBar->setConnected(connected);
}

void DesktopIntegration::panelLayoutChanged()
{
    m_panel->positionPanel();
}

void DesktopIntegration::readConnection()
{
    const bool connected = m_app.ble().state().connection.isConnected();
    if (connected == m_connected)
        return;
    m_connected = connected;
    connectionChanged(connected);
}
