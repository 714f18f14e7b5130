// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// A settings action: a symbol and a label, red when it destroys something.
Button {
    id: button

    required property string symbol
    property bool destructive: false

    hoverEnabled: true
    FocusRing {
        around: button
        radius: 5
    }
    contentItem: Row {
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: button.symbol
            size: Theme.bodySize
            color: button.destructive ? Theme.destructive : Theme.primary
            opacity: button.enabled ? 1 : 0.4
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.destructive ? Theme.destructive : Theme.primary
            opacity: button.enabled ? 1 : 0.4
            font.pixelSize: Theme.bodySize
        }
    }
}
