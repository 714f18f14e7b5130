// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// The main window: the menu bar with the application's commands (reached
// from the keyboard with F10, Alt, or Alt and a title's underlined letter),
// the root view over the theme's background, and the About sheet.
ApplicationWindow {
    id: window

    required property ZozavApp app
    required property ViewEnvironment environment

    width: 1100
    height: 760
    minimumWidth: 1120
    minimumHeight: 760
    visible: true
    title: qsTr("Ampwright")

    Component.onCompleted: app.windowDidAppear()

    // The theme's palette for what lies outside the root view: the menu bar
    // and every popup (menus, drop-down lists, tool tips), which the window's
    // overlay holds.
    ThemePalette {
        theme: Theme
        target: window
    }

    menuBar: MenuBar {
        id: bar
        delegate: MenuBarItem {
            id: barTitle
            Component.onCompleted: menu.titleItem = barTitle
        }
        CommandMenu {
            title: qsTr("&Ampwright")
            CommandMenuItem {
                objectName: "aboutCommand"
                text: qsTr("About Ampwright")
                shortcut: window.app.aboutShortcut
                onTriggered: window.app.showAboutSheet()
            }
            MenuSeparator {}
            CommandMenuItem {
                objectName: "settingsCommand"
                text: qsTr("Settings…")
                shortcut: window.app.settingsShortcut
                onTriggered: window.app.openSettings()
            }
            MenuSeparator {}
            CommandMenuItem {
                objectName: "quitCommand"
                text: qsTr("Quit Ampwright")
                shortcut: window.app.quitShortcut
                onTriggered: window.app.quit()
            }
        }
        CommandMenu {
            title: qsTr("&View")
            CommandMenuItem {
                objectName: "toggleFloatingPanelCommand"
                text: qsTr("Toggle Floating Panel")
                shortcut: window.app.toggleFloatingPanelShortcut
                onTriggered: window.app.toggleFloatingPanelCommand()
            }
        }
    }
    MenuBarKeyboard {
        menuBar: bar
    }

    // The shortcuts work from every window of the application.
    Shortcut {
        sequence: window.app.aboutShortcut
        context: Qt.ApplicationShortcut
        onActivated: window.app.showAboutSheet()
    }
    Shortcut {
        sequence: window.app.settingsShortcut
        context: Qt.ApplicationShortcut
        onActivated: window.app.openSettings()
    }
    Shortcut {
        sequence: window.app.quitShortcut
        context: Qt.ApplicationShortcut
        onActivated: window.app.quit()
    }
    Shortcut {
        sequence: window.app.toggleFloatingPanelShortcut
        context: Qt.ApplicationShortcut
        onActivated: window.app.toggleFloatingPanelCommand()
    }

    RootView {
        anchors.fill: parent
        environment: window.environment
        app: window.app
    }

    Popup {
        id: aboutSheet
        objectName: "aboutSheet"
        modal: true
        focus: true
        anchors.centerIn: Overlay.overlay
        padding: 0
        width: 320
        height: about.item ? about.item.implicitHeight : 0
        // A sheet with rounded corners in the theme's window colour, as the
        // other sheets and the confirmations are.
        background: SheetFrame {
            objectName: "aboutSheetFrame"
            radius: 12
        }
        visible: window.app.showAbout
        onClosed: window.app.showAbout = false
        Loader {
            id: about
            anchors.fill: parent
            focus: true
            active: aboutSheet.visible
            sourceComponent: AboutView {
                environment: window.environment
                onDismissRequested: aboutSheet.close()
            }
        }
    }
}
