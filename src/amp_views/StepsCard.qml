// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The connection steps on a translucent card with a soft shadow, centred.
Item {
    id: root

    required property ViewEnvironment environment

    signal forgetAmp()

    SoftShadow {
        x: card.x - blurRadius
        y: card.y - blurRadius + 16
        width: card.width + 2 * blurRadius
        height: card.height + 2 * blurRadius
        blurRadius: 34
        cornerRadius: 20
        color: Theme.choose(Qt.rgba(0, 0, 0, 0.5175), Theme.faded(Theme.primary, 0.138))
    }

    MaterialShape {
        id: card
        anchors.centerIn: parent
        width: steps.width + 48
        height: steps.height + 48
        radius: 20
        borderOpacityDark: 0.16
        borderOpacityLight: 0.14

        ConnectionStepsView {
            id: steps
            anchors.centerIn: parent
            environment: root.environment
            onForgetAmp: root.forgetAmp()
        }
    }
}
