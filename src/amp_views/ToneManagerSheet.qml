// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// "My Tones": the saved tones its presenter passes, to rename (pencil) or
// delete (trash, or Delete on the selected rows).
Item {
    id: root

    required property ViewEnvironment environment
    required property UserToneListModel tones
    readonly property alias viewModel: sheet

    signal dismissed()

    implicitWidth: 360
    implicitHeight: 440

    ToneManagerModel {
        id: sheet
        environment: root.environment
        tones: root.tones
        onDismissed: root.dismissed()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 20
            Layout.bottomMargin: 12

            Label {
                text: qsTr("My Tones")
                color: Theme.primary
                font.pixelSize: Theme.title2Size
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "doneButton"
                text: qsTr("Done")
                onClicked: sheet.done()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.overlay(0.1, 0.1)
        }

        Item {
            visible: sheet.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true

            // "No saved tones", or why the saved tones are not there.
            Label {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 40)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: sheet.emptyText
                color: Theme.secondary
                font.pixelSize: Theme.bodySize
            }
        }

        ListView {
            id: list
            objectName: "toneList"
            visible: !sheet.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            model: sheet.rows
            topMargin: 6
            bottomMargin: 6
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            // The arrows choose a row, Return renames it, Delete deletes what
            // is chosen; the pencil and the trash are for the pointer.
            activeFocusOnTab: true
            keyNavigationEnabled: false
            currentIndex: sheet.cursorRow
            Accessible.role: Accessible.List
            Accessible.name: qsTr("My Tones")
            Keys.onPressed: (event) => event.accepted = sheet.handleKey(event.key, event.modifiers)
            // A rename ended: the keyboard is back on the list.
            Connections {
                target: sheet
                function onRenamingChanged() {
                    if (!sheet.isRenaming)
                        list.forceActiveFocus(Qt.OtherFocusReason)
                }
            }

            delegate: Item {
                id: row

                required property int index
                required property string name
                required property string categoryText
                required property string symbol
                required property int gainCategoryIndex
                required property bool renaming
                required property bool selected

                objectName: "toneRow" + index
                width: ListView.view.width
                height: content.implicitHeight + 4 + 12

                Rectangle {
                    id: rowBackground
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: 6
                    color: row.selected ? Theme.faded(Theme.accent, 0.22) : "transparent"
                }
                FocusRing {
                    around: rowBackground
                    shown: row.index === sheet.cursorRow && list.activeFocus && !row.renaming
                    radius: 8
                    inset: 1
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: (mouse) => {
                        sheet.clickRow(row.index, mouse.modifiers)
                        list.forceActiveFocus()
                    }
                }

                RowLayout {
                    id: content
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Item {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: row.symbol
                            size: Theme.bodySize + 2
                            color: Theme.gainCategoryColor(row.gainCategoryIndex)
                        }
                    }

                    TextField {
                        objectName: "renameField"
                        visible: row.renaming
                        Layout.fillWidth: true
                        placeholderText: qsTr("Name")
                        text: sheet.renameText
                        onTextEdited: sheet.renameText = text
                        onAccepted: sheet.commitRename()
                        // Hidden as the rename ends, it lets the focus go: the
                        // list (a focus scope) would otherwise hand the keys on
                        // to a field no longer shown.
                        onVisibleChanged: {
                            if (visible)
                                forceActiveFocus()
                            else
                                focus = false
                        }
                        // Escape ends the rename, not the sheet.
                        Keys.onEscapePressed: sheet.cancelRename()
                    }
                    // The default button: Return in the field does the same.
                    ProminentButton {
                        objectName: "renameSaveButton"
                        visible: row.renaming
                        text: qsTr("Save")
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 4
                        bottomPadding: 4
                        font.pixelSize: Theme.calloutSize
                        onClicked: sheet.commitRename()
                    }
                    Button {
                        objectName: "renameCancelButton"
                        visible: row.renaming
                        text: qsTr("Cancel")
                        font.pixelSize: Theme.calloutSize
                        onClicked: sheet.cancelRename()
                    }

                    Column {
                        visible: !row.renaming
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.primary
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.Medium
                        }
                        Label {
                            text: row.categoryText
                            color: Theme.secondary
                            font.pixelSize: Theme.captionSize
                        }
                    }
                    AbstractButton {
                        objectName: "renameButton"
                        visible: !row.renaming
                        implicitWidth: 24
                        implicitHeight: 24
                        focusPolicy: Qt.NoFocus
                        Accessible.name: qsTr("Rename")
                        onClicked: sheet.startRename(row.index)
                        contentItem: SymbolIcon {
                            symbol: "pencil"
                            size: Theme.bodySize
                            color: Theme.secondary
                        }
                        background: Item { }
                    }
                    AbstractButton {
                        objectName: "deleteButton"
                        visible: !row.renaming
                        implicitWidth: 24
                        implicitHeight: 24
                        focusPolicy: Qt.NoFocus
                        Accessible.name: qsTr("Delete")
                        onClicked: sheet.deleteTone(row.index)
                        contentItem: SymbolIcon {
                            symbol: "trash"
                            size: Theme.bodySize
                            color: Theme.faded(Theme.destructive, 0.7)
                        }
                        background: Item { }
                    }
                }
            }
        }
    }

    // A rename or deletion that did not happen, over the sheet's foot.
    ErrorBanner {
        objectName: "toneManagerError"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: Math.min(implicitWidth, parent.width - 32)
        text: sheet.errorText
        onDismissed: sheet.dismissError()
    }
}
