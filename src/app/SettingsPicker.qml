// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// A settings row: its label on the left, a drop-down list on the right.
RowLayout {
    id: row

    required property string text
    property alias model: picker.model
    property alias currentIndex: picker.currentIndex
    signal activated(int index)

    Layout.fillWidth: true
    spacing: 8

    Label {
        Layout.fillWidth: true
        text: row.text
        color: Theme.primary
        font.pixelSize: Theme.bodySize
    }
    ComboBox {
        id: picker
        objectName: row.objectName + "Picker"
        Layout.preferredWidth: 160
        Accessible.name: row.text
        onActivated: (index) => row.activated(index)
        FocusRing {
            around: picker
            radius: 5
        }
        // The style's arrow is an Image, whose texture Qt 6.4's software
        // scene graph keeps past its window; the symbol is painted.
        indicator: SymbolIcon {
            x: picker.width - width - 8
            y: (picker.height - height) / 2
            symbol: "chevron.down"
            size: 10
            color: Theme.secondary
        }
    }
}
