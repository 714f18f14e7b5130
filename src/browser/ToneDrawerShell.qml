// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The frame of both detail drawers: a header with the title on one line and
// a close button, a scrolling body without scroll bars, 340 wide and as tall
// as it is given, on the translucent material with a hairline on its left
// edge towards the cards.
Item {
    id: root

    property string title
    // The body, laid out 308 wide (the drawer less its side padding).
    default property alias body: bodyColumn.data

    signal closeRequested()

    width: 340
    implicitWidth: 340

    // The drawer keeps the pointer: a press, a hover or a turn of the wheel
    // on it never reaches the cards under it, also where its body has
    // nothing to scroll.
    MouseArea {
        objectName: "drawerPointerShield"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    // The material over the screen's own background colour: without a
    // blur behind it, the cards under the drawer would show through.
    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundEnd
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.material
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.choose(Qt.rgba(0, 0, 0, 0.24), Qt.rgba(1, 1, 1, 0.22))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            Label {
                objectName: "drawerTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.title2Size
                color: Theme.primary
            }
            AbstractButton {
                id: closeButton
                objectName: "drawerCloseButton"
                implicitWidth: Theme.title2Size + 4
                implicitHeight: Theme.title2Size + 4
                Accessible.name: qsTr("Close")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Close (Esc)")
                FocusRing {
                    around: closeButton
                    radius: width / 2 + 2
                }
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: "xmark.circle.fill"
                        size: Theme.title2Size
                        color: Theme.secondary
                    }
                }
                onClicked: root.closeRequested()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: bodyColumn.height + 20 + 16
            boundsBehavior: Flickable.StopAtBounds

            // Tab into the body scrolls the focused control into view.
            FocusScroller {
                flickable: scroller
            }

            // The body's items take this column's width.
            Column {
                id: bodyColumn
                x: 16
                y: 20
                width: scroller.width - 32
                spacing: 0
            }
        }
    }

    // The hairline towards the card grid.
    Rectangle {
        width: 1
        height: parent.height
        color: Theme.overlay(0.1, 0.08)
    }
}
