// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"

#include <QPalette>

// The look of the Qt Quick controls: the Fusion style, and the palette it
// draws with in each appearance.  The controls take the palette of the item
// they lie in (ThemeBackground sets it from the theme), not the
// application's: Qt Quick Controls 6.4 read that only once.

// Chooses the Fusion style, and lets Return press a focused button as Space
// does (KeyActivation); call before the first view is loaded.
void useControlsStyle();

// The palette the Qt Quick controls draw with in each appearance.
// Linux gives no dark palette of its own to an application that follows the
// desktop's colour scheme, so it is set here for both.
QPalette controlsPalette(ColorScheme scheme);
