// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// Why an action the user started did not go through: the text in the
// destructive colour on a tinted card, with a close button.  It takes the
// width it is given (or its text's, up to `maximumWidth`) and is hidden
// while `text` is empty.
Rectangle {
    id: root

    property string text
    property real maximumWidth: 420

    signal dismissed()

    visible: text.length > 0
    implicitWidth: Math.min(row.implicitWidth + 24, maximumWidth)
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Qt.tint(Theme.backgroundStart, Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.12))
    border.width: 1
    border.color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.4)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        Label {
            objectName: "errorBannerText"
            Layout.fillWidth: true
            Layout.maximumWidth: root.maximumWidth - 24 - closeButton.implicitWidth - row.spacing
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.destructive
            font.pixelSize: Theme.calloutSize
        }
        AbstractButton {
            id: closeButton
            objectName: "errorBannerClose"
            Layout.alignment: Qt.AlignTop
            implicitWidth: Theme.bodySize + 6
            implicitHeight: Theme.bodySize + 6
            focusPolicy: Qt.StrongFocus
            Accessible.name: qsTr("Dismiss")
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark.circle.fill"
                    size: Theme.bodySize + 2
                    color: Theme.secondary
                }
            }
            background: Rectangle {
                radius: width / 2
                color: "transparent"
                border.width: closeButton.visualFocus ? 2 : 0
                border.color: Theme.accent
            }
            onClicked: root.dismissed()
        }
    }
}
