// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser
import Ampwright.App

// The main window's content: the sidebar (the two tabs, the account menu,
// the floating-panel and settings buttons) beside the selected tab, the
// now-playing bar over the tone browser, and the sign-in and welcome sheets.
Item {
    id: root

    required property ViewEnvironment environment
    required property ZozavApp app
    readonly property alias viewModel: home

    // An item of the account menu.  Its text colours are bound to the theme
    // here: an item in an open menu does not take the later changes of the
    // window's palette, so an appearance switch while the menu is open would
    // leave its text in the old appearance's colour.
    component AccountMenuItem: MenuItem {
        id: accountMenuItem
        ThemePalette {
            theme: Theme
            target: accountMenuItem
        }
    }

    HomeModel {
        id: home
        environment: root.environment
        floatingPanelFrame: root.app.floatingPanelFrame
    }

    // The keyboard's focus, and its ring, stay in the window when what had
    // it goes (Scan, gone with its screen) and come back to what opened a
    // menu or a sheet when that closes.
    FocusKeeper {
        target: root
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // --- Sidebar ---
        Rectangle {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 212
            Layout.minimumWidth: 160
            Layout.maximumWidth: 220
            color: Theme.overlay(0.04, 0.03)

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ListView {
                    id: tabList
                    objectName: "tabList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: 10
                    interactive: false
                    model: [ { title: qsTr("Zozav"), symbol: "amplifier" }, { title: qsTr("Tones"), symbol: "guitars" } ]
                    currentIndex: home.selectedTab
                    // One stop of the Tab chain; Up and Down pick the tab.
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Sidebar")
                    Keys.onPressed: (event) => event.accepted = home.handleSidebarKey(event.key)
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "tabRow" + index
                        width: ListView.view.width - 16
                        x: 8
                        height: 32
                        highlighted: ListView.isCurrentItem
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.PageTab
                        Accessible.name: row.modelData.title
                        onClicked: home.selectRow(index)
                        FocusRing {
                            around: row
                            shown: row.highlighted && tabList.activeFocus
                            radius: 8
                        }
                        background: Rectangle {
                            radius: 6
                            color: row.highlighted ? Theme.faded(Theme.accent, 0.22)
                                : (row.hovered ? Theme.overlay(0.06, 0.05) : "transparent")
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            SymbolIcon {
                                symbol: row.modelData.symbol
                                size: 16
                                color: row.highlighted ? Theme.accent : Theme.secondary
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                color: Theme.primary
                                font.pixelSize: Theme.bodySize
                            }
                        }
                    }
                    // A click on empty space selects nothing.
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        onClicked: (mouse) => home.selectRow(tabList.indexAt(mouse.x, mouse.y))
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.overlay(0.1, 0.08)
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    spacing: 4

                    // The account menu.
                    ItemDelegate {
                        id: account
                        objectName: "accountButton"
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        leftPadding: 4
                        rightPadding: 4
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: home.accountLabel
                        onClicked: accountMenu.open()
                        FocusRing {
                            around: account
                            radius: 8
                        }
                        background: Rectangle {
                            radius: 6
                            color: account.hovered ? Theme.overlay(0.06, 0.05) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 6
                            Item {
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                SymbolIcon {
                                    anchors.centerIn: parent
                                    visible: !home.hasAvatar
                                    symbol: "person.crop.circle.fill"
                                    size: 22
                                    color: Theme.secondary
                                }
                                PictureItem {
                                    objectName: "avatar"
                                    anchors.fill: parent
                                    visible: home.hasAvatar
                                    image: home.avatar
                                    radius: 12
                                }
                            }
                            Label {
                                objectName: "accountLabel"
                                Layout.fillWidth: true
                                text: home.accountLabel
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.primary
                                font.pixelSize: Theme.calloutSize
                            }
                            SymbolIcon {
                                symbol: "ellipsis.circle"
                                size: 14
                                color: Theme.tertiary
                            }
                        }

                        Menu {
                            id: accountMenu
                            objectName: "accountMenu"
                            y: -height - 4
                            AccountMenuItem {
                                enabled: false
                                text: home.accountName
                            }
                            AccountMenuItem {
                                enabled: false
                                visible: home.isSignedIn
                                height: visible ? implicitHeight : 0
                                text: home.accountEmail
                            }
                            MenuSeparator {}
                            AccountMenuItem {
                                id: logOut
                                objectName: "logOutItem"
                                visible: home.isSignedIn
                                height: visible ? implicitHeight : 0
                                // A hidden row is no stop of the menu's key cursor.
                                enabled: home.isSignedIn
                                text: qsTr("Log Out")
                                onTriggered: home.logOut()
                                // Red, but in the highlight's own text colour
                                // while the highlight lies under it.
                                contentItem: Label {
                                    text: logOut.text
                                    color: logOut.highlighted || logOut.down ? logOut.palette.highlightedText
                                                                             : Theme.destructive
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                            AccountMenuItem {
                                objectName: "signInItem"
                                visible: !home.isSignedIn
                                height: visible ? implicitHeight : 0
                                enabled: home.canSignIn
                                text: qsTr("Sign In")
                                onTriggered: home.requestSignIn()
                            }
                        }
                    }
                    ToolButton {
                        id: panelButton
                        objectName: "floatingPanelButton"
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        FocusRing {
                            around: panelButton
                            radius: 8
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Toggle Floating Panel")
                        Accessible.name: qsTr("Toggle Floating Panel")
                        onClicked: root.app.toggleFloatingPanel()
                        contentItem: SymbolIcon {
                            symbol: "rectangle.on.rectangle"
                            size: 16
                            color: Theme.secondary
                        }
                        background: null
                    }
                    ToolButton {
                        id: settingsButton
                        objectName: "settingsButton"
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        Layout.rightMargin: 8
                        Accessible.name: qsTr("Settings")
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Settings")
                        FocusRing {
                            around: settingsButton
                            radius: 8
                        }
                        onClicked: root.app.openSettings()
                        contentItem: SymbolIcon {
                            symbol: "gearshape"
                            size: 16
                            color: Theme.secondary
                        }
                        background: null
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            width: 1
            color: Theme.overlay(0.1, 0.08)
        }

        // --- Detail column ---
        Item {
            id: detail
            objectName: "detail"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                anchors.fill: parent
                active: home.selectedTab === AppTab.Amp
                sourceComponent: ZozavConnectionView {
                    environment: root.environment
                }
            }
            Loader {
                id: tonesLoader
                anchors.fill: parent
                active: home.selectedTab === AppTab.Tones
                sourceComponent: TonesView {
                    environment: root.environment
                    bottomInset: home.tonesBottomInset
                    onSignInRequested: home.requestSignIn()
                }
            }
            // The browser's open drawer, which the now-playing bar keeps clear of.
            Binding {
                target: home
                property: "tonesDrawerInset"
                value: tonesLoader.item ? tonesLoader.item.viewModel.drawerInset : 0
            }
            // Where the column lies on the screen.  It moves with the window
            // (its place in the window stays put), so the window's position
            // and the column's size are what the binding follows.
            Binding {
                target: home
                property: "detailScreenFrame"
                value: {
                    const window = detail.Window.window
                    if (!window)
                        return Qt.rect(0, 0, 0, 0)
                    const inWindow = detail.mapToItem(null, 0, 0)
                    return Qt.rect(window.x + inWindow.x, window.y + inWindow.y, detail.width, detail.height)
                }
            }
            Loader {
                id: nowPlayingLoader
                objectName: "nowPlayingBar"
                active: home.showsNowPlayingBar
                // The bar floats in the area left of an open drawer, moving
                // with the drawer as it slides, and above the floating panel
                // where the panel stands over its rest.
                property real trailingInset: home.nowPlayingTrailingInset
                Behavior on trailingInset { TonesDrawerSpring {} }
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.horizontalCenterOffset: -trailingInset / 2
                anchors.bottom: parent.bottom
                anchors.bottomMargin: home.nowPlayingLift
                sourceComponent: NowPlayingBar {
                    environment: root.environment
                    containerSize: Qt.size(detail.width - nowPlayingLoader.trailingInset,
                                           detail.height - home.nowPlayingLift)
                    thumbnail: Component { ToneThumbnail { environment: root.environment } }
                    onTapped: home.nowPlayingTapped()
                }
            }
        }
    }

    // --- Sheets: modal popups over the window ---
    Popup {
        id: loginSheet
        objectName: "loginSheet"
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        // The card is the sheet: its rounded edge is the sheet's edge, with
        // nothing of the popup's own square frame around it.
        width: 640
        height: 400
        padding: 0
        background: null
        visible: home.showLoginSheet
        onClosed: home.loginSheetClosed()
        Loader {
            anchors.fill: parent
            // The sheet's focus goes on to its fields.
            focus: true
            active: loginSheet.visible
            sourceComponent: LoginView {
                environment: root.environment
                onDismissRequested: loginSheet.close()
            }
        }
    }

    Popup {
        id: welcomeSheet
        objectName: "welcomeSheet"
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: 500
        height: 660
        padding: 0
        // The tips view is the sheet, rounded corners and all.
        background: null
        visible: home.showWelcomeTips
        onClosed: home.welcomeTipsClosed()
        Loader {
            anchors.fill: parent
            focus: true
            active: welcomeSheet.visible
            sourceComponent: WelcomeTipsView {
                objectName: "welcomeTips"
                environment: root.environment
                onDismissRequested: welcomeSheet.close()
            }
        }
    }
}
