// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The frame of a sheet or a dialog over the window: a rounded face in the
// window colour (or `color`), a hairline round its edge and a soft shadow
// on the window behind, all from the theme, so that the sheet stands off
// the window in the dark appearance as it does in the light one.  A sheet
// whose content paints its own face leaves `padding` of it free (at least
// the hairline's width) so that the line shows.
Item {
    id: frame

    property real radius: 10
    property color color: Theme.controlColor("Window")
    // How far in the content lies: the hairline's width.
    readonly property real padding: 1

    SoftShadow {
        objectName: "sheetShadow"
        x: -blurRadius
        y: -blurRadius + 8
        width: frame.width + 2 * blurRadius
        height: frame.height + 2 * blurRadius
        blurRadius: 22
        cornerRadius: frame.radius
        color: Theme.sheetShadow
    }
    Rectangle {
        objectName: "sheetFace"
        anchors.fill: parent
        radius: frame.radius
        color: frame.color
        border.width: frame.padding
        border.color: Theme.sheetBorder
    }
}
