// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The card grid of the Tones tab with the page bar under it.  The rows come
// from the view-model for the grid's width, so the list view makes cards
// only for the rows it shows.
Item {
    id: root

    required property ViewEnvironment environment
    // A list of CloudTone, the saved tones (lists of UserTone).
    property var items
    property bool showsLocalTones: false
    property var userTones
    property var favoritedUserTones
    property bool offersUserToneInfo: false
    readonly property alias viewModel: grid

    signal userToneInfoRequested(var tone)

    // The tool tip of a header's button.  The controls' shared tool tip
    // keeps the palette of the appearance it was first shown in (light
    // after a switch to dark); this one's follows the theme.
    component HeaderToolTip: ToolTip {
        id: headerToolTip
        ThemePalette {
            theme: Theme
            target: headerToolTip
        }
    }

    TonesGridContentModel {
        id: grid
        environment: root.environment
        items: root.items
        showsLocalTones: root.showsLocalTones
        userTones: root.userTones
        favoritedUserTones: root.favoritedUserTones
        offersUserToneInfo: root.offersUserToneInfo
        window: root.Window.window
        availableWidth: Math.max(list.width - 32, 0)
        onUserToneInfoRequested: tone => root.userToneInfoRequested(tone)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "toneGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: grid.rows
            spacing: 18
            topMargin: 12
            bottomMargin: 12
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            // One stop of the Tab chain: the arrows move the cursor over the
            // cards, Return and Space send its tone, and Tab goes on to the
            // heart and the info button of the card under it.
            activeFocusOnTab: true
            keyNavigationEnabled: false
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Tones")
            Keys.onPressed: (event) => event.accepted = grid.handleKey(event.key)
            // The cursor shows when the list itself takes the focus (Tab), not
            // when a click on a card's button gives it to that button: a
            // cursor placed then would redraw the card under the click.
            onActiveFocusChanged: if (activeFocus && Window.activeFocusItem === list) grid.focusEntered()
            // Tab meets the headers' buttons and the cursor's card as the
            // rows read, and Tab into the grid lands on its cursor.
            ListViewTabOrder {
                view: list
                stopRows: grid.tabStopRows
                listRow: grid.cursorRow
            }
            Connections {
                target: grid
                function onCursorChanged() {
                    if (grid.cursorRow >= 0)
                        list.positionViewAtIndex(grid.cursorRow, ListView.Contain)
                }
            }
            // The rows of full width, centred; a short last row starts at
            // the same left edge as the others.
            readonly property real rowWidth: grid.columnCount * grid.cardWidth + (grid.columnCount - 1) * 18
            readonly property real rowX: Math.max((width - rowWidth) / 2, 16)

            delegate: Item {
                id: rowItem
                required property int index
                required property int kind
                required property var cards

                // A row put aside for reuse is only culled by the list: hidden
                // here, so that Tab passes its controls by.
                property bool pooled: false
                visible: !pooled
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false

                width: list.width
                height: kind === TonesGridRows.CardRow ? cardRow.implicitHeight
                                                       : header.implicitHeight
                                                         + (kind === TonesGridRows.CloudHeader ? 8 : 0)

                RowLayout {
                    id: header
                    visible: rowItem.kind !== TonesGridRows.CardRow
                    x: list.rowX
                    y: rowItem.kind === TonesGridRows.CloudHeader ? 8 : 0
                    width: list.rowWidth
                    spacing: 6

                    Label {
                        text: rowItem.kind === TonesGridRows.LocalHeader ? grid.localSectionTitle : qsTr("ToneShare")
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.headlineSize
                        font.weight: Font.DemiBold
                        color: Theme.secondary
                    }
                    AbstractButton {
                        id: manageButton
                        objectName: "manageTonesButton"
                        FocusRing {
                            around: manageButton
                            radius: 6
                        }
                        visible: rowItem.kind === TonesGridRows.LocalHeader && grid.showsManageButton
                        implicitWidth: 22
                        implicitHeight: 22
                        hoverEnabled: true
                        Accessible.name: qsTr("Manage Tones")
                        HeaderToolTip {
                            visible: manageButton.hovered
                            text: qsTr("Manage Tones")
                        }
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: "slider.horizontal.3"
                                size: Theme.calloutSize
                                color: Theme.secondary
                            }
                        }
                        onClicked: grid.openToneManager()
                    }
                    AbstractButton {
                        id: refreshButton
                        objectName: "refreshButton"
                        FocusRing {
                            around: refreshButton
                            radius: 6
                        }
                        visible: rowItem.kind === TonesGridRows.CloudHeader
                        enabled: grid.refreshEnabled
                        implicitWidth: 22
                        implicitHeight: 22
                        hoverEnabled: true
                        Accessible.name: qsTr("Refresh from ToneShare")
                        HeaderToolTip {
                            visible: refreshButton.hovered
                            text: qsTr("Refresh from ToneShare")
                        }
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: "arrow.clockwise"
                                size: Theme.calloutSize
                                color: Theme.secondary
                                rotation: grid.refreshRotation
                                Behavior on rotation {
                                    NumberAnimation { duration: 600; easing.type: Easing.InOutQuad }
                                }
                            }
                        }
                        onClicked: grid.refresh()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                Row {
                    id: cardRow
                    visible: rowItem.kind === TonesGridRows.CardRow
                    x: list.rowX
                    spacing: 18

                    Repeater {
                        model: rowItem.kind === TonesGridRows.CardRow ? rowItem.cards : []

                        delegate: Loader {
                            id: cardSlot
                            required property var modelData
                            // The keyboard's cursor is on this card, in a grid that
                            // has the focus (the card's own buttons may have it).
                            readonly property bool hasCursor: modelData.cursor && list.activeFocus
                            width: grid.cardWidth
                            sourceComponent: modelData.local ? localCard : cloudCard

                            FocusRing {
                                around: cardSlot
                                shown: cardSlot.hasCursor
                                radius: 14
                                inset: 3
                            }

                            Component {
                                id: localCard
                                UserToneCard {
                                    environment: root.environment
                                    toneId: cardSlot.modelData.toneId
                                    isSelected: cardSlot.modelData.selected
                                    hasKeyboardCursor: cardSlot.hasCursor
                                    hasInfo: grid.offersUserToneInfo
                                    hasFavorite: true
                                    onClicked: grid.sendUserTone(toneId)
                                    onInfoTapped: grid.showUserToneInfo(toneId)
                                    onFavoriteTapped: grid.toggleUserToneFavorite(toneId)
                                    onExportRequested: grid.exportUserTone(toneId)
                                }
                            }
                            Component {
                                id: cloudCard
                                CloudToneGridCard {
                                    environment: root.environment
                                    gridModel: grid
                                    card: cardSlot.modelData
                                    hasKeyboardCursor: cardSlot.hasCursor
                                }
                            }
                        }
                    }
                }
            }
        }

        TonesPaginationControls {
            id: paginationBar
            objectName: "paginationControls"
            Layout.fillWidth: true
            visible: grid.showsPagination
            environment: root.environment
        }
    }

    // A clicked card whose tone did not reach the amp, over the grid's foot.
    ErrorBanner {
        objectName: "gridSendError"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (paginationBar.visible ? paginationBar.height : 0) + 12
        width: Math.min(implicitWidth, parent.width - 32)
        text: grid.sendError
        onDismissed: grid.dismissSendError()
    }

    // "Manage Tones": the saved tones' manager as a modal sheet.
    Sheet {
        sheetWidth: 360
        sheetHeight: 440
        shown: grid.showToneManager
        onClosed: grid.showToneManager = false
        content: Component {
            ToneManagerSheet {
                objectName: "toneManager"
                environment: root.environment
                tones: UserToneListModel {
                    environment: root.environment
                }
                onDismissed: grid.showToneManager = false
            }
        }
    }
}
