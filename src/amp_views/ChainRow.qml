// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// The chain of the live tone as a row of pills, one per slot with chevrons
// between them; a pill expands its card or collapses it.
Flickable {
    id: root

    required property BoardModel board

    implicitHeight: pills.height + 16
    contentWidth: pills.width + 32
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: pills
        x: 16
        y: 8
        spacing: 6

        // Left and Right go from pill to pill.
        ArrowFocusGroup {
            target: pills
            horizontal: true
        }

        Repeater {
            model: root.board.chainPills

            delegate: Row {
                id: step

                required property int index
                required property string label
                required property bool selected
                required property color dotColor
                required property color fillColor
                required property color borderColor
                required property color textColor
                required property bool last

                spacing: 6

                AbstractButton {
                    id: pill
                    objectName: "chainPill" + step.index
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: step.label
                    FocusRing {
                        around: pill
                        radius: height / 2 + 2
                    }
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: root.board.toggleSlot(step.index)

                    contentItem: Row {
                        spacing: 4

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            radius: 3
                            color: step.dotColor
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: step.label
                            color: step.textColor
                            font.pixelSize: Theme.calloutSize
                            font.weight: Font.DemiBold
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: step.fillColor
                        border.width: step.selected ? 1.5 : 0
                        border.color: step.borderColor
                    }
                }

                SymbolIcon {
                    visible: !step.last
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    size: 10
                    color: Theme.quaternary
                }
            }
        }
    }
}
