// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// No amp connected: the symbol, the reason, and Scan.
Item {
    id: root

    required property ZozavConnectionModel viewModel

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "guitars"
            size: 48
            color: Theme.secondary
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No Amp Connected")
            color: Theme.primary
            font.pixelSize: Theme.title2Size
            font.bold: true
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.viewModel.noAmpDescription
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font.pixelSize: Theme.bodySize
        }
        Item {
            width: 1
            height: 6
        }
        ProminentButton {
            objectName: "scanButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Scan")
            onClicked: root.viewModel.scan()
        }
    }
}
