// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// The amp board: the header (tone menu, New Tone, Save, Undo, or the naming
// row), the chain of pills, the slot cards with the save hint in a strip
// under them, and the two sheets: the amp picker and the saved tones.
Item {
    id: root

    required property ViewEnvironment environment
    // The recent tones (the application's one list).
    property var recentTones: null
    readonly property alias viewModel: board

    BoardModel {
        id: board
        environment: root.environment
        recentTones: root.recentTones
    }

    // One Save shortcut; the board decides whether it names a new tone or
    // saves the current one.
    Shortcut {
        sequence: StandardKey.Save
        enabled: board.saveShortcutEnabled
        onActivated: board.saveShortcut()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(toolbar.implicitHeight, namingRow.implicitHeight) + 20

            RowLayout {
                id: toolbar
                objectName: "boardToolbar"
                visible: !board.isCreatingTone
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                AbstractButton {
                    id: toneMenuButton
                    objectName: "toneMenuButton"
                    Layout.maximumWidth: toolbar.width / 2
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: board.headerTitle
                    onClicked: toneMenu.open()
                    FocusRing {
                        around: toneMenuButton
                        radius: 8
                    }

                    contentItem: RowLayout {
                        spacing: 8

                        BusyIndicator {
                            visible: board.isTransferBusy
                            running: visible
                            padding: 0
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                        }
                        Label {
                            visible: board.isTransferBusy
                            text: qsTr("Sending…")
                            color: Theme.secondary
                            font.pixelSize: Theme.titleSize
                            font.weight: Font.DemiBold
                        }
                        SymbolIcon {
                            visible: !board.isTransferBusy
                            symbol: board.ampIcon
                            size: Theme.titleSize
                            color: Theme.accent
                        }
                        Label {
                            visible: !board.isTransferBusy
                            Layout.fillWidth: true
                            text: board.headerTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.primary
                            font.pixelSize: Theme.titleSize
                            font.weight: Font.DemiBold
                        }
                        SymbolIcon {
                            visible: !board.isTransferBusy
                            symbol: "chevron.down"
                            size: Theme.calloutSize
                            color: Theme.secondary
                        }
                    }
                    background: Item { }

                    ToneMenu {
                        id: toneMenu
                        objectName: "toneMenu"
                        y: toneMenuButton.height + 4
                        board: board
                    }
                }

                Item { Layout.fillWidth: true }

                SymbolButton {
                    objectName: "newToneButton"
                    symbol: "plus.circle"
                    text: qsTr("New Tone")
                    onClicked: board.openAmpPicker()
                }
                CircleSymbolButton {
                    objectName: "saveToneButton"
                    symbol: "square.and.arrow.down"
                    text: qsTr("Save Tone")
                    toolTipText: board.saveToneToolTip
                    enabled: board.canSaveOrUndo
                    opacity: board.saveUndoOpacity
                    onClicked: board.saveTone()
                }
                CircleSymbolButton {
                    objectName: "undoButton"
                    symbol: "arrow.uturn.backward"
                    text: qsTr("Undo Changes")
                    enabled: board.canSaveOrUndo
                    opacity: board.saveUndoOpacity
                    onClicked: board.undoToneChanges()
                }
            }

            RowLayout {
                id: namingRow
                objectName: "namingRow"
                visible: board.isCreatingTone
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                SymbolIcon {
                    symbol: "music.note"
                    size: Theme.titleSize
                    color: Theme.accent
                }
                TextField {
                    id: nameField
                    objectName: "toneNameField"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 360
                    placeholderText: qsTr("Tone name")
                    text: board.toneName
                    font.pixelSize: Theme.titleSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    background: Item { }
                    onTextEdited: board.toneName = text
                    onAccepted: board.commitNewToneName()
                    onVisibleChanged: if (visible) forceActiveFocus()

                    transform: Translate {
                        x: board.shakeOffset
                        Behavior on x {
                            SpringAnimation { spring: 6; damping: board.shakeDamping; epsilon: 0.2 }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                SymbolButton {
                    objectName: "saveNameButton"
                    symbol: "checkmark.circle.fill"
                    text: qsTr("Save")
                    highlighted: true
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: board.saveNameToolTip
                    onClicked: board.commitNewToneName()
                }
                SymbolButton {
                    objectName: "discardButton"
                    symbol: "xmark.circle"
                    text: qsTr("Discard")
                    onClicked: board.cancelNewTone()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.overlay(0.1, 0.1)
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            opacity: board.lowerAreaOpacity
            enabled: board.lowerAreaEnabled

            ChainRow {
                Layout.fillWidth: true
                board: board
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.overlay(0.1, 0.1)
            }

            Flickable {
                id: slotList
                objectName: "slotList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: cards.height + 32
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }

                // Tab to a card below the fold scrolls it into view.
                FocusScroller {
                    flickable: slotList
                }

                Column {
                    id: cards
                    x: 16
                    y: 16
                    width: slotList.width - 32
                    spacing: 12

                    Repeater {
                        id: cardRepeater
                        model: board.slotCount

                        delegate: EffectSlotView {
                            required property int index

                            objectName: "slotCard" + index
                            width: cards.width
                            environment: root.environment
                            slotIndex: index
                            expanded: board.expandedSlotIndex === index
                            onExpandToggleRequested: board.toggleSlot(index)
                        }
                    }
                }

                NumberAnimation {
                    id: scrollAnimation
                    target: slotList
                    property: "contentY"
                    duration: 250
                    easing.type: Easing.InOutQuad
                }

                // Brings an expanded card's top edge to the top, once the
                // card has grown.
                Timer {
                    id: scrollTimer
                    property int slot: -1
                    interval: 30
                    onTriggered: {
                        const card = cardRepeater.itemAt(slot)
                        if (!card)
                            return
                        scrollAnimation.to = Math.max(0, Math.min(cards.y + card.y - 8,
                                                                  slotList.contentHeight - slotList.height))
                        scrollAnimation.restart()
                    }
                }
                Connections {
                    target: board
                    function onScrollToSlotRequested(index) {
                        scrollTimer.slot = index
                        scrollTimer.restart()
                    }
                }
            }
        }

        // The save hint under the cards, in a strip of its own that stays
        // while the hint fades: it never lies over a card and nothing moves
        // when it comes and goes.
        Label {
            id: saveHint
            objectName: "saveHint"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 12
            text: board.hintText
            color: Theme.tertiary
            font.pixelSize: Theme.calloutSize
            opacity: board.hintOpacity
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }


    // A save that was refused, or a saved tone that could not be sent.
    ErrorBanner {
        objectName: "boardError"
        anchors.horizontalCenter: parent.horizontalCenter
        // Just over the save hint's strip.
        anchors.bottom: parent.bottom
        anchors.bottomMargin: saveHint.height + saveHint.Layout.topMargin + saveHint.Layout.bottomMargin + 8
        width: Math.min(implicitWidth, parent.width - 32)
        text: board.errorText
        onDismissed: board.dismissError()
    }

    Sheet {
        sheetWidth: 360
        sheetHeight: 480
        shown: board.showAmpPicker
        onClosed: board.showAmpPicker = false
        content: Component {
            NewToneAmpPicker {
                objectName: "ampPicker"
                environment: root.environment
                onSelected: (dspId) => board.createNewTone(dspId)
                onDismissed: board.showAmpPicker = false
            }
        }
    }

    Sheet {
        sheetWidth: 360
        sheetHeight: 440
        shown: board.showToneManager
        onClosed: board.showToneManager = false
        content: Component {
            ToneManagerSheet {
                objectName: "toneManager"
                environment: root.environment
                tones: board.userTones
                onDismissed: board.showToneManager = false
            }
        }
    }
}
