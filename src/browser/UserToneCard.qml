// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The grid card of one saved tone.  A click reports `clicked` (the grid
// sends the tone), a right click offers "Export as JSON", and the heart
// and the info button report their taps.
Item {
    id: root

    required property ViewEnvironment environment
    required property string toneId
    property bool isSelected: false
    // The grid's keyboard cursor is on the card: its heart and info button
    // join the Tab chain.
    property bool hasKeyboardCursor: false
    property bool hasInfo: false
    property bool hasFavorite: false
    readonly property alias viewModel: card

    signal clicked()
    signal infoTapped()
    signal favoriteTapped()
    signal exportRequested()

    implicitWidth: 250
    implicitHeight: shell.implicitHeight

    UserToneCardModel {
        id: card
        environment: root.environment
        toneId: root.toneId
        hasInfo: root.hasInfo
        hasFavorite: root.hasFavorite
        hovered: cardHover.hovered
        hasKeyboardCursor: root.hasKeyboardCursor
    }

    // Under the card's buttons: a left click sends, a right click opens
    // the menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                contextMenu.popup()
            else
                root.clicked()
        }
    }

    ToneCardContainer {
        id: shell
        anchors.left: parent.left
        anchors.right: parent.right
        environment: root.environment
        isSelected: root.isSelected
        bodyVerticalPadding: 8

        artwork: Component {
            ToneThumbnail {
                environment: root.environment
                image: card.image
                iconSize: 36
            }
        }
        content: Component {
            ColumnLayout {
                spacing: 3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        objectName: "userToneName"
                        Layout.fillWidth: true
                        Layout.rightMargin: 4
                        text: card.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    AbstractButton {
                        id: favoriteButton
                        objectName: "favoriteButton"
                        visible: card.hasFavorite
                        implicitWidth: 20
                        implicitHeight: 20
                        activeFocusOnTab: root.hasKeyboardCursor
                        Accessible.name: card.isFavorited ? qsTr("Unfavorite") : qsTr("Favorite")
                        FocusRing {
                            around: favoriteButton
                            radius: 6
                        }
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: card.heartSymbol
                                size: Theme.calloutSize
                                color: card.heartColor
                            }
                        }
                        onClicked: root.favoriteTapped()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    SourceBadge {
                        symbol: "desktopcomputer"
                        label: qsTr("Local")
                        color: Theme.secondary
                        onHoveredChanged: card.badgeHovered = hovered
                    }
                    SymbolIcon {
                        symbol: card.categorySymbol
                        size: Theme.caption2Size
                        color: Theme.secondary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.categoryLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.calloutSize
                        color: Theme.secondary
                    }
                }
            }
        }
    }

    AbstractButton {
        id: infoButton
        objectName: "infoButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        implicitWidth: 28
        implicitHeight: 28
        opacity: card.showsInfoButton ? 1 : 0
        enabled: card.showsInfoButton
        activeFocusOnTab: root.hasKeyboardCursor
        Accessible.name: qsTr("Info")
        FocusRing {
            around: infoButton
            radius: 16
        }
        background: Rectangle {
            radius: width / 2
            color: card.infoDiscColor
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "info.circle"
                size: Theme.bodySize
                color: card.infoSymbolColor
            }
        }
        onClicked: root.infoTapped()
    }

    SourceBadgeTooltip {
        x: 10
        y: root.height - 44 - height
        label: qsTr("Local")
        shown: card.showsTooltip
    }

    HoverHandler {
        id: cardHover
    }

    Menu {
        id: contextMenu
        MenuItem {
            text: qsTr("Export as JSON")
            onTriggered: root.exportRequested()
        }
    }
}
