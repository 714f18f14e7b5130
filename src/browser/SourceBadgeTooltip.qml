// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The bubble with a source badge's label, shown by the card while the badge
// is hovered: placed by the card 10 right of and 44 above its bottom-left
// corner, over everything else, fading in and out in 0.1 s.
Item {
    id: root

    required property string label
    property bool shown: false

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight
    z: 100
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: false

    Behavior on opacity {
        NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.material
        border.width: 0.5
        border.color: Theme.quaternary
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        color: Theme.primary
        font.pixelSize: Theme.caption2Size
        font.weight: Font.Medium
    }
}
