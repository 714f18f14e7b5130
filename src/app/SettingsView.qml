// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.App

// The settings window's content: the "General" and "Advanced" tabs.
Item {
    id: root

    required property ViewEnvironment environment

    implicitWidth: 420
    implicitHeight: 380

    component TabLabel: TabButton {
        id: tab
        required property string symbol
        // Room above and below the label, which the style leaves touching
        // the window's top edge.
        topPadding: 7
        bottomPadding: 7
        FocusRing {
            around: tab
            radius: 4
            inset: -2
        }
        contentItem: Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: tab.symbol
                size: Theme.bodySize
                color: Theme.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.text
                color: Theme.primary
                font.pixelSize: Theme.bodySize
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "settingsTabs"
            Layout.fillWidth: true
            TabLabel {
                objectName: "generalTab"
                text: qsTr("General")
                symbol: "slider.horizontal.3"
            }
            TabLabel {
                objectName: "advancedTab"
                text: qsTr("Advanced")
                symbol: "gearshape"
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            GeneralSettingsTab {
                environment: root.environment
            }
            AdvancedSettingsTab {
                environment: root.environment
            }
        }
    }
}
