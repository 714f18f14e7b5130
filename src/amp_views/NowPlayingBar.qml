// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The bar of the tone on the amp, floating over the tone browser.  The host
// places it at the bottom centre of its area, gives the area's size and a
// `thumbnail` component (with `image`, `iconSize` and `radius` properties),
// and hears `tapped`.  A drag moves the bar inside the area.
Item {
    id: root

    required property ViewEnvironment environment
    // The size of the area the bar floats in.
    property size containerSize
    property Component thumbnail
    readonly property alias viewModel: bar

    signal tapped()

    width: Math.min(containerSize.width, 500 + 24)
    height: 64 + 8

    NowPlayingBarModel {
        id: bar
        environment: root.environment
        containerSize: root.containerSize
        barSize: Qt.size(root.width, root.height)
        onTapped: root.tapped()
    }

    transform: Translate {
        x: bar.offsetX
        y: bar.offsetY
    }

    Rectangle {
        id: frame
        x: 12
        width: parent.width - 24
        height: 64
        radius: 12
        color: Theme.material

        Accessible.role: Accessible.Button
        Accessible.name: bar.display.name
        Accessible.description: qsTr("Opens the amp view.")
        Accessible.onPressAction: bar.handleTap()
        // A stop of the Tab chain: Return or Space opens the amp view.
        activeFocusOnTab: true
        Keys.onPressed: (event) => event.accepted = bar.handleKey(event.key)
        FocusRing {
            around: frame
            shown: frame.activeFocus
            radius: 15
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.choose(Qt.rgba(0, 0, 0, 0.22), Qt.rgba(1, 1, 1, 0.18))
            border.width: 0.5
            border.color: Theme.overlay(0.16, 0.14)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 10

            Loader {
                id: thumbnailLoader
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                sourceComponent: root.thumbnail
            }
            Binding {
                target: thumbnailLoader.item
                property: "image"
                value: bar.display.image
                when: thumbnailLoader.status === Loader.Ready
            }
            Binding {
                target: thumbnailLoader.item
                property: "iconSize"
                value: Theme.caption2Size
                when: thumbnailLoader.status === Loader.Ready
            }
            Binding {
                target: thumbnailLoader.item
                property: "radius"
                value: 8
                when: thumbnailLoader.status === Loader.Ready
            }

            AmpDisplayLabels {
                Layout.fillWidth: true
                spacing: 2
                display: bar.display
                titleSize: Theme.title3Size
                detailSize: Theme.subheadlineSize
            }

            BusyIndicator {
                visible: bar.showsProgress
                running: bar.showsProgress
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                padding: 0
            }
            Label {
                visible: bar.showsCurrentToneLabel
                text: qsTr("Current Tone")
                color: Theme.secondary
                font.pixelSize: Theme.captionSize
                font.weight: Font.Medium
            }
        }

        DragHandler {
            id: drag
            target: null
            dragThreshold: 4
            onCentroidChanged: {
                if (active)
                    bar.handleDragChanged(centroid.scenePosition.x - centroid.scenePressPosition.x,
                                          centroid.scenePosition.y - centroid.scenePressPosition.y)
            }
            onActiveChanged: {
                if (!active)
                    bar.finishDrag()
            }
        }
        TapHandler {
            onTapped: bar.handleTap()
        }
    }
}
