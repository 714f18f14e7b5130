// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.App

// One effect of the floating panel: its category's letter on a circle,
// coloured while the effect is on.  Its tip (the effect's name,
// `viewModel.toolTip`) is the panel's to show, in a window of its own.
Button {
    id: button

    required property ViewEnvironment environment
    // An AmpToneEffectSlot.
    required property var slot
    readonly property alias viewModel: toggle

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    Accessible.name: toggle.toolTip

    EffectToggleModel {
        id: toggle
        environment: button.environment
        slot: button.slot
    }

    background: Rectangle {
        radius: width / 2
        color: toggle.fillColor
    }
    contentItem: Text {
        text: toggle.letter
        color: toggle.letterColor
        font.pixelSize: 12
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
