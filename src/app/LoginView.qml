// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// The sign-in sheet: the bolt, title and tag line on the left, the form on
// the right, over the theme's background.  With the splash the bolt shows
// large in the middle first and settles into its slot on the card.  At its
// own size the card fills it, and the background's corners follow the card's.
ThemeBackground {
    id: root

    implicitWidth: 640
    implicitHeight: 400
    radius: card.radius

    required property ViewEnvironment environment
    property bool isRestoring: false
    property bool showSplash: false
    readonly property alias viewModel: login

    // The sheet should close.
    signal dismissRequested

    LoginModel {
        id: login
        environment: root.environment
        isRestoring: root.isRestoring
        showSplash: root.showSplash
        onDismissRequested: root.dismissRequested()
    }

    // The card.
    Rectangle {
        id: card
        objectName: "loginCard"
        anchors.centerIn: parent
        width: Math.min(parent.width, 640)
        height: Math.min(parent.height, 400)
        radius: 16
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Theme.controlColor("Window")
        border.width: 0.5
        border.color: Theme.overlay(0.1, 0.08)
        opacity: login.isBoltSettled ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 700; easing.type: Easing.InOutQuad } }

        Row {
            anchors.fill: parent

            // Left column: the bolt's slot, the title, the tag line, the disclaimer.
            Item {
                width: parent.width / 2
                height: parent.height

                Column {
                    id: slotColumn
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -14
                    spacing: 14

                    Item {
                        id: boltSlot
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 70
                        height: 120
                    }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 4
                        opacity: login.phase === LoginModel.ContentReady ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("Ampwright")
                            color: Theme.primary
                            font.pixelSize: 32
                            font.bold: true
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("for Zozav")
                            color: Theme.secondary
                            font.pixelSize: 16
                            font.weight: Font.Medium
                        }
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Control your Zozav amps\nfrom your computer")
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                        lineHeight: 1.2
                        opacity: login.phase === LoginModel.ContentReady ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    text: qsTr("Not affiliated with Zozav")
                    color: Theme.tertiary
                    font.pixelSize: Theme.captionSize
                    opacity: login.phase === LoginModel.ContentReady ? 1 : 0
                }
            }

            // Right column: the form and Cancel.
            Item {
                width: parent.width / 2
                height: parent.height
                opacity: login.phase === LoginModel.ContentReady ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

                Column {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -14
                    width: 260
                    spacing: 16

                    Label {
                        text: qsTr("Sign In")
                        color: Theme.primary
                        font.pixelSize: Theme.title2Size
                        font.bold: true
                    }
                    Rectangle {
                        width: parent.width
                        height: fields.implicitHeight
                        radius: 10
                        color: Theme.overlay(0.1, 0.08)
                        border.width: 0.5
                        border.color: Theme.overlay(0.1, 0.08)

                        Column {
                            id: fields
                            width: parent.width

                            TextField {
                                id: emailField
                                objectName: "emailField"
                                width: parent.width
                                // Where the keyboard starts, chosen once: the
                                // field keeps the focus while it is typed into.
                                Component.onCompleted: focus = !login.startsAtPassword
                                Accessible.name: qsTr("Email")
                                placeholderText: qsTr("Email")
                                text: login.email
                                onTextEdited: login.email = text
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                                font.pixelSize: Theme.bodySize
                                color: Theme.primary
                                placeholderTextColor: Theme.tertiary
                                leftPadding: 14
                                rightPadding: 14
                                topPadding: 12
                                bottomPadding: 12
                                background: null
                            }
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: Theme.overlay(0.1, 0.08)
                            }
                            TextField {
                                objectName: "passwordField"
                                width: parent.width
                                Component.onCompleted: focus = login.startsAtPassword
                                Accessible.name: qsTr("Password")
                                placeholderText: qsTr("Password")
                                echoMode: TextInput.Password
                                text: login.password
                                onTextEdited: login.password = text
                                onAccepted: login.submitFromPasswordField()
                                font.pixelSize: Theme.bodySize
                                color: Theme.primary
                                placeholderTextColor: Theme.tertiary
                                leftPadding: 14
                                rightPadding: 14
                                topPadding: 12
                                bottomPadding: 12
                                background: null
                            }
                        }
                    }
                    Label {
                        objectName: "loginError"
                        width: parent.width
                        visible: login.hasError
                        text: login.error
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: Qt.rgba(1, 0.23, 0.19, 0.9)
                        font.pixelSize: Theme.calloutSize
                    }
                    Button {
                        id: signIn
                        objectName: "signInButton"
                        width: parent.width
                        height: 38
                        enabled: login.signInEnabled
                        opacity: login.signInOpaque ? 1 : 0.5
                        onClicked: login.submitLogin()
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        text: qsTr("Log In")
                        FocusRing {
                            around: signIn
                            radius: 12
                        }

                        contentItem: Item {
                            Label {
                                anchors.centerIn: parent
                                visible: !login.loginSuccess && !login.isLoading
                                text: qsTr("Log In")
                                color: Theme.dark ? "black" : "white"
                                font.pixelSize: Theme.bodySize
                                font.weight: Font.DemiBold
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                visible: login.isLoading && !login.loginSuccess
                                running: visible
                                width: 22
                                height: 22
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                visible: login.loginSuccess
                                symbol: "checkmark.circle.fill"
                                size: Theme.title3Size + 2
                                color: "white"
                            }
                        }
                        background: Rectangle {
                            radius: 10
                            color: login.loginSuccess ? Theme.green
                                : (Theme.dark ? Qt.rgba(1, 1, 1, 0.85) : Theme.faded(Theme.primary, 0.85))
                            opacity: signIn.down ? 0.8 : 1
                            Behavior on color { ColorAnimation { duration: 250 } }
                        }
                    }
                    Label {
                        width: parent.width
                        text: qsTr("Sign in with your Zozav account to browse and sync tones from ToneShare.")
                        wrapMode: Text.WordWrap
                        color: Theme.secondary
                        font.pixelSize: Theme.captionSize
                        lineHeight: 1.15
                    }
                }
                Button {
                    id: cancel
                    objectName: "cancelButton"
                    FocusRing {
                        around: cancel
                        radius: 8
                    }
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    flat: true
                    text: qsTr("Cancel")
                    font.pixelSize: Theme.calloutSize
                    palette.buttonText: Theme.secondary
                    onClicked: login.cancel()
                }
            }
        }
    }

    // The bolt: large in the middle during the splash, then in its slot.
    ArtworkItem {
        id: bolt
        readonly property real glow: 28
        readonly property real boltHeight: login.isBoltSettled ? 120 : 160
        // Follows the card's layout (mapToItem alone is not re-evaluated).
        readonly property point slotCentre: {
            card.x; card.y; card.width; card.height; slotColumn.y; root.width; root.height;
            return boltSlot.mapToItem(root, boltSlot.width / 2, boltSlot.height / 2)
        }
        source: ":/Ampwright/App/artwork/bolt.svg"
        width: boltHeight * 70 / 120 + 2 * glow
        height: boltHeight + 2 * glow
        x: (login.isBoltSettled ? slotCentre.x : root.width / 2) - width / 2
        y: (login.isBoltSettled ? slotCentre.y : root.height / 2) - height / 2
           + (login.boltFloating ? floatOffset.value : 0)
        glowRadius: glow
        glowColor: Theme.faded(Theme.effectCategoryColor(5), Theme.dark ? 0.2 : 0.12)
        innerGlowRadius: 14
        innerGlowColor: Theme.faded(Theme.effectCategoryColor(3), Theme.dark ? 0.46 : 0.28)
        scale: login.phase === LoginModel.Initial ? 0.5 : 1
        opacity: login.phase === LoginModel.Initial ? 0 : 1
        Behavior on x { enabled: login.showSplash; NumberAnimation { duration: 700; easing.type: Easing.InOutQuad } }
        Behavior on y { enabled: login.showSplash && !login.boltFloating; NumberAnimation { duration: 700; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
    }

    // The slow float between +4 and -4 once the content is shown.
    QtObject {
        id: floatOffset
        property real value: 4
        property SequentialAnimation animation: SequentialAnimation {
            running: login.boltFloating
            loops: Animation.Infinite
            NumberAnimation { target: floatOffset; property: "value"; from: 4; to: -4; duration: 3000; easing.type: Easing.InOutQuad }
            NumberAnimation { target: floatOffset; property: "value"; from: -4; to: 4; duration: 3000; easing.type: Easing.InOutQuad }
        }
    }
}
