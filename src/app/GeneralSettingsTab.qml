// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.App

// The settings window's "General" tab.
ScrollView {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: general
    readonly property QtObject settings: environment.settings

    contentWidth: availableWidth
    clip: true
    // The tab is taller than the window: its scroll bar stays in sight, and
    // Tab to a control below the fold scrolls it into view.
    ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

    FocusScroller {
        flickable: root.contentItem
    }

    GeneralSettingsModel {
        id: general
        environment: root.environment
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 14

        SettingsSection {
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("General")
            SettingsToggle {
                objectName: "startAtLogin"
                text: qsTr("Start at Login")
                checked: general.launchAtLogin
                onToggled: (checked) => general.launchAtLogin = checked
            }
            SettingsToggle {
                objectName: "hideTrayIcon"
                text: qsTr("Hide the tray icon")
                checked: root.settings.hideDockIcon
                onToggled: (checked) => root.settings.hideDockIcon = checked
            }
            SettingsToggle {
                visible: general.showsAutomaticChecks
                text: qsTr("Check for Updates Automatically")
                checked: root.settings.enableAutomaticUpdateChecks
                onToggled: (checked) => root.settings.enableAutomaticUpdateChecks = checked
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Zozav")
            SettingsToggle {
                objectName: "disableNoiseGate"
                text: qsTr("Disable Noise Gate")
                checked: general.disableNoiseGate
                onToggled: (checked) => general.disableNoiseGate = checked
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("The Zozav's noise gate can cause tones to fade or cut out when playing softly or dialing down the volume. Enable this to disable the noise gate across all tones.")
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font.pixelSize: Theme.captionSize
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Appearance")
            SettingsPicker {
                objectName: "colorTheme"
                text: qsTr("Color Theme")
                model: general.colorThemeNames
                currentIndex: general.colorThemeIndex
                onActivated: (index) => general.colorThemeIndex = index
            }
            SettingsPicker {
                objectName: "toneThumbnails"
                text: qsTr("Tone Thumbnails")
                model: general.thumbnailNames
                currentIndex: general.thumbnailIndex
                onActivated: (index) => general.thumbnailIndex = index
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Floating Panel")
            SettingsPicker {
                objectName: "orientation"
                text: qsTr("Orientation")
                model: general.orientationNames
                currentIndex: general.orientationIndex
                onActivated: (index) => general.orientationIndex = index
            }
            SettingsPicker {
                objectName: "size"
                text: qsTr("Size")
                model: general.sizeNames
                currentIndex: general.sizeIndex
                onActivated: (index) => general.sizeIndex = index
            }
            SettingsToggle {
                objectName: "opaqueBackground"
                text: qsTr("Opaque Background")
                checked: root.settings.floatingPanelOpaque
                onToggled: (checked) => root.settings.floatingPanelOpaque = checked
            }
            SettingsToggle {
                objectName: "themeBackground"
                text: qsTr("Use Color Theme Background")
                enabled: general.themeBackgroundEnabled
                checked: root.settings.floatingPanelThemeBackground
                onToggled: (checked) => root.settings.floatingPanelThemeBackground = checked
            }
        }

        SettingsSection {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            title: qsTr("Support")
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Version")
                    color: Theme.primary
                    font.pixelSize: Theme.bodySize
                }
                Label {
                    text: general.versionText
                    color: Theme.secondary
                    font.pixelSize: Theme.bodySize
                }
            }
            SettingsButton {
                objectName: "feedbackLink"
                visible: general.hasFeedbackLink
                flat: true
                symbol: "envelope"
                text: qsTr("Send Feedback / Report a Bug")
                onClicked: general.openFeedback()
            }
        }
    }
}
