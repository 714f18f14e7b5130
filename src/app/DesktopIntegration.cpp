// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopIntegration.h"

#include "AppLogging.h"
#include "FloatingPanelController.h"
#include "MenuBarManager.h"
#include "ObservableSettings.h"
#include "SystemTray.h"
#include "ViewEnvironment.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>

#include <algorithm>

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
    connect(
        m_menuBar.get(), &MenuBarManager::showMainWindowRequested, this, &DesktopIntegration::showMainWindow);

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
    // A panel going away tells nobody where it stood.
    if (QQuickWindow *panel = m_panel->panel())
        panel->disconnect(this);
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
    if (m_panel->panel() || !m_panel->buildPanel(m_app.engine(), m_app.environment()))
        return;
    // The application tells the main window where the panel stands.
    QQuickWindow *panel = m_panel->panel();
    const auto tell
        = [this, panel] { m_app.setFloatingPanelFrame(panel->isVisible() ? panel->geometry() : QRect()); };
    for (const auto changed :
        { &QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged })
        connect(panel, changed, this, tell);
    connect(panel, &QWindow::visibleChanged, this, tell);
    tell();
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
    if (!m_settingsWindow->isVisible()) {
        QQuickWindow *main = mainWindow();
        const bool mainShown = main && main->isVisible();
        QScreen *screen = mainShown && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            m_settingsWindow->setScreen(screen);
            const QRect over = mainShown ? main->frameGeometry() : screen->availableGeometry();
            m_settingsWindow->setPosition(
                settingsPlacement(over, m_settingsWindow->size(), screen->availableGeometry()));
        }
    }
    m_settingsWindow->show();
    m_settingsWindow->requestActivate();
}

QPoint DesktopIntegration::settingsPlacement(const QRect &over, const QSize &size, const QRect &available)
{
    // Centred over the main window, then moved inside the screen's free area
    // (with room for a title bar above it), so none of it is off the screen.
    constexpr int titleBar = 32;
    const int x = over.x() + (over.width() - size.width()) / 2;
    const int y = over.y() + (over.height() - size.height()) / 2;
    const int right = available.x() + available.width() - size.width();
    const int bottom = available.y() + available.height() - size.height();
    return { std::max(available.x(), std::min(x, right)),
        std::max(available.y() + titleBar, std::min(y, bottom)) };
}

QQuickWindow *DesktopIntegration::mainWindow() const
{
    const QList<QObject *> roots = m_app.engine().rootObjects();
    for (QObject *root : roots) {
        if (auto *window = qobject_cast<QQuickWindow *>(root))
            return window;
    }
    return nullptr;
}

void DesktopIntegration::showMainWindow()
{
    QQuickWindow *window = mainWindow();
    if (!window) {
        m_app.showMainWindow();
        return;
    }
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->showNormal();
    else
        window->show();
    // Activated, the window comes to the front on the desktops we know; an
    // X11 window manager may activate it without raising it, so it is
    // raised there too (elsewhere activation raises, or nothing stacks).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        window->raise();
    window->requestActivate();
}

void DesktopIntegration::bringMainWindowForward(const QString &activationToken)
{
    // Qt's Wayland plugin hands the variable's token to the compositor with
    // the activation request and clears it; where nothing takes it, it must
    // not stay behind for the programs this one starts (the token is spent).
    if (!activationToken.isEmpty())
        qputenv(activationTokenVariable, activationToken.toUtf8());
    showMainWindow();
    qunsetenv(activationTokenVariable);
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
