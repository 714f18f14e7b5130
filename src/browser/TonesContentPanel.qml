// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The panel the content area shows when there is no grid: a symbol, a
// title, a description and at most one action, centred.
Item {
    id: root

    required property TonesContentModel contentModel

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        spacing: 10

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            symbol: root.contentModel.panelSymbol || "questionmark.square"
            size: 40
            color: Theme.secondary
        }
        Label {
            objectName: "panelTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.contentModel.panelTitle
            font.pixelSize: Theme.title2Size
            font.weight: Font.Bold
            color: Theme.primary
        }
        Label {
            objectName: "panelDescription"
            Layout.fillWidth: true
            visible: text.length > 0 && root.contentModel.panelDescriptionSymbol.length === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.contentModel.panelDescription
            font.pixelSize: Theme.bodySize
            color: Theme.secondary
        }
        // A description with a symbol inside it, word by word.
        Flow {
            Layout.fillWidth: true
            visible: root.contentModel.panelDescriptionSymbol.length > 0
            spacing: 4
            Repeater {
                model: root.contentModel.panelDescription.trim().split(" ")
                Label {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.bodySize
                    color: Theme.secondary
                }
            }
            SymbolIcon {
                symbol: root.contentModel.panelDescriptionSymbol || "ellipsis"
                size: Theme.bodySize
                color: Theme.secondary
                y: 2
            }
            Repeater {
                model: root.contentModel.panelDescriptionTail.trim().split(" ")
                Label {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.bodySize
                    color: Theme.secondary
                }
            }
        }
        ProminentButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: root.contentModel.panelAction === TonesContentModel.RetryAction
            text: qsTr("Retry")
            onClicked: root.contentModel.reload()
        }
        ProminentButton {
            objectName: "tryAgainButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: root.contentModel.panelAction === TonesContentModel.TryAgainAction
            text: qsTr("Try Again")
            onClicked: root.contentModel.openSavedTones()
        }
        Button {
            id: refreshButton
            objectName: "refreshButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: root.contentModel.panelAction === TonesContentModel.RefreshAction
            flat: true
            text: qsTr("Refresh")
            FocusRing {
                around: refreshButton
                radius: 8
            }
            contentItem: RowLayout {
                spacing: 6
                SymbolIcon {
                    symbol: "arrow.clockwise"
                    size: Theme.bodySize
                    color: Theme.accentText
                }
                Label {
                    text: refreshButton.text
                    font.pixelSize: Theme.bodySize
                    color: Theme.accentText
                }
            }
            onClicked: root.contentModel.reload()
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: root.contentModel.panelAction === TonesContentModel.SignInAction
            spacing: 12
            ProminentButton {
                objectName: "signInButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Sign In")
                onClicked: root.contentModel.signIn()
            }
            Text {
                objectName: "signedOutLinks"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.StyledText
                text: root.contentModel.signedOutLinksText
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
                linkColor: Theme.secondary
                onLinkActivated: link => root.contentModel.activateLink(link)

                HoverHandler {
                    cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
}
