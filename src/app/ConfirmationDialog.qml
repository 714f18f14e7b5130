// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ampwright.AmpViews

// A modal question over the middle of the window: a title, a message and
// two buttons, Cancel and the action.
//
// A popup lies in the window's overlay and takes its palette once, when it
// is made; after a switch between light and dark it kept the old one while
// the labels bound to the theme followed (white text on a light box).  Its
// palette, title, message and buttons are bound to the theme here, so all
// of them follow the appearance and the theme while it is open.
Dialog {
    id: dialog

    property string message
    property string actionText
    property bool destructive: false
    readonly property alias actionButton: action
    signal confirmed()

    anchors.centerIn: Overlay.overlay
    width: 320
    modal: true
    padding: 16
    topPadding: 8

    ThemePalette {
        theme: Theme
        target: dialog
    }

    // The buttons keep the palette they were made with as well.
    component ThemedButton: Button {
        id: themedButton
        ThemePalette {
            theme: Theme
            target: themedButton
        }
        FocusRing {
            around: themedButton
            radius: 6
        }
    }

    background: SheetFrame {
        objectName: "dialogFrame"
    }

    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        visible: dialog.title.length > 0
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        leftPadding: 16
        rightPadding: 16
        topPadding: 16
        color: Theme.primary
        font.pixelSize: Theme.headlineSize
        font.bold: true
    }

    contentItem: Label {
        objectName: "dialogMessage"
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.primary
        font.pixelSize: Theme.bodySize
    }

    footer: DialogButtonBox {
        padding: 12
        background: null
        ThemedButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        ThemedButton {
            id: action
            text: dialog.actionText
            DialogButtonBox.buttonRole: dialog.destructive ? DialogButtonBox.DestructiveRole
                                                           : DialogButtonBox.AcceptRole
            onClicked: dialog.confirmed()
            // A destructive action says so in red.
            contentItem: Label {
                objectName: "actionLabel"
                text: action.text
                font: action.font
                color: dialog.destructive ? Theme.destructiveText : Theme.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
