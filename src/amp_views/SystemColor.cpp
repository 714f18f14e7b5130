// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemColor.h"

QColor systemColor(SystemColor color, ColorScheme scheme)
{
    // Any scheme other than Dark takes the light shade.
    const bool dark = scheme == ColorScheme::Dark;
    // Every enumerator returns its pair here. Each dark shade is the brighter one, so it reads on
    // dark backgrounds.
    switch (color) {
    case SystemColor::Gray:
        return dark ? QColor(152, 152, 158) : QColor(138, 138, 144);
    case SystemColor::Cyan:
        return dark ? QColor(90, 205, 245) : QColor(0, 165, 215);
    case SystemColor::Orange:
        return dark ? QColor(255, 162, 45) : QColor(240, 135, 0);
    case SystemColor::Red:
        return dark ? QColor(255, 82, 72) : QColor(226, 52, 46);
    case SystemColor::Purple:
        return dark ? QColor(195, 110, 242) : QColor(165, 78, 212);
    case SystemColor::Blue:
        return dark ? QColor(40, 145, 255) : QColor(0, 112, 232);
    case SystemColor::Teal:
        return dark ? QColor(75, 198, 208) : QColor(34, 155, 166);
    case SystemColor::Green:
        return dark ? QColor(52, 206, 92) : QColor(40, 170, 70);
    }
    // Only a value outside the enum reaches this line, and it gets an invalid QColor.
    return {};
}
