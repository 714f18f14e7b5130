// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// A bordered button with a symbol before its text; `highlighted` fills it
// with the accent colour (the one button of a row that leads on).
Button {
    id: control

    focusPolicy: Qt.StrongFocus
    FocusRing {
        around: control
        radius: 8
    }

    required property string symbol

    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: Theme.bodySize

    contentItem: Row {
        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: control.symbol
            size: control.font.pixelSize
            color: label.color
        }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.highlighted ? "white" : control.palette.buttonText
        }
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 6
        color: control.highlighted ? Theme.accent : control.palette.button
        border.width: control.highlighted ? 0 : 1
        border.color: Theme.overlay(0.14, 0.16)
        opacity: control.down ? 0.8 : 1
    }
}
