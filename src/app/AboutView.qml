// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// The About sheet: icon, name, version and build, what Ampwright is for,
// and "OK" (also on Return).
Item {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: about

    signal dismissRequested

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 64
    focus: true
    // "OK" is the sheet's default action.
    Keys.onReturnPressed: about.dismiss()
    Keys.onEnterPressed: about.dismiss()

    AboutModel {
        id: about
        environment: root.environment
        onDismissRequested: root.dismissRequested()
    }

    Column {
        id: content
        x: 32
        y: 32
        width: parent.width - 64
        spacing: 16

        ArtworkItem {
            anchors.horizontalCenter: parent.horizontalCenter
            source: ":/Ampwright/App/artwork/ampwright.svg"
            width: 96
            height: 96
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: about.productName
            color: Theme.primary
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        Label {
            objectName: "versionLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: about.versionLine
            color: Theme.secondary
            font.pixelSize: Theme.subheadlineSize
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(200, parent.width)
            height: 1
            color: Theme.overlay(0.15, 0.12)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: about.descriptionText
            color: Theme.secondary
            font.pixelSize: Theme.calloutSize
        }
        Button {
            id: ok
            objectName: "okButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("OK")
            highlighted: true
            focus: true
            onClicked: about.dismiss()
            FocusRing {
                around: ok
                radius: 6
            }
        }
    }
}
