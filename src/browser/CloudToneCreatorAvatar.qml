// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// A ToneShare creator's round picture, 26 across, with the "guitars"
// placeholder while there is none.
CloudToneImage {
    width: 26
    height: 26
    radius: 13
    iconSize: Theme.captionSize
}
