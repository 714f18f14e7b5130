// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The amp tab: no amp with Scan, the scan with its hints and the amps found,
// or the connection steps until the amp's tone is loaded, then the board;
// on the theme's background.
ThemeBackground {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: screen

    ZozavConnectionModel {
        id: screen
        environment: root.environment
    }

    Loader {
        anchors.fill: parent
        active: screen.face === ZozavConnectionModel.NoAmp
        sourceComponent: NoAmpFace {
            viewModel: screen
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.face === ZozavConnectionModel.Scanning
        sourceComponent: ScanningFace {
            viewModel: screen
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.face === ZozavConnectionModel.Connection && !screen.showsBoard
        sourceComponent: StepsCard {
            environment: root.environment
            onForgetAmp: screen.forgetAmp()
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.face === ZozavConnectionModel.Connection && screen.showsBoard
        sourceComponent: BoardView {
            objectName: "board"
            environment: root.environment
            recentTones: screen.recentTones
            NumberAnimation on opacity { from: 0; to: 1; duration: 350; easing.type: Easing.InOutQuad }
        }
    }
}
