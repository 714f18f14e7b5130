// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// One ToneShare card of the grid: a click sends the tone (the card shows it
// busy while the tone is fetched), the heart likes it, the info button opens
// its drawer.  The page's first card reports the
// page as rendered once the store's change has run its course, and again
// when a reused card starts showing another tone.
Item {
    id: root

    required property ViewEnvironment environment
    required property TonesGridContentModel gridModel
    // The card's entry of its row: toneId, index, selected, first, cursor, busy.
    required property var card
    // The grid has the focus and its cursor is on this card.
    property bool hasKeyboardCursor: false

    implicitHeight: toneCard.implicitHeight

    function reportIfFirst() {
        if (root.card.first)
            Qt.callLater(root.gridModel.cloudCardAppeared, root.card.toneId)
    }
    Component.onCompleted: reportIfFirst()
    onCardChanged: reportIfFirst()

    ToneCard {
        id: toneCard
        width: parent.width
        environment: root.environment
        tone: root.gridModel.cloudTone(root.card.index)
        image: root.gridModel.cloudImage(root.card.index)
        isSelected: root.card.selected
        hasKeyboardCursor: root.hasKeyboardCursor
        busy: root.card.busy
        hasInfoAction: true
        hasLikeAction: true
        onInfoTapped: root.gridModel.showCloudToneInfo(root.card.index)
        onLikeTapped: root.gridModel.likeCloudTone(root.card.index)
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.gridModel.sendCloudTone(root.card.index)
    }
}
