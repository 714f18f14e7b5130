// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// The board's tone menu: the saved tones with "Manage Tones...", then the
// recent tones.  The board lists the entries and acts on the chosen one.
// From the keyboard the arrows move over the rows that can be chosen,
// Return or Space chooses, Escape closes.
Menu {
    id: menu

    required property BoardModel board

    width: 300
    topPadding: 4
    bottomPadding: 4
    onAboutToShow: menu.board.toneMenu.resetCursor()
    onOpened: entries.forceActiveFocus()

    Connections {
        target: menu.board
        function onToneMenuCloseRequested() { menu.close() }
    }

    contentItem: ListView {
        id: entries
        objectName: "toneMenuList"
        implicitHeight: contentHeight
        clip: true
        interactive: contentHeight > height
        focus: true
        keyNavigationEnabled: false
        currentIndex: menu.board.toneMenu.cursor
        Keys.onPressed: (event) => event.accepted = menu.board.handleToneMenuKey(event.key)
        model: menu.board.toneMenu

        delegate: ItemDelegate {
            id: entry

            required property int index
            required property string label
            required property string symbol
            required property bool actionable
            required property bool title
            required property bool separator

            width: ListView.view.width
            height: separator ? 9 : implicitHeight
            enabled: actionable
            focusPolicy: Qt.NoFocus
            // The keyboard's cursor, drawn as the pointer's hover is.
            highlighted: index === menu.board.toneMenu.cursor
            leftPadding: 12
            rightPadding: 12
            topPadding: title ? 6 : 5
            bottomPadding: title ? 2 : 5
            onClicked: {
                menu.board.chooseMenuEntry(index)
                menu.close()
            }

            contentItem: Row {
                spacing: 8
                visible: !entry.separator

                SymbolIcon {
                    visible: entry.symbol.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: entry.symbol.length > 0 ? entry.symbol : "guitars"
                    size: Theme.bodySize
                    color: entry.highlighted || entry.hovered ? Theme.primary : Theme.secondary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: entry.availableWidth - (entry.symbol.length > 0 ? Theme.bodySize + 8 : 0)
                    text: entry.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: entry.actionable ? Theme.primary : Theme.secondary
                    font.pixelSize: entry.title ? Theme.captionSize : Theme.bodySize
                    font.weight: entry.title ? Font.DemiBold : Font.Normal
                }
            }
            background: Rectangle {
                color: entry.separator ? "transparent"
                                       : (entry.hovered || entry.highlighted) && entry.actionable
                                         ? Theme.faded(Theme.accent, 0.25) : "transparent"
                radius: 4

                Rectangle {
                    visible: entry.separator
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: parent.width - 16
                    height: 1
                    color: Theme.overlay(0.12, 0.12)
                }
            }
        }
    }
}
