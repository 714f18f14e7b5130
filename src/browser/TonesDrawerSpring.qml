// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick

// The one animation of every drawer's opening and closing: it settles like
// a spring of response 0.44 s with damping 0.9 (no visible overshoot; three
// quarters of the way after 0.2 s, settled after 0.45 s).  Used on a
// drawer's x: `Behavior on x { TonesDrawerSpring {} }`.
NumberAnimation {
    duration: 450
    easing.type: Easing.OutQuad
}
