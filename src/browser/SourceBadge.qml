// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// Where a tone comes from, as a small symbol; reports whether the pointer
// is over it through `hovered`.
SymbolIcon {
    id: root

    required property string label
    readonly property alias hovered: hover.hovered

    size: Theme.caption2Size + 2
    Accessible.name: label

    HoverHandler {
        id: hover
    }
}
