// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// A modal sheet of a fixed size over the middle of the window.  Its content
// is made each time it opens and ends when it closes; Escape closes it.
Popup {
    id: sheet

    property bool shown: false
    property int sheetWidth: 360
    property int sheetHeight: 440
    property Component content

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: sheetWidth
    height: sheetHeight
    // The content inside the frame's hairline.
    padding: frame.padding
    modal: true
    focus: true
    visible: shown
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle {
        color: Theme.choose(Qt.rgba(0, 0, 0, 0.45), Qt.rgba(0, 0, 0, 0.25))
    }

    // On the theme's background, whose palette its controls take (a popup
    // lies outside the view that opened it).
    contentItem: ThemeBackground {
        radius: frame.radius - frame.padding
        Loader {
            anchors.fill: parent
            // The sheet's focus goes on to its content (the background is no
            // focus scope: wanting the focus itself, it kept it from the
            // content, and the keys reached no list or field).
            focus: true
            active: sheet.shown
            sourceComponent: sheet.content
        }
    }
    background: SheetFrame {
        id: frame
    }
}
