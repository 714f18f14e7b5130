// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// "Choose an Amp": every amp by gain class on the theme's background; a row
// reports its amp and closes, Close closes without a choice.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: picker

    signal selected(string dspId)
    signal dismissed()

    implicitWidth: 360
    implicitHeight: 480

    NewToneAmpPickerModel {
        id: picker
        environment: root.environment
        onSelected: (dspId) => root.selected(dspId)
        onDismissed: root.dismissed()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 20
            Layout.bottomMargin: 12

            Item { Layout.fillWidth: true }
            Label {
                text: qsTr("Choose an Amp")
                color: Theme.primary
                font.pixelSize: Theme.title2Size
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: closeButton
                objectName: "closeAmpPicker"
                implicitWidth: Theme.title3Size + 4
                implicitHeight: Theme.title3Size + 4
                focusPolicy: Qt.StrongFocus
                Accessible.name: qsTr("Close")
                onClicked: picker.close()
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: "xmark.circle.fill"
                        size: Theme.title3Size
                        color: Theme.secondary
                    }
                }
                background: Item { }
                FocusRing {
                    around: closeButton
                    radius: width / 2 + 3
                }
            }
        }

        Flickable {
            id: amps
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: sections.height + 20
            boundsBehavior: Flickable.StopAtBounds

            // Up and Down go from amp to amp, the list following.
            ArrowFocusGroup {
                target: sections
            }
            FocusScroller {
                flickable: amps
            }

            Column {
                id: sections
                x: 20
                width: parent.width - 40
                spacing: 20

                Repeater {
                    model: picker.sections

                    delegate: Column {
                        id: section

                        required property var modelData

                        width: sections.width
                        spacing: 6

                        Row {
                            spacing: 6

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: section.modelData.symbol
                                size: Theme.headlineSize
                                color: section.modelData.color
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.modelData.title
                                color: section.modelData.color
                                font.pixelSize: Theme.headlineSize
                                font.weight: Font.DemiBold
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: rows.height
                            radius: 8
                            color: Theme.choose(Theme.faded("white", 0.05), Theme.controlColor("Window"))
                            border.width: 0.5
                            border.color: Theme.overlay(0.1, 0.08)

                            Column {
                                id: rows
                                width: parent.width

                                Repeater {
                                    model: section.modelData.rows

                                    delegate: Item {
                                        id: ampRow

                                        required property var modelData

                                        width: rows.width
                                        height: rowButton.height + (divider.visible ? 1 : 0)

                                        AbstractButton {
                                            id: rowButton
                                            objectName: "ampRow-" + ampRow.modelData.dspId
                                            width: parent.width - chevron.width - 12
                                            leftPadding: 12
                                            rightPadding: 12
                                            topPadding: 8
                                            bottomPadding: 8
                                            focusPolicy: Qt.StrongFocus
                                            Accessible.name: ampRow.modelData.name
                                            onClicked: picker.choose(ampRow.modelData.dspId)
                                            FocusRing {
                                                around: rowButton
                                                radius: 6
                                                inset: 0
                                            }
                                            contentItem: Label {
                                                text: ampRow.modelData.name
                                                textFormat: Text.PlainText
                                                color: Theme.primary
                                                font.pixelSize: Theme.bodySize
                                            }
                                            background: Rectangle {
                                                color: rowButton.down ? Theme.overlay(0.08, 0.06) : "transparent"
                                            }
                                        }
                                        SymbolIcon {
                                            id: chevron
                                            anchors.right: parent.right
                                            anchors.rightMargin: 12
                                            anchors.verticalCenter: rowButton.verticalCenter
                                            symbol: "chevron.right"
                                            size: Theme.captionSize
                                            color: Theme.tertiary
                                        }
                                        Rectangle {
                                            id: divider
                                            visible: ampRow.modelData.divider
                                            anchors.bottom: parent.bottom
                                            x: 12
                                            width: parent.width - 12
                                            height: 1
                                            color: Theme.overlay(0.08, 0.08)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
