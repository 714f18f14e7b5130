// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// The settings window, a fixed 420 by 380.
ApplicationWindow {
    id: window

    required property ViewEnvironment environment

    title: qsTr("Ampwright Settings")
    width: 420
    height: 380
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: 380
    maximumHeight: 380

    // Escape closes the window, as it closes a sheet; a confirmation open in
    // the window takes its Escape first.
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    ThemeBackground {
        anchors.fill: parent
        SettingsView {
            anchors.fill: parent
            environment: window.environment
        }
    }
}
