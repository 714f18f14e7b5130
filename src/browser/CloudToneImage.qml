// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// A ToneShare picture from its address, filling the item (cut to `radius`),
// over the "guitars" placeholder that shows until the picture is there.
Item {
    id: root

    required property ViewEnvironment environment
    property string url
    property real iconSize: Theme.title3Size
    property real radius: 0
    readonly property alias viewModel: picture

    CloudToneImageModel {
        id: picture
        environment: root.environment
        url: root.url
    }

    Rectangle {
        anchors.fill: parent
        visible: !picture.hasImage
        radius: root.radius
        color: Theme.quaternary

        SymbolIcon {
            anchors.centerIn: parent
            symbol: "guitars"
            size: root.iconSize
            color: Theme.secondary
        }
    }

    PictureItem {
        anchors.fill: parent
        visible: picture.hasImage
        image: picture.image
        radius: root.radius
    }
}
