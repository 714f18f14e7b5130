// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// One slot card of the board: a header with the on/off pill, the effect's
// name and the position's category; when expanded, the effect picker and
// the value rows.  The host owns which card is expanded (`expanded`) and
// hears the header's clicks through `expandToggleRequested`.
Item {
    id: root

    required property ViewEnvironment environment
    required property int slotIndex
    property bool expanded: false
    readonly property alias viewModel: card

    signal expandToggleRequested()

    visible: card.exists
    implicitWidth: 460
    implicitHeight: card.exists ? content.implicitHeight : 0

    EffectSlotModel {
        id: card
        environment: root.environment
        slotIndex: root.slotIndex
        expanded: root.expanded
        onExpandToggleRequested: root.expandToggleRequested()
    }

    MaterialShape {
        anchors.fill: parent
        radius: 10
    }

    // The category's colour bar along the leading edge, inside the card's
    // rounded corners.
    Rectangle {
        x: 4
        y: 6
        width: 4
        height: parent.height - 12
        radius: 2
        color: card.categoryColor
        opacity: card.barOpacity
    }

    ColumnLayout {
        id: content
        x: 8
        width: parent.width - 8
        spacing: 0

        AbstractButton {
            id: header
            objectName: "slotHeader"
            Layout.fillWidth: true
            leftPadding: 14
            rightPadding: 14
            topPadding: 10
            bottomPadding: 10
            focusPolicy: Qt.StrongFocus
            Accessible.name: card.displayName
            Accessible.description: root.expanded ? qsTr("Collapse") : qsTr("Expand")
            onClicked: card.requestToggleExpanded()
            FocusRing {
                around: header
                radius: 10
                inset: 0
            }

            contentItem: RowLayout {
                spacing: 12

                AbstractButton {
                    id: onOffPill
                    objectName: "onOffPill"
                    visible: !card.disabledBySettings
                    leftPadding: 7
                    rightPadding: 7
                    topPadding: 3
                    bottomPadding: 3
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: card.active
                    Accessible.name: card.displayName
                    onClicked: card.toggle()
                    FocusRing {
                        around: onOffPill
                        radius: height / 2 + 2
                    }

                    contentItem: Row {
                        spacing: 4

                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 7
                            height: 7

                            SoftShadow {
                                anchors.centerIn: parent
                                width: 7 + 2 * blurRadius
                                height: 7 + 2 * blurRadius
                                cornerRadius: 3.5
                                blurRadius: 2 + 4 * dot.pulse
                                color: card.dotGlowColor
                                scale: dot.scale
                            }
                            Rectangle {
                                id: dot
                                property real pulse: 0
                                anchors.fill: parent
                                radius: 3.5
                                color: card.dotColor
                                scale: 1 + 0.3 * pulse
                            }
                            SequentialAnimation {
                                running: card.pulsing
                                loops: Animation.Infinite
                                NumberAnimation { target: dot; property: "pulse"; to: 1; duration: 1200; easing.type: Easing.InOutQuad }
                                NumberAnimation { target: dot; property: "pulse"; to: 0; duration: 1200; easing.type: Easing.InOutQuad }
                            }
                            NumberAnimation {
                                running: !card.pulsing
                                target: dot
                                property: "pulse"
                                to: 0
                                duration: 300
                                easing.type: Easing.InOutQuad
                            }
                        }
                        // As wide as the wider of its two texts either
                        // way, so the effects' names line up down the cards.
                        Label {
                            id: pillLabel
                            objectName: "onOffText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.ceil(Math.max(onWidth.advanceWidth, offWidth.advanceWidth))
                            horizontalAlignment: Text.AlignHCenter
                            text: card.pillText
                            color: card.pillTextColor
                            font.pixelSize: 12
                            font.bold: true
                            TextMetrics {
                                id: onWidth
                                text: card.pillOnText
                                font: pillLabel.font
                            }
                            TextMetrics {
                                id: offWidth
                                text: card.pillOffText
                                font: pillLabel.font
                            }
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: card.pillFillColor
                        border.width: 0.5
                        border.color: card.pillBorderColor
                    }
                }

                Label {
                    id: disabledPill
                    objectName: "disabledPill"
                    visible: card.disabledBySettings
                    leftPadding: 7
                    rightPadding: 7
                    topPadding: 3
                    bottomPadding: 3
                    text: qsTr("Disabled")
                    color: Theme.secondary
                    font.pixelSize: 12
                    font.bold: true
                    background: Rectangle {
                        radius: height / 2
                        color: card.pillFillColor
                        border.width: 0.5
                        border.color: card.pillBorderColor
                    }

                    HoverHandler {
                        onHoveredChanged: card.hoveringDisabledPill = hovered
                    }

                    Popup {
                        x: (disabledPill.width - width) / 2
                        y: disabledPill.height + 6
                        visible: card.showsDisabledPopover
                        margins: 8
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 4
                        bottomPadding: 4
                        onClosed: card.hoveringDisabledPill = false
                        background: Rectangle {
                            radius: 6
                            color: Theme.choose(Qt.rgba(0.2, 0.2, 0.23, 1), Qt.rgba(1, 1, 1, 1))
                            border.width: 0.5
                            border.color: Theme.quaternary

                            // The arrow, pointing up at the pill; behind the
                            // box, so only its tip shows.
                            Rectangle {
                                z: -1
                                x: (parent.width - width) / 2
                                y: -height / 2
                                width: 9
                                height: 9
                                rotation: 45
                                color: parent.color
                                border.width: 0.5
                                border.color: Theme.quaternary
                            }
                        }
                        contentItem: Label {
                            text: qsTr("You disabled this in settings.")
                            color: Theme.primary
                            font.pixelSize: Theme.captionSize
                        }
                    }
                }

                Label {
                    Layout.fillWidth: true
                    text: card.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.primary
                    font.pixelSize: Theme.titleSize
                    font.weight: Font.DemiBold
                }

                Label {
                    text: card.categoryLabel
                    color: card.categoryColor
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                }

                SymbolIcon {
                    symbol: "chevron.right"
                    size: Theme.bodySize
                    color: Theme.tertiary
                    rotation: root.expanded ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: 200 } }
                }
            }
            background: Item { }
        }

        Rectangle {
            visible: root.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.preferredHeight: 1
            color: Theme.overlay(0.1, 0.1)
        }

        ColumnLayout {
            visible: root.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 8

            Label {
                visible: card.missingEffect
                Layout.fillWidth: true
                text: qsTr("This slot is present on the amp, but its live-state payload does not expose a reliable effect ID yet.")
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font.pixelSize: Theme.calloutSize
            }

            RowLayout {
                Layout.fillWidth: true
                enabled: card.pickerEnabled
                opacity: card.pickerOpacity

                Label {
                    text: qsTr("Effect")
                    color: Theme.secondary
                    font.pixelSize: Theme.bodySize
                }
                Item { Layout.fillWidth: true }
                ComboBox {
                    id: picker
                    objectName: "effectPicker"
                    Layout.preferredWidth: 200
                    Accessible.name: qsTr("Effect")
                    model: card.effectNames
                    currentIndex: card.effectIndex
                    onActivated: (index) => card.chooseEffect(index)
                    // The symbol set's chevron, not the style's picture.
                    indicator: SymbolIcon {
                        x: picker.width - width - 8
                        y: (picker.height - height) / 2
                        symbol: "chevron.down"
                        size: 10
                        color: Theme.secondary
                    }
                }
            }

            Repeater {
                model: card.parameters

                delegate: RowLayout {
                    id: parameterRow

                    required property int index
                    required property string name
                    required property bool isSwitch
                    required property bool switchOn
                    required property string switchLabel
                    required property real sliderValue
                    required property real sliderMaximum
                    required property string valueText
                    required property bool controlEnabled
                    required property real rowOpacity

                    Layout.fillWidth: true
                    spacing: 8
                    opacity: parameterRow.rowOpacity

                    Label {
                        Layout.preferredWidth: 120
                        text: parameterRow.name
                        elide: Text.ElideRight
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                    }

                    Switch {
                        objectName: "parameterSwitch" + parameterRow.index
                        Accessible.name: parameterRow.name
                        visible: parameterRow.isSwitch
                        enabled: parameterRow.controlEnabled
                        checked: parameterRow.switchOn
                        onToggled: card.flipSwitch(parameterRow.index, checked)
                    }
                    Label {
                        visible: parameterRow.isSwitch
                        Layout.fillWidth: true
                        text: parameterRow.switchLabel
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                    }

                    Slider {
                        id: slider
                        objectName: "parameterSlider" + parameterRow.index
                        Accessible.name: parameterRow.name
                        FocusRing {
                            around: slider
                            radius: 6
                        }
                        visible: !parameterRow.isSwitch
                        Layout.fillWidth: true
                        enabled: parameterRow.controlEnabled
                        from: 0
                        to: parameterRow.sliderMaximum
                        value: parameterRow.sliderValue
                        onMoved: card.moveSlider(parameterRow.index, value)
                        onPressedChanged: pressed ? card.beginSliderDrag(parameterRow.index)
                                                  : card.endSliderDrag(parameterRow.index)
                    }
                    Label {
                        visible: !parameterRow.isSwitch
                        Layout.preferredWidth: 48
                        horizontalAlignment: Text.AlignRight
                        text: parameterRow.valueText
                        color: Theme.secondary
                        font.pixelSize: Theme.calloutSize
                    }
                }
            }
        }
    }
}
