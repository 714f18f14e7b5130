// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The tone on the amp in words: its name, then its creator, or else the amp
// its chain uses with that amp's symbol.
ColumnLayout {
    id: root

    required property AmpDisplayFields display
    property real titleSize: Theme.bodySize
    property real detailSize: Theme.captionSize

    Label {
        Layout.fillWidth: true
        text: root.display.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.primary
        font.pixelSize: root.titleSize
        font.weight: Font.DemiBold
    }
    Label {
        visible: root.display.showsCreator
        Layout.fillWidth: true
        text: root.display.creatorName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.secondary
        font.pixelSize: root.detailSize
    }
    RowLayout {
        visible: root.display.showsAmpInfo
        Layout.fillWidth: true
        spacing: 3
        SymbolIcon {
            objectName: "ampInfoSymbol"
            symbol: root.display.ampIcon
            size: root.detailSize
            color: Theme.secondary
        }
        Label {
            Layout.fillWidth: true
            text: root.display.ampName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.secondary
            font.pixelSize: root.detailSize
        }
    }
}
