// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// "by" and a ToneShare tone's creator, on one line centred in the item (cut
// at its width), with the verified mark for the amp maker's account; the
// creator's picture first when `showAvatar` is set.
Item {
    id: root

    required property ViewEnvironment environment
    // A CloudTone.
    required property var tone
    property real fontSize: Theme.bodySize
    property bool showAvatar: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    CreatorLabelModel {
        id: label
        tone: root.tone
    }

    RowLayout {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        spacing: 6

        Loader {
            active: root.showAvatar
            visible: active
            sourceComponent: CloudToneCreatorAvatar {
                environment: root.environment
                url: label.avatarUrl
            }
        }
        Text {
            Layout.fillWidth: true
            text: label.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.secondary
            font.pixelSize: root.fontSize
        }
        SymbolIcon {
            visible: label.isVerified
            symbol: "checkmark.seal.fill"
            size: root.fontSize
            color: Theme.verifiedBadge
        }
    }
}
