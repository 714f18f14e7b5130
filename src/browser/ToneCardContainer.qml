// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// The shell of every tone card: `artwork` above `content`, on the rounded
// card with its border, drop shadow and selection glow, growing a little
// while the pointer is over it.  The artwork component gets a `radius`
// property for its top corners; its item is made 12 taller than the
// artwork area and cut there, so only the top corners are rounded.
Item {
    id: root

    required property ViewEnvironment environment
    property bool isSelected: false
    property real bodyVerticalPadding: 8
    property Component artwork
    property Component content
    readonly property alias viewModel: shell
    readonly property real artworkHeight: shell.artworkHeight(width)

    implicitWidth: 250
    implicitHeight: artworkHeight + contentLoader.implicitHeight + 2 * bodyVerticalPadding

    ToneCardContainerModel {
        id: shell
        environment: root.environment
        isSelected: root.isSelected
    }

    scale: shell.scale
    Behavior on scale {
        NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
    }

    SoftShadow {
        x: -blurRadius
        y: -blurRadius
        width: root.width + 2 * blurRadius
        height: root.height + 2 * blurRadius
        blurRadius: 10
        cornerRadius: 12
        color: shell.glowColor
        visible: root.isSelected
    }
    SoftShadow {
        x: -blurRadius
        y: 3 - blurRadius
        width: root.width + 2 * blurRadius
        height: root.height + 2 * blurRadius
        blurRadius: 6
        cornerRadius: 12
        color: shell.shadowColor
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: shell.backgroundColor
    }

    Item {
        id: artworkArea
        width: root.width
        height: root.artworkHeight
        clip: true

        Loader {
            id: artworkLoader
            width: parent.width
            height: parent.height + 12
            sourceComponent: root.artwork
        }
        Binding {
            target: artworkLoader.item
            property: "radius"
            value: 12
            when: artworkLoader.status === Loader.Ready
        }
    }

    Loader {
        id: contentLoader
        x: 10
        y: root.artworkHeight + root.bodyVerticalPadding
        width: root.width - 20
        sourceComponent: root.content
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: shell.borderWidth
        border.color: shell.borderColor
    }

    HoverHandler {
        onHoveredChanged: shell.isHovered = hovered
    }
}
