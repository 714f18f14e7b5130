// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// The welcome sheet: the bolt, a thank-you, a notice, four tips and "Get
// Started", on black in the dark appearance and the window colour in the
// light one.
Rectangle {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: welcome
    readonly property color strongText: Theme.dark ? "white" : Theme.primary
    readonly property color softText: Theme.dark ? Qt.rgba(1, 1, 1, 0.6) : Theme.secondary

    signal dismissRequested

    implicitWidth: 500
    implicitHeight: 660
    radius: 12
    color: Theme.dark ? "black" : Theme.controlColor("Window")
    border.width: 1
    border.color: Theme.overlay(0.16, 0.14)

    WelcomeTipsModel {
        id: welcome
        environment: root.environment
        onDismissRequested: root.dismissRequested()
    }

    Column {
        anchors.centerIn: parent
        width: 340
        spacing: 0

        ArtworkItem {
            anchors.horizontalCenter: parent.horizontalCenter
            source: ":/Ampwright/App/artwork/bolt.svg"
            width: 80 * 70 / 120 + 24
            height: 80 + 24
            glowRadius: 12
            glowColor: Theme.faded(Theme.effectCategoryColor(5), Theme.dark ? 0.2 : 0.12)
            innerGlowRadius: 8
            innerGlowColor: Theme.faded(Theme.effectCategoryColor(3), Theme.dark ? 0.46 : 0.28)
        }
        Item { width: 1; height: 16 - 12 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Thanks for using Ampwright")
            color: root.strongText
            font.pixelSize: 22
            font.bold: true
        }
        Item { width: 1; height: 4 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("A few tips before you get started")
            color: root.softText
            font.pixelSize: Theme.subheadlineSize
        }
        Item { width: 1; height: 16 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            text: qsTr("Ampwright is new software. Expect things not to be perfect, and I'm actively working to improve the product. Please don't hesitate to reach out for any reason.")
            color: root.softText
            font.pixelSize: Theme.calloutSize
        }
        Item { width: 1; height: 24 }
        Column {
            width: parent.width
            spacing: 16

            Repeater {
                model: welcome.tips

                Row {
                    required property var modelData
                    width: parent.width
                    spacing: 14

                    SymbolIcon {
                        symbol: parent.modelData.icon
                        size: Theme.title3Size + 4
                        color: root.softText
                        width: 28
                    }
                    Column {
                        width: parent.width - 28 - 14
                        spacing: 3

                        Label {
                            width: parent.width
                            text: parent.parent.modelData.title
                            wrapMode: Text.WordWrap
                            color: root.strongText
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                        }
                        Label {
                            width: parent.width
                            text: parent.parent.modelData.detail
                            wrapMode: Text.WordWrap
                            lineHeight: 1.15
                            color: root.softText
                            font.pixelSize: Theme.calloutSize
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 28 }
        Button {
            id: getStarted
            objectName: "getStartedButton"
            width: parent.width
            height: 38
            text: qsTr("Get Started")
            // The sheet's one button: Return takes it at once.
            focus: true
            onClicked: welcome.dismiss()
            FocusRing {
                around: getStarted
                radius: 12
            }

            contentItem: Label {
                text: qsTr("Get Started")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.dark ? "black" : "white"
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
            }
            background: Rectangle {
                radius: 10
                color: Theme.dark ? "white" : Theme.primary
                opacity: getStarted.down ? 0.8 : 1
            }
        }
    }
}
