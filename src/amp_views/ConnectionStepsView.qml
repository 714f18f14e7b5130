// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// The progress of a connection: the amp's name, the three steps, a hint when
// a phase lasts long, and "Forget Amp" (`forgetAmp`).
Column {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: steps
    readonly property real indent: steps.iconColumnWidth + steps.rowSpacing

    signal forgetAmp()

    width: steps.stepsColumnWidth
    spacing: 16

    ConnectionStepsModel {
        id: steps
        environment: root.environment
        onForgetAmpRequested: root.forgetAmp()
    }

    Label {
        visible: steps.hasTitle
        width: parent.width
        leftPadding: root.indent
        text: steps.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.primary
        font.pixelSize: Theme.title3Size
        font.weight: Font.DemiBold
    }

    Column {
        width: parent.width
        spacing: 10

        Repeater {
            model: steps.steps

            delegate: Row {
                id: stepRow

                required property string title
                required property bool showsCircle
                required property bool showsProgress
                required property bool showsCheckmark
                required property real labelOpacity
                required property color connectorColor
                required property real upperConnectorOpacity
                required property real lowerConnectorOpacity

                width: parent.width
                spacing: steps.rowSpacing

                Column {
                    id: iconColumn
                    width: steps.iconColumnWidth

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 2
                        height: 8
                        color: stepRow.connectorColor
                        opacity: stepRow.upperConnectorOpacity
                    }
                    Item {
                        width: steps.iconColumnWidth
                        height: 20

                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: "circle"
                            size: 18
                            color: Theme.tertiary
                            opacity: stepRow.showsCircle ? 1 : 0
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            padding: 0
                            running: stepRow.showsProgress
                            opacity: stepRow.showsProgress ? 1 : 0
                        }
                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: "checkmark.circle.fill"
                            size: 18
                            color: Theme.green
                            opacity: stepRow.showsCheckmark ? 1 : 0
                            scale: stepRow.showsCheckmark ? 1 : 0.3
                            Behavior on opacity { NumberAnimation { duration: 250 } }
                            Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
                        }
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 2
                        height: 8
                        color: stepRow.connectorColor
                        opacity: stepRow.lowerConnectorOpacity
                    }
                }

                Label {
                    anchors.verticalCenter: iconColumn.verticalCenter
                    width: parent.width - iconColumn.width - parent.spacing
                    text: stepRow.title
                    color: Theme.primary
                    opacity: stepRow.labelOpacity
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }
            }
        }
    }

    Label {
        visible: steps.hasHint
        width: parent.width
        leftPadding: root.indent
        text: steps.hintText
        wrapMode: Text.WordWrap
        color: Theme.tertiary
        font.pixelSize: Theme.calloutSize
        // Fades in when a hint appears; gone at once when the hints clear.
        opacity: steps.hasHint ? 1 : 0
        Behavior on opacity {
            enabled: steps.hasHint
            NumberAnimation { duration: 300; easing.type: Easing.InQuad }
        }
    }

    Item {
        width: parent.width
        height: forgetButton.height + 4

        Button {
            id: forgetButton
            objectName: "forgetAmpButton"
            x: root.indent
            y: 4
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            font.pixelSize: Theme.subheadlineSize
            text: qsTr("Forget Amp")
            onClicked: steps.forgetAmp()
            FocusRing {
                around: forgetButton
                radius: 8
            }

            contentItem: Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "wifi.slash"
                    size: Theme.subheadlineSize + 2
                    color: Theme.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: forgetButton.text
                    color: Theme.primary
                    font: forgetButton.font
                }
            }
            background: Rectangle {
                radius: 10
                color: Theme.overlay(forgetButton.down ? 0.24 : 0.16, forgetButton.down ? 0.18 : 0.12)
                border.width: 1
                border.color: Theme.overlay(0.16, 0.14)
            }
        }
    }
}
