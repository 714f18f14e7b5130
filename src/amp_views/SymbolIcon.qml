// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// One symbol of the symbol set, drawn in one colour, `size` pixels square.
// The size is the symbol's implicit size, so a layout that hid it (a row
// left invisible while another layout showed) gives it its size back.
SymbolItem {
    required symbol
    property real size: Theme.bodySize

    color: Theme.primary
    implicitWidth: size
    implicitHeight: size
}
