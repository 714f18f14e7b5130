// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The Tones tab: the header above the content area on the theme's
// background, and the drawer layer over the right edge, where a tone's
// detail drawer slides in.  `content`, `cloudDrawer` and `userToneDrawer`
// are the components shown there (the cloud drawer's item gets the tone
// and is made anew for each tone id; the saved-tone drawer's gets the saved
// tone).  `signInRequested` is the host's sign-in action.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    property Component content: TonesContent {
        environment: root.environment
        onSignInRequested: screen.signIn()
        onUserToneInfoRequested: tone => screen.showUserToneInfo(tone)
    }
    property Component cloudDrawer: ToneDetailDrawer {
        environment: root.environment
        onCloseRequested: screen.closeDrawer()
    }
    property Component userToneDrawer: UserToneDetailDrawer {
        environment: root.environment
        onCloseRequested: screen.closeUserToneDrawer()
    }
    readonly property alias viewModel: screen
    // Every saved tone and the favourites (UserToneListModel), for the content.
    readonly property alias userTones: screen.userTones
    readonly property alias favoritedUserTones: screen.favoritedUserTones
    // The width a drawer takes at the right edge.
    readonly property real drawerWidth: screen.drawerWidth
    // A strip along the bottom that the host floats something over (the
    // now-playing bar): the header and content stay above it.
    property real bottomInset: 0

    signal signInRequested()

    TonesViewModel {
        id: screen
        environment: root.environment
        onSignInRequested: root.signInRequested()
    }

    // Escape closes the open drawer (a sheet or a menu over it takes its
    // own Escape first).
    Shortcut {
        sequence: "Escape"
        enabled: screen.showsCloudDrawer || screen.showsUserToneDrawer
        onActivated: screen.closeOpenDrawer()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.bottomMargin: root.bottomInset
        spacing: 0

        TonesHeader {
            Layout.fillWidth: true
            environment: root.environment
        }

        Loader {
            id: contentSlot
            objectName: "tonesContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.content
        }
    }

    // The drawer layer: over the column, at the right edge.
    Item {
        id: drawerLayer
        objectName: "drawerLayer"
        anchors.fill: parent
        z: 1

        Item {
            id: cloudDrawerHost
            objectName: "cloudDrawerHost"
            // How far the drawer is pushed out past the right edge: only this
            // slides, so a resized window moves the drawer with it at once.
            property real pushedOut: screen.showsCloudDrawer ? 0 : width
            width: root.drawerWidth
            height: parent.height
            x: parent.width - width + pushedOut
            visible: pushedOut < width
            Behavior on pushedOut { TonesDrawerSpring {} }

            Loader {
                id: cloudDrawerLoader
                anchors.fill: parent
                // A new drawer for each tone id; a like updates its record.
                property string toneId: screen.selectedToneId
                onToneIdChanged: if (toneId !== "") { active = false; active = true }
                sourceComponent: root.cloudDrawer
            }
            Binding {
                target: cloudDrawerLoader.item
                property: "tone"
                value: screen.selectedTone
                when: cloudDrawerLoader.status === Loader.Ready && screen.showsCloudDrawer
            }
        }

        Item {
            id: userToneDrawerHost
            objectName: "userToneDrawerHost"
            // How far the drawer is pushed out past the right edge: only this
            // slides, so a resized window moves the drawer with it at once.
            property real pushedOut: screen.showsUserToneDrawer ? 0 : width
            width: root.drawerWidth
            height: parent.height
            x: parent.width - width + pushedOut
            visible: pushedOut < width
            Behavior on pushedOut { TonesDrawerSpring {} }

            Loader {
                id: userToneDrawerLoader
                anchors.fill: parent
                sourceComponent: root.userToneDrawer
            }
            Binding {
                target: userToneDrawerLoader.item
                property: "userTone"
                value: screen.selectedUserTone
                when: userToneDrawerLoader.status === Loader.Ready && screen.showsUserToneDrawer
            }
        }
    }
}
