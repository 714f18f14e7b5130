// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.App

// The settings window's "Advanced" tab.
ScrollView {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: advanced
    readonly property QtObject settings: environment.settings

    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

    FocusScroller {
        flickable: root.contentItem
    }

    onVisibleChanged: {
        if (visible)
            advanced.refresh()
    }

    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            advanced.refresh()
        }
    }

    AdvancedSettingsModel {
        id: advanced
        environment: root.environment
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 14

        SettingsSection {
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Bluetooth")
            RowLayout {
                visible: advanced.hasSavedAmp
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Saved Amp")
                    color: Theme.primary
                    font.pixelSize: Theme.bodySize
                }
                Label {
                    text: advanced.savedAmpName
                    textFormat: Text.PlainText
                    color: Theme.secondary
                    font.pixelSize: Theme.bodySize
                }
            }
            SettingsButton {
                objectName: "forgetAmp"
                visible: advanced.hasSavedAmp
                destructive: true
                symbol: "wifi.slash"
                text: qsTr("Forget Amp")
                onClicked: advanced.requestForget()
            }
            Label {
                visible: !advanced.hasSavedAmp
                text: qsTr("No saved amp")
                color: Theme.secondary
                font.pixelSize: Theme.bodySize
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Cache")
            SettingsButton {
                objectName: "clearToneCaches"
                symbol: "trash"
                text: advanced.clearButtonText
                enabled: !advanced.isClearing
                onClicked: advanced.clearToneCaches()
            }
            SettingsButton {
                objectName: "openLogsFolder"
                symbol: "folder"
                text: qsTr("Open Logs Folder")
                onClicked: advanced.openLogsFolder()
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Logging")
            SettingsToggle {
                objectName: "persistentLogs"
                text: qsTr("Enable Persistent Logs")
                checked: root.settings.persistentLoggingEnabled
                onToggled: (checked) => root.settings.persistentLoggingEnabled = checked
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Requires restarting the app to apply changes.")
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font.pixelSize: Theme.captionSize
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            title: qsTr("Reset")
            SettingsButton {
                objectName: "resetAllSettings"
                destructive: true
                symbol: "arrow.counterclockwise"
                text: qsTr("Reset All Settings")
                onClicked: advanced.resetAllSettings()
            }
        }
    }

    ConfirmationDialog {
        id: forgetConfirmation
        objectName: "forgetConfirmation"
        visible: advanced.showForgetConfirmation
        title: advanced.forgetTitle
        message: advanced.forgetMessage
        actionText: qsTr("Forget")
        actionButton.objectName: "confirmForget"
        destructive: true
        onClosed: advanced.showForgetConfirmation = false
        onConfirmed: advanced.forgetSavedAmp()
    }
}
