// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews

// The window background of the chosen colour theme in the current
// appearance.  The controls of every view inside it take its palette, so
// views lie in one (the connection screen is one; the view harness puts
// each view in one).
DiagonalGradient {
    id: background

    startColor: Theme.backgroundStart
    endColor: Theme.backgroundEnd

    ThemePalette {
        theme: Theme
        target: background
    }
}
