// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// An icon-only button on a filled circle, 28 x 28, with its name as tooltip.
AbstractButton {
    id: control

    focusPolicy: Qt.StrongFocus
    FocusRing {
        around: control
        radius: width / 2 + 2
    }

    required property string symbol
    property string toolTipText: text

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true

    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.delay: 600
    ToolTip.text: toolTipText

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: control.symbol
            size: Theme.bodySize + 1
            color: Theme.primary
        }
    }
    background: Rectangle {
        radius: width / 2
        color: Theme.overlay(0.12, 0.1)
        opacity: control.down ? 0.7 : 1
    }
}
