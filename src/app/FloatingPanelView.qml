// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser
import Ampwright.App

// The floating panel's content: connection dot, tone picture, the tone's
// name (horizontal only), one button per effect, undo and the recent tones.
// It fills the panel window, which the controller sizes.
Item {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: panel

    implicitWidth: panel.panelSize.width
    implicitHeight: panel.panelSize.height

    FloatingPanelModel {
        id: panel
        environment: root.environment
    }

    WindowDrag {
        id: drag
    }

    // The background takes presses for moving the window; the buttons above
    // it take their own.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => drag.press(root.Window.window, mapToGlobal(mouse.x, mouse.y))
        onPositionChanged: (mouse) => drag.move(mapToGlobal(mouse.x, mouse.y))
        onReleased: drag.release()
        onCanceled: drag.release()
    }

    DiagonalGradient {
        anchors.fill: parent
        visible: panel.themedBackground
        radius: 16
        startColor: Theme.backgroundStart
        endColor: Theme.backgroundEnd
    }
    Rectangle {
        anchors.fill: parent
        visible: !panel.themedBackground
        radius: 16
        color: panel.backgroundColor
    }

    component Dot: Rectangle {
        objectName: "connectionDot"
        implicitWidth: 8
        implicitHeight: 8
        radius: 4
        color: panel.dotColor
    }
    component Picture: ToneThumbnail {
        implicitWidth: 36
        implicitHeight: 36
        environment: root.environment
        image: panel.display.image
        iconSize: Theme.caption2Size
        radius: 8
    }
    component Effect: EffectToggleButton {
        id: effect
        required property int index
        environment: root.environment
        enabled: panel.effectsEnabled
        opacity: panel.effectsOpacity
        onClicked: panel.toggleEffect(index)
        onHoveredChanged: toolTip.follow(effect, effect.viewModel.toolTip, hovered)
        onPressed: toolTip.dismiss()
    }
    component Undo: CircleButton {
        id: undo
        objectName: "undoButton"
        symbol: "arrow.uturn.backward"
        toolTipText: qsTr("Undo Changes")
        enabled: panel.undoEnabled
        opacity: panel.undoOpacity
        onClicked: panel.undo()
        onHoveredChanged: toolTip.follow(undo, undo.toolTipText, hovered)
        onPressed: toolTip.dismiss()
    }
    component Recents: CircleButton {
        objectName: "recentsButton"
        symbol: "clock.arrow.circlepath"
        onClicked: panel.toggleRecents()
    }

    RowLayout {
        id: horizontal
        visible: !panel.vertical
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Dot {}
        Picture {}
        AmpDisplayLabels {
            Layout.maximumWidth: 160
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            spacing: 1
            display: panel.display
        }
        Item {
            Layout.fillWidth: true
        }
        Row {
            spacing: 6
            Repeater {
                model: panel.effects
                delegate: Effect {}
            }
        }
        Undo {}
        Recents {
            id: horizontalRecents
        }
    }

    Column {
        id: vertical
        visible: panel.vertical
        anchors.centerIn: parent
        spacing: 8

        Dot {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Picture {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Repeater {
                model: panel.effects
                delegate: Effect {}
            }
        }
        Undo {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Recents {
            id: verticalRecents
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 0.5
        border.color: Theme.overlay(0.16, 0.14)
    }

    // The buttons' tips, outside the panel: never over a button.
    PanelToolTip {
        id: toolTip
        objectName: "panelToolTip"
        environment: root.environment
        vertical: panel.vertical
        width: tipLabel.implicitWidth
        height: tipLabel.implicitHeight
        color: Theme.controlColor("ToolTipBase")

        Label {
            id: tipLabel
            anchors.fill: parent
            padding: 6
            text: toolTip.text
            textFormat: Text.PlainText
            color: Theme.controlColor("ToolTipText")
            font.pixelSize: Theme.captionSize + 1
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: Theme.overlay(0.2, 0.2)
        }
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() { toolTip.dismiss() }
    }

    RecentsPopoverWindow {
        environment: root.environment
        anchor: panel.vertical ? verticalRecents : horizontalRecents
        vertical: panel.vertical
        open: panel.showRecents
        onOpenChanged: panel.showRecents = open
    }
}
