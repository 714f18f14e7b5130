// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The translucent surface cards and bars lie on, with a hairline border
// that is white in the dark appearance and the text colour in the light one.
Rectangle {
    property real borderOpacityDark: 0.1
    property real borderOpacityLight: 0.08

    color: Theme.material
    border.width: 1
    border.color: Theme.overlay(borderOpacityDark, borderOpacityLight)
}
