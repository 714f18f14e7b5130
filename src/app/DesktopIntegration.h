// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class FloatingPanelController;
class MenuBarManager;
class SystemTray;
class ZozavApp;

// The application's place on the desktop beside its main window: the tray
// icon, the floating panel and the settings window.  The application object
// makes one once its services and engine exist, and it lives as long as they
// do.
//
// Its handlers are connected once, here, not per main window: a main window
// closed while the settings window stays open leaves the tray toggling the
// panel and following the amp, and a second main window does not toggle the
// panel twice.  Each handler checks that the panel or the tray icon exists,
// so a change before the first main window appears changes nothing.
class DesktopIntegration : public QObject
{
    Q_OBJECT

public:
    // `tray` null: the desktop's own tray.
    DesktopIntegration(ZozavApp &app, std::unique_ptr<SystemTray> tray, QObject *parent = nullptr);
    ~DesktopIntegration() override;

    FloatingPanelController &panelController() const { return *m_panel; }
    MenuBarManager &menuBarManager() const { return *m_menuBar; }
    // The settings window, once opened.
    QQuickWindow *settingsWindow() const { return m_settingsWindow; }

    // Each appearance of a main window: the tray icon (made once, shown by
    // "hideDockIcon"), the hidden panel (built once), and the one-time hint
    // while the icon is shown.
    void windowDidAppear();
    // Builds the hidden floating panel once.
    void configureFloatingPanel();
    // Opens the settings window (made once) or brings it to the front, over
    // the main window on that window's screen.
    void openSettingsWindow();
    // Shows the main window again (closed, hidden or minimised) and brings
    // it to the front; loads one when there is none.
    void showMainWindow();
    // A further start of Ampwright handed over to this one: the main window
    // comes to the front, with that start's activation token (Wayland lets
    // a window come forward only with one; empty when it had none).
    void bringMainWindowForward(const QString &activationToken);

    // The change handlers.
    void hideMenuBarIconChanged(bool hide);
    void connectionChanged(bool connected);
    void panelLayoutChanged();

    // Where a settings window of `size` goes over the main window's frame
    // `over` on a screen whose free area is `available`.
    static QPoint settingsPlacement(const QRect &over, const QSize &size, const QRect &available);

    static constexpr auto settingsWindowUrl = "qrc:/Ampwright/App/SettingsWindow.qml";
    // Where a desktop hands a starting program its activation token.
    static constexpr auto activationTokenVariable = "XDG_ACTIVATION_TOKEN";

private:
    void readConnection();
    QQuickWindow *mainWindow() const;

    ZozavApp &m_app;
    std::unique_ptr<SystemTray> m_tray;
    std::unique_ptr<MenuBarManager> m_menuBar;
    std::unique_ptr<FloatingPanelController> m_panel;
    QPointer<QQuickWindow> m_settingsWindow;
    bool m_connected = false;
};
