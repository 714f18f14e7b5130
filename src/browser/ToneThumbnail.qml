// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// A tone's picture, filling whatever its host gives it: the host sets the
// size, the corner `radius` and the symbol's `iconSize`.  A web image shows
// through CloudToneImage (its placeholder while there is none), a category
// as its tinted tile.
Item {
    id: root

    required property ViewEnvironment environment
    // A ToneImage, or nothing.
    property var image
    property real iconSize: Theme.title3Size
    property real radius: 0
    readonly property alias viewModel: thumbnail

    ToneThumbnailModel {
        id: thumbnail
        environment: root.environment
        image: root.image
    }

    CloudToneImage {
        anchors.fill: parent
        visible: !thumbnail.showsCategoryTile
        environment: root.environment
        url: thumbnail.imageUrl
        iconSize: root.iconSize
        radius: root.radius
    }

    Rectangle {
        anchors.fill: parent
        visible: thumbnail.showsCategoryTile
        radius: root.radius
        color: thumbnail.fillColor

        SymbolIcon {
            anchors.centerIn: parent
            symbol: thumbnail.symbol
            size: root.iconSize
            color: thumbnail.symbolColor
        }
    }
}
