// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// A settings row: its label on the left, a switch on the right.
RowLayout {
    id: row

    required property string text
    property alias checked: toggle.checked
    signal toggled(bool checked)

    Layout.fillWidth: true
    spacing: 8

    Label {
        Layout.fillWidth: true
        text: row.text
        color: row.enabled ? Theme.primary : Theme.tertiary
        font.pixelSize: Theme.bodySize
        elide: Text.ElideRight
    }
    Switch {
        id: toggle
        objectName: row.objectName + "Switch"
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
        Accessible.name: row.text
        onToggled: row.toggled(checked)
        FocusRing {
            around: toggle
            radius: 6
        }
    }
}
