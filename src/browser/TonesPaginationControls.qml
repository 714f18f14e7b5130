// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The page bar under the ToneShare cards.
Item {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: bar

    implicitHeight: row.implicitHeight + 18 + 10

    TonesPaginationControlsModel {
        id: bar
        environment: root.environment
    }

    component PageButton: AbstractButton {
        id: button
        property string symbol
        property string hint

        implicitWidth: 28
        implicitHeight: 28
        focusPolicy: Qt.StrongFocus
        opacity: enabled ? (down ? 0.7 : 1) : 0.35
        Accessible.description: hint
        Accessible.name: hint
        FocusRing {
            around: button
            radius: width / 2 + 2
        }
        background: Rectangle {
            radius: width / 2
            color: Theme.overlay(0.1, 0.08)
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: button.symbol
                size: Theme.calloutSize
                color: Theme.primary
            }
        }
    }

    RowLayout {
        id: row
        // A page button pressed from the keyboard is disabled while its page
        // loads (or for good at either end): the keyboard stays on the bar.
        FocusKeeper {
            target: row
        }
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 18
        spacing: 8

        PageButton {
            objectName: "firstPageButton"
            symbol: "backward.end.fill"
            hint: qsTr("Go to first page")
            enabled: bar.canGoPrevious
            onClicked: bar.goToFirstPage()
        }
        PageButton {
            objectName: "previousPageButton"
            symbol: "chevron.left"
            hint: qsTr("Previous page")
            enabled: bar.canGoPrevious
            onClicked: bar.goToPreviousPage()
        }
        Label {
            objectName: "pageLabel"
            Layout.minimumWidth: 72
            horizontalAlignment: Text.AlignHCenter
            text: bar.pageText
            font.pixelSize: Theme.calloutSize
            font.weight: Font.Medium
            color: Theme.secondary
            Accessible.name: bar.pageAccessibleText
        }
        PageButton {
            objectName: "nextPageButton"
            symbol: "chevron.right"
            hint: qsTr("Next page")
            enabled: bar.canGoNext
            onClicked: bar.goToNextPage()
        }
        Item {
            Layout.fillWidth: true
        }
        BusyIndicator {
            objectName: "pageSpinner"
            visible: bar.isLoading
            running: bar.isLoading
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            padding: 0
            Accessible.name: qsTr("Loading tones")
        }
    }
}
