// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// A symbol on a faint circle, 28 pixels across: the floating panel's undo
// and recents buttons.  Its tip (`toolTipText`) is the panel's to show, in
// a window of its own beside the panel.
Button {
    id: button

    required property string symbol
    property string toolTipText

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: width / 2
        color: Theme.overlay(0.12, 0.1)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: Theme.calloutSize + 1
            color: Theme.primary
        }
    }
}
