// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.Browser

// What a ToneShare tone's drawer shows: the artwork with the save button,
// the name and creator, the counts, the description, the play actions while
// an amp is connected, the effects and tags as chips, and the tone's info.
// The host gives the width and scrolls it.  Laid out with positioners, which
// follow every change of their children's heights.
Column {
    id: root

    required property ViewEnvironment environment
    // The listing record (a CloudTone).
    required property var tone
    readonly property alias viewModel: detail

    spacing: 16

    DrawerToneDetailModel {
        id: detail
        environment: root.environment
        tone: root.tone
    }

    // Header: artwork with the save button, name, creator.
    Column {
        width: root.width
        spacing: 12

        Item {
            objectName: "drawerArtwork"
            width: parent.width
            height: 180

            ToneThumbnail {
                anchors.fill: parent
                environment: root.environment
                image: detail.toneImage
                iconSize: Theme.title2Size
                radius: 12
            }

            AbstractButton {
                id: saveButton
                objectName: "saveLocally"
                focusPolicy: Qt.StrongFocus
                FocusRing {
                    around: saveButton
                    radius: 18
                }
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                width: 30
                height: 30
                enabled: detail.saveEnabled
                Accessible.name: qsTr("Save locally to edit")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Save locally to edit")
                onClicked: detail.saveLocally()
                background: Rectangle {
                    radius: 15
                    color: Theme.material
                }
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: detail.saveSymbol
                        size: Theme.calloutSize + 1
                        color: Theme.primary
                        opacity: detail.saveEnabled || detail.savedLocally ? 1 : 0.5
                    }
                }
            }
        }

        Text {
            width: parent.width
            text: detail.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.primary
            font.pixelSize: Theme.titleSize + 4
            font.bold: true
        }

        CreatorLabel {
            width: parent.width
            environment: root.environment
            tone: detail.tone
            fontSize: Theme.bodySize
            showAvatar: false
        }

        // A save of the tone that did not happen.
        Text {
            objectName: "saveError"
            width: parent.width
            visible: detail.saveError.length > 0
            text: detail.saveError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.destructive
            font.pixelSize: Theme.calloutSize
        }
    }

    // Counts: three cells sharing the row equally.
    component CountCell: Column {
        property string value
        property string label
        width: root.width / 3
        spacing: 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.value
            textFormat: Text.PlainText
            color: Theme.primary
            font.pixelSize: Theme.titleSize
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.label
            textFormat: Text.PlainText
            color: Theme.secondary
            font.pixelSize: Theme.calloutSize
        }
    }

    Row {
        width: root.width
        CountCell { value: detail.likesText; label: qsTr("Likes") }
        CountCell { value: detail.downloadsText; label: qsTr("Downloads") }
        CountCell { value: detail.commentsText; label: qsTr("Comments") }
    }

    component SectionTitle: Text {
        color: Theme.primary
        font.pixelSize: Theme.bodySize
        font.weight: Font.DemiBold
    }

    // Sections: a hidden one takes no space.
    Column {
        width: root.width
        spacing: 16

        Item {
            visible: detail.showsDescription
            width: parent.width
            height: description.implicitHeight + 16
            Text {
                id: description
                y: 16
                width: parent.width
                text: detail.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondary
                font.pixelSize: Theme.bodySize
            }
        }

        Column {
            width: parent.width
            visible: detail.showsPlayActions
            spacing: 8

            Button {
                id: playButton
                objectName: "playTone"
                FocusRing {
                    around: playButton
                    radius: 8
                }
                width: parent.width
                height: 34
                enabled: !detail.isSending
                text: detail.playLabel
                onClicked: detail.play(false)
                background: Rectangle {
                    radius: 6
                    color: Theme.accent
                    opacity: parent.enabled ? (parent.down ? 0.8 : 1) : 0.5
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "play.fill"
                            size: Theme.bodySize
                            color: "white"
                        }
                        Text {
                            text: detail.playLabel
                            color: "white"
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            Button {
                id: playAndEditButton
                objectName: "playAndEdit"
                FocusRing {
                    around: playAndEditButton
                    radius: 8
                }
                width: parent.width
                height: 34
                enabled: !detail.isSending
                text: qsTr("Play & Edit")
                onClicked: detail.play(true)
                contentItem: Item {
                    // Dimmed while a send is under way, as Play is.
                    opacity: playAndEditButton.enabled ? 1 : 0.5
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "slider.horizontal.3"
                            size: Theme.bodySize
                            color: Theme.primary
                        }
                        Text {
                            text: qsTr("Play & Edit")
                            color: Theme.primary
                            font.pixelSize: Theme.bodySize
                        }
                    }
                }
            }
            Text {
                width: parent.width
                visible: detail.hasSendError
                text: detail.sendError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.destructive
                font.pixelSize: Theme.calloutSize
            }
        }

        Column {
            width: parent.width
            visible: detail.showsEffects
            spacing: 6
            SectionTitle { text: qsTr("Effects") }
            WrappingChips {
                objectName: "effectChips"
                width: parent.width
                height: implicitHeight
                items: detail.effects
                tint: Theme.accent
            }
        }

        Column {
            width: parent.width
            visible: detail.showsTags
            spacing: 6
            SectionTitle { text: qsTr("Tags") }
            WrappingChips {
                objectName: "tagChips"
                width: parent.width
                height: implicitHeight
                items: detail.tags
                tint: Theme.secondary
            }
        }

        Column {
            width: parent.width
            spacing: 6
            SectionTitle { text: qsTr("Info") }
            Repeater {
                model: [
                    { label: qsTr("Category"), value: detail.category },
                    { label: qsTr("Product"), value: detail.product },
                    { label: qsTr("Created"), value: detail.created }
                ]
                Item {
                    required property var modelData
                    width: parent.width
                    height: infoLabel.implicitHeight
                    Text {
                        id: infoLabel
                        text: parent.modelData.label
                        color: Theme.primary
                        font.pixelSize: Theme.calloutSize
                    }
                    Text {
                        anchors.right: parent.right
                        width: parent.width - infoLabel.implicitWidth - 12
                        horizontalAlignment: Text.AlignRight
                        text: parent.modelData.value
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                    }
                }
            }
        }
    }
}
