// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The scan: a spinner and timed hints until an amp is found, then one row
// per amp; "Stop Scanning" below either.
Item {
    id: root

    required property ZozavConnectionModel viewModel

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 16
        spacing: 16

        Item { Layout.fillHeight: true }

        ColumnLayout {
            visible: !root.viewModel.listsFoundAmps
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: visible
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Scanning for Zozav amps…")
                color: Theme.secondary
                font.pixelSize: Theme.headlineSize
                font.bold: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: root.viewModel.scanHintText
                color: Theme.tertiary
                font.pixelSize: Theme.subheadlineSize
                // Keeps its place while hidden.
                opacity: root.viewModel.showScanHint ? 1 : 0
                Behavior on opacity {
                    enabled: root.viewModel.showScanHint
                    NumberAnimation { duration: 300; easing.type: Easing.InQuad }
                }
            }
        }

        Column {
            id: foundAmps
            visible: root.viewModel.listsFoundAmps
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            spacing: 8

            // Up and Down go from amp to amp.
            ArrowFocusGroup {
                target: foundAmps
            }

            Repeater {
                model: root.viewModel.foundAmps

                delegate: AbstractButton {
                    id: ampRow

                    required property int index
                    required property string name
                    required property string signalText

                    objectName: "foundAmpRow"
                    width: 300
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 12
                    bottomPadding: 12
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: ampRow.name
                    Accessible.description: ampRow.signalText
                    onClicked: root.viewModel.connectToAmp(index)
                    FocusRing {
                        around: ampRow
                        radius: 12
                    }

                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: ampRow.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.primary
                                font.pixelSize: Theme.bodySize
                                font.weight: Font.Medium
                            }
                            Label {
                                text: ampRow.signalText
                                color: Theme.secondary
                                font.pixelSize: Theme.captionSize
                            }
                        }
                        SymbolIcon {
                            symbol: "chevron.right"
                            size: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: Theme.overlay(ampRow.down ? 0.16 : 0.1, ampRow.down ? 0.12 : 0.08)
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        Button {
            id: stopButton
            objectName: "stopScanningButton"
            FocusRing {
                around: stopButton
                radius: 6
            }
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Stop Scanning")
            leftPadding: 16
            rightPadding: 16
            topPadding: 6
            bottomPadding: 6
            onClicked: root.viewModel.stopScanning()
        }
    }
}
