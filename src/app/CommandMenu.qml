// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls

// A menu of the menu bar, as wide as its widest command with its shortcut
// (the style's menus keep one fixed width, which cuts a long command and
// its shortcut short).
Menu {
    id: menu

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
