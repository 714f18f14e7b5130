// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneGridColumns.h"

#include <algorithm>
#include <cmath>

ToneGridColumns ToneGridColumns::forWidth(double width)
{
    // Written as !(width > 0) so that NaN, zero and negative widths all give the default single
    // column of 240.
    if (!(width > 0))
        return {};
    // For width 516: (516 + 18) / (240 + 18) ≈ 2.07, giving 2 columns, each (516 − 18) / 2 = 249
    // wide. For width 1000 the result is 3 columns, each clamped from 321.3 to 260.
    const int count = std::max(1, int(std::floor((width + spacing) / (minimumItemWidth + spacing))));
    const double shared = (width - spacing * (count - 1)) / count;
    return { count, std::clamp(shared, 0.0, maximumItemWidth) };
}
