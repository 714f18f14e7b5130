// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser
import Ampwright.App

// The list of the newest recent tones; a row sends its tone to the amp.  Its
// size comes from the view-model, so the window is placed at its final size.
Item {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: popover

    implicitWidth: 240
    implicitHeight: popover.height

    RecentsPopoverModel {
        id: popover
        environment: root.environment
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.choose(Qt.rgba(1, 1, 1, 0.05), Theme.controlColor("Window"))
        border.width: 0.5
        border.color: Theme.overlay(0.16, 0.14)
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: popover.padding

        Label {
            width: parent.width
            height: popover.headerHeight
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 6
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Recent")
            color: Theme.primary
            font.pixelSize: Theme.calloutSize
            font.weight: Font.DemiBold
        }
        Label {
            visible: popover.isEmpty
            width: parent.width
            height: popover.emptyHeight
            leftPadding: 12
            rightPadding: 12
            verticalAlignment: Text.AlignVCenter
            text: qsTr("No recent tones")
            color: Theme.secondary
            font.pixelSize: Theme.calloutSize
        }
        ListView {
            id: list
            visible: !popover.isEmpty
            width: parent.width
            // At most 280 high, then it scrolls.
            height: popover.listHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popover.tones
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string name
                required property var image

                objectName: "recentRow" + index
                width: ListView.view.width
                height: popover.rowHeight
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    color: row.hovered ? Theme.overlay(0.08, 0.06) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 8
                    ToneThumbnail {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        environment: root.environment
                        image: row.image
                        iconSize: Theme.caption2Size
                        radius: 6
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.primary
                        font.pixelSize: Theme.calloutSize
                    }
                }
                onClicked: popover.send(index)
            }
        }
    }
}
