// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls

// A menu of the menu bar, as wide as its widest command with its shortcut
// (the style's menus keep one fixed width, which cuts a long command and
// its shortcut short).
Menu {
    id: menu

    // The menu's title in the bar; the bar's delegate sets it.
    property Item titleItem: null

    // A menu closed while the pointer rests on its title (Escape, or a
    // command chosen from the keyboard) leaves the bar as if the menu were
    // still open: the title stays highlighted for good, and the next title
    // the pointer crosses opens its menu.  A title disabled for the moment
    // of closing lets the bar go; this handler runs before the bar's own.
    onAboutToHide: if (titleItem) titleItem.enabled = false
    onClosed: if (titleItem) titleItem.enabled = true

    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.contentItem)
                widest = Math.max(widest, entry.leftPadding + entry.contentItem.implicitWidth
                                  + entry.rightPadding + leftPadding + rightPadding)
        }
        return Math.ceil(widest)
    }
}
