// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QRgb>

#include <algorithm>
#include <cmath>

// How well a text reads where it is drawn, in a grab of its window: the
// contrast ratio (1 to 21, as the accessibility guidelines count it)
// between the colour most of the text's box shows (what lies behind the
// text) and the pixel of the box farthest from it (the core of a glyph).
struct TextContrast
{
    static double of(const QImage &image, const QQuickItem *label)
    {
        const QRect box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()))
                              .toAlignedRect()
                              .intersected(image.rect());
        if (box.isEmpty())
            return 0;
        QHash<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[image.pixel(x, y) | 0xff000000];
        }
        QRgb behind = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                behind = it.key();
            }
        }
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, ratio(behind, it.key()));
        return best;
    }

    static double ratio(QRgb a, QRgb b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    static double luminance(QRgb rgb)
    {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    }
};
