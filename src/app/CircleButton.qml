import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

// A symbol on a faint circle, 28 pixels across: the floating panel's undo
// and recents buttons.
Button {
    id: button

    required property string symbol
    property string toolTipText

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    ToolTip.visible: toolTipText.length > 0 && hovered
    ToolTip.text: toolTipText
    ToolTip.delay: 600

    background: Rectangle {
        radius: width / 2
        color: Theme.overlay(0.12, 0.1)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: Theme.calloutSize + 1
            color: Theme.primary
        }
    }
}
