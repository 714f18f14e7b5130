// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// Words as rounded chips tinted with one colour, flowing left to right and
// wrapping onto further rows.  Chips are kept by position, so a word may
// stand twice.  The host gives the width.
WrappingHStack {
    id: root

    property var items: []
    property color tint: Theme.accent

    spacing: 6

    Repeater {
        model: root.items

        Rectangle {
            required property string modelData

            implicitWidth: chipText.implicitWidth + 20
            implicitHeight: chipText.implicitHeight + 8
            radius: height / 2
            color: Theme.faded(root.tint, Theme.dark ? 0.32 : 0.16)

            Text {
                id: chipText
                anchors.centerIn: parent
                text: parent.modelData
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: Theme.calloutSize
            }
        }
    }
}
