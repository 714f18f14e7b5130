// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The grid card of one ToneShare tone.  The host gives the tone, the
// picture it loaded (or nothing), whether it is selected and which actions
// it offers, and hears `infoTapped` and `likeTapped`.
Item {
    id: root

    required property ViewEnvironment environment
    // A CloudTone.
    required property var tone
    // The picture the host loaded (a QImage), or nothing.
    property var image
    property bool isSelected: false
    // The grid's keyboard cursor is on the card: its heart and info button
    // join the Tab chain.
    property bool hasKeyboardCursor: false
    // The card's click was taken and its tone is being fetched.
    property bool busy: false
    property bool hasInfoAction: false
    property bool hasLikeAction: false
    readonly property alias viewModel: card

    signal infoTapped()
    signal likeTapped()

    implicitWidth: 250
    implicitHeight: shell.implicitHeight

    ToneCardModel {
        id: card
        environment: root.environment
        tone: root.tone
        image: root.image
        isSelected: root.isSelected
        hasKeyboardCursor: root.hasKeyboardCursor
        hasInfoAction: root.hasInfoAction
        hasLikeAction: root.hasLikeAction
        onInfoTapped: root.infoTapped()
        onLikeTapped: root.likeTapped()
    }

    ToneCardContainer {
        id: shell
        anchors.fill: parent
        environment: root.environment
        isSelected: card.isSelected
        bodyVerticalPadding: 8

        artwork: Component {
            Item {
                property real radius: 0
                PictureItem {
                    anchors.fill: parent
                    visible: card.showsPicture
                    image: card.image
                    radius: parent.radius
                }
                ToneThumbnail {
                    anchors.fill: parent
                    visible: !card.showsPicture
                    environment: root.environment
                    image: card.toneImage
                    iconSize: Theme.title3Size
                    radius: parent.radius
                }
            }
        }

        content: Component {
            ColumnLayout {
                spacing: 3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        objectName: "toneCardName"
                        Layout.fillWidth: true
                        Layout.rightMargin: 4
                        text: card.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.primary
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                    }
                    AbstractButton {
                        id: likeButton
                        objectName: "toneCardLike"
                        visible: card.hasLikeAction
                        implicitWidth: 20
                        implicitHeight: 20
                        activeFocusOnTab: root.hasKeyboardCursor
                        Accessible.name: card.liked ? qsTr("Unlike") : qsTr("Like")
                        onClicked: card.tapLike()
                        // The heart at the same size as a saved tone's.
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: card.heartSymbol
                                size: Theme.calloutSize
                                color: card.heartColor
                            }
                        }
                        FocusRing {
                            around: likeButton
                            radius: 6
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SourceBadge {
                        id: badge
                        symbol: card.badgeSymbol
                        label: card.badgeLabel
                        color: Theme.secondary
                        onHoveredChanged: card.badgeHovered = hovered
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: card.showsCreatorName
                        text: card.creatorName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                    }
                }
            }
        }
    }

    AbstractButton {
        id: infoButton
        objectName: "toneCardInfo"
        visible: card.hasInfoAction
        enabled: card.showsInfoButton
        opacity: card.showsInfoButton ? 1 : 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: 28
        height: 28
        activeFocusOnTab: root.hasKeyboardCursor
        Accessible.name: qsTr("Info")
        FocusRing {
            around: infoButton
            radius: 16
        }
        onClicked: card.tapInfo()
        background: Rectangle {
            radius: 14
            color: card.infoCircleColor
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "info.circle"
                size: Theme.bodySize + 2
                color: card.infoSymbolColor
            }
        }
    }

    // While the click's tone is fetched: the card is busy, a second click
    // waits for it.
    Rectangle {
        objectName: "toneCardBusy"
        visible: root.busy
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -parent.height / 6
        width: 40
        height: 40
        radius: 20
        color: Theme.choose(Qt.rgba(0, 0, 0, 0.55), Qt.rgba(1, 1, 1, 0.8))
        BusyIndicator {
            anchors.fill: parent
            anchors.margins: 6
            padding: 0
            running: root.busy
        }
    }

    SourceBadgeTooltip {
        label: card.badgeLabel
        shown: card.showsTooltip
        x: 10
        y: root.height - 44 - height
    }

    HoverHandler {
        onHoveredChanged: card.isHovered = hovered
    }
}
