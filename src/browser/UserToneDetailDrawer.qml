// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The drawer of one saved tone.
ToneDrawerShell {
    id: root

    required property ViewEnvironment environment
    // The saved tone shown (a UserTone); the drawer follows its record.
    property var userTone
    readonly property alias viewModel: drawer

    title: drawer.name

    // A labelled value of the info section.
    component InfoRow: RowLayout {
        property string title
        property string value
        Layout.fillWidth: true
        spacing: 12
        Label {
            text: parent.title
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
        }
        Item { Layout.fillWidth: true }
        Label {
            text: parent.value
            textFormat: Text.PlainText
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
    }

    UserToneDetailDrawerModel {
        id: drawer
        environment: root.environment
        userTone: root.userTone
    }

    ColumnLayout {
        width: parent.width
        spacing: 16

        ToneThumbnail {
            Layout.fillWidth: true
            Layout.preferredHeight: 180
            environment: root.environment
            image: drawer.image
            iconSize: Theme.titleSize
            radius: 12
        }
        Label {
            objectName: "userToneDrawerName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: drawer.name
            font.pixelSize: 26
            font.weight: Font.Bold
            color: Theme.primary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            SymbolIcon {
                symbol: drawer.categorySymbol
                size: Theme.bodySize
                color: drawer.categoryColor
            }
            Label {
                text: drawer.categoryLabel
                textFormat: Text.PlainText
                font.pixelSize: Theme.bodySize
                color: Theme.secondary
            }
        }
        ColumnLayout {
            objectName: "userToneDrawerActions"
            Layout.fillWidth: true
            visible: drawer.showsActions
            spacing: 8

            ProminentButton {
                objectName: "sendToAmpButton"
                text: qsTr("Send to Zozav")
                Layout.fillWidth: true
                topPadding: 9
                bottomPadding: 9
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    SymbolIcon {
                        symbol: "bolt.fill"
                        size: Theme.bodySize
                        color: "white"
                    }
                    Label {
                        text: qsTr("Send to Zozav")
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: drawer.send()
            }
            Button {
                id: editButton
                objectName: "editOnAmpButton"
                text: qsTr("Edit on Zozav")
                Layout.fillWidth: true
                topPadding: 9
                bottomPadding: 9
                FocusRing {
                    around: editButton
                    radius: 8
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    SymbolIcon {
                        symbol: "slider.horizontal.3"
                        size: Theme.bodySize
                        color: Theme.accentText
                    }
                    Label {
                        text: editButton.text
                        font.pixelSize: Theme.bodySize
                        color: Theme.accentText
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: drawer.editOnAmp()
            }
            Label {
                objectName: "userToneDrawerSendError"
                Layout.fillWidth: true
                visible: drawer.sendError.length > 0
                text: drawer.sendError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.destructive
                font.pixelSize: Theme.calloutSize
            }
        }
        ColumnLayout {
            objectName: "userToneDrawerEffects"
            Layout.fillWidth: true
            visible: drawer.showsEffects
            spacing: 6
            Label {
                text: qsTr("Effects")
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            WrappingChips {
                Layout.fillWidth: true
                items: drawer.effectNames
                tint: Theme.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: qsTr("Info")
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            InfoRow { title: qsTr("Category"); value: drawer.categoryLabel }
            InfoRow { title: qsTr("Created"); value: drawer.createdText }
            InfoRow { title: qsTr("Updated"); value: drawer.updatedText }
        }
    }
}
