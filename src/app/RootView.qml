// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.App

// Every main window's content: the theme's background under the home view.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    required property ZozavApp app

    HomeView {
        anchors.fill: parent
        environment: root.environment
        app: root.app
    }
}
