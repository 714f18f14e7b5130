// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.Browser

// The content area of the Tones tab: the card grid, the loading skeleton,
// a spinner, or a panel, as the view-model decides.  The grid is made anew
// each time the content comes back to it.
Item {
    id: root

    required property ViewEnvironment environment
    // Whether the screen opens a saved tone's drawer from its card.
    property bool offersUserToneInfo: true
    readonly property alias viewModel: content

    signal signInRequested()
    signal userToneInfoRequested(var tone)

    TonesContentModel {
        id: content
        environment: root.environment
        onSignInRequested: root.signInRequested()
    }

    Loader {
        id: gridLoader
        objectName: "tonesGridLoader"
        anchors.fill: parent
        active: content.showsList
        sourceComponent: TonesGridContent {
            environment: root.environment
            items: content.items
            showsLocalTones: content.showsLocalTones
            userTones: content.userTones
            favoritedUserTones: content.favoritedUserTones
            offersUserToneInfo: root.offersUserToneInfo
            onUserToneInfoRequested: tone => root.userToneInfoRequested(tone)
        }
    }

    Loader {
        anchors.fill: parent
        active: content.showsSkeleton
        sourceComponent: TonesLoadingSkeleton {
            environment: root.environment
        }
    }

    BusyIndicator {
        objectName: "tonesSpinner"
        anchors.centerIn: parent
        visible: content.showsSpinner
        running: content.showsSpinner
    }

    Loader {
        anchors.fill: parent
        active: content.showsPanel
        sourceComponent: TonesContentPanel {
            contentModel: content
        }
    }
}
