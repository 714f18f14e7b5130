// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.App

// The recent tones in their own small window beside the floating panel's
// recents button.
PopoverWindow {
    id: window

    required property ViewEnvironment environment

    width: view.implicitWidth
    height: view.implicitHeight
    color: Theme.controlColor("Window")

    RecentsPopoverView {
        id: view
        anchors.fill: parent
        environment: window.environment
    }
}
