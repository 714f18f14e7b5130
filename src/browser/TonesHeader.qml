// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews
import Ampwright.Browser

// The bar at the top of the tone browser: "Tones", the source picker and
// the search field, writing the store's source and search text.
Item {
    id: root

    required property ViewEnvironment environment
    readonly property alias viewModel: header

    implicitHeight: row.implicitHeight + 20
    implicitWidth: row.implicitWidth + 32

    TonesHeaderModel {
        id: header
        environment: root.environment
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 16

        Label {
            text: qsTr("Tones")
            color: Theme.primary
            font.pixelSize: Theme.title2Size
            font.bold: true
        }

        Row {
            id: picker
            objectName: "sourcePicker"
            spacing: 2
            // One stop of the Tab chain; Left and Right pick the source.
            activeFocusOnTab: true
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("Source")
            Keys.onPressed: (event) => event.accepted = header.handleSourceKey(event.key)
            ButtonGroup { id: segments }
            Repeater {
                model: header.sources
                AbstractButton {
                    id: segment
                    required property string modelData
                    required property int index
                    objectName: "sourceSegment" + index
                    text: modelData
                    checkable: true
                    checked: header.sourceIndex === index
                    focusPolicy: Qt.NoFocus
                    ButtonGroup.group: segments
                    Accessible.role: Accessible.PageTab
                    onClicked: header.pickSource(index)
                    // As wide as its text in bold, chosen or not, so no
                    // segment moves as the choice does.
                    implicitWidth: boldWidth.advanceWidth + 24
                    implicitHeight: label.implicitHeight + 10
                    TextMetrics {
                        id: boldWidth
                        text: segment.text
                        font.pixelSize: Theme.calloutSize
                        font.weight: Font.DemiBold
                    }
                    FocusRing {
                        around: segment
                        shown: segment.checked && picker.activeFocus
                        radius: 8
                    }
                    background: Rectangle {
                        radius: 6
                        color: segment.checked ? Theme.accent : (segment.hovered ? Theme.overlay(0.14, 0.10) : Theme.overlay(0.08, 0.05))
                        border.width: 0.5
                        border.color: Theme.overlay(0.16, 0.14)
                    }
                    contentItem: Text {
                        id: label
                        text: segment.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: segment.checked ? "white" : Theme.primary
                        font.pixelSize: Theme.calloutSize
                        font.weight: segment.checked ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        Rectangle {
            id: searchCapsule
            Layout.preferredWidth: 260
            implicitHeight: capsule.implicitHeight + 12
            radius: height / 2
            color: header.capsuleColor

            FocusRing {
                around: searchCapsule
                shown: field.activeFocus
                radius: searchCapsule.radius + 2
            }

            RowLayout {
                id: capsule
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                SymbolIcon {
                    symbol: "magnifyingglass"
                    size: Theme.bodySize
                    color: Theme.secondary
                }
                TextField {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: header.placeholder
                    placeholderTextColor: Theme.tertiary
                    color: Theme.primary
                    text: header.searchText
                    background: null
                    padding: 0
                    font.pixelSize: Theme.bodySize
                    Accessible.name: qsTr("Search tones")
                    onTextEdited: header.searchText = text
                }
                AbstractButton {
                    id: clearButton
                    objectName: "clearSearch"
                    visible: header.showsClearButton
                    focusPolicy: Qt.StrongFocus
                    implicitWidth: Theme.bodySize + 2
                    implicitHeight: Theme.bodySize + 2
                    Accessible.name: qsTr("Clear Search")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Clear Search")
                    onClicked: header.clearSearch()
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: "xmark.circle.fill"
                            size: Theme.bodySize
                            color: Theme.secondary
                        }
                    }
                    FocusRing {
                        around: clearButton
                        radius: width / 2 + 2
                    }
                }
            }
        }
    }
}
