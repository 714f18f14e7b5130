// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The ring around a control while it has the keyboard's focus (given by
// Tab, Shift+Tab or a key that moves it), in the theme's focus colour with a
// thin band of the window's colour inside it, so it stands out on a control
// filled with the same colour as well:
//     FocusRing { around: button; radius: 14 }
// Declared inside the control (or beside it), it follows the control's size;
// `radius` is the ring's own, a little more than the control's.
Rectangle {
    id: ring

    // The control it rings.
    required property Item around
    // Whether the ring shows: by default while the control has the focus
    // from the keyboard (a control's `visualFocus`).
    property bool shown: around.visualFocus === true
    // How far outside the control the ring lies.
    property real inset: 3

    parent: around
    x: -inset
    y: -inset
    width: around.width + 2 * inset
    height: around.height + 2 * inset
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    antialiasing: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, ring.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: Theme.controlColor("Window")
        antialiasing: true
    }
}
