// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

// `rgb`'s red, green and blue at `alpha` (0 to 1) of full opacity, whatever
// opacity `rgb` has itself: how a test states the colour of a see-through
// fill (the theme's text colour at 8 %, white at 16 %) on its own terms.
inline QColor atAlpha(QColor rgb, double alpha)
{
    rgb.setAlphaF(float(alpha));
    return rgb;
}
