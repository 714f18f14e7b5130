// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// The one button of a screen that leads on (Scan): filled with the accent
// colour.
Button {
    id: control

    focusPolicy: Qt.StrongFocus
    FocusRing {
        around: control
        radius: 9
    }

    leftPadding: 18
    rightPadding: 18
    topPadding: 7
    bottomPadding: 7
    font.pixelSize: Theme.bodySize
    font.weight: Font.DemiBold

    contentItem: Label {
        text: control.text
        font: control.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 88
        radius: 7
        color: Theme.accent
        opacity: control.down ? 0.8 : 1
    }
}
