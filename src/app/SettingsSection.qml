// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// One section of a settings tab: a header above a rounded group of rows.
ColumnLayout {
    id: section

    required property string title
    default property alias rows: group.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        Layout.leftMargin: 4
        text: section.title
        color: Theme.secondary
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 16
        radius: 8
        color: Theme.overlay(0.05, 0.04)
        border.width: 0.5
        border.color: Theme.overlay(0.12, 0.1)

        ColumnLayout {
            id: group
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6
        }
    }
}
