// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A command of a menu-bar menu: its text at the left and its shortcut, if
// it has one, against the right edge, so the shortcuts of a menu line up
// whatever the length of their texts.
MenuItem {
    id: item

    // The key sequence as it is shown ("Ctrl+Q"); empty for none.
    property string shortcut

    readonly property color textColor: item.down || item.highlighted ? item.palette.highlightedText
                                                                      : item.palette.text

    contentItem: RowLayout {
        spacing: 24
        Label {
            objectName: "commandText"
            Layout.fillWidth: true
            text: item.text
            font: item.font
            color: item.textColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Label {
            objectName: "commandShortcut"
            visible: item.shortcut.length > 0
            text: item.shortcut
            font: item.font
            color: item.textColor
            verticalAlignment: Text.AlignVCenter
        }
    }
}
