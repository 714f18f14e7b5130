// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

#include <cmath>
#include <cstdlib>

// How a sheet's frame stands off the window behind it in a grab of its
// window: near the bottom of its left edge, the hairline differs from the
// sheet's face inside it and from the window outside it; and, where the
// window is light enough for a shadow to show, the window just below the
// sheet is darker than the window farther down.
struct SheetEdge
{
    // The first failure for `frame` (the item the frame fills) in `image`,
    // or an empty text.
    static QString failure(const QImage &image, const QQuickItem *frame, bool shadowShows)
    {
        if (image.isNull() || !frame || !frame->window())
            return QStringLiteral("no picture or no frame");
        const qreal scale = image.width() / qreal(frame->window()->width());
        const QRectF edge = frame->mapRectToScene(QRectF(QPointF(0, 0), frame->size()));
        const auto pixel = [&](QPointF at) {
            return image.pixelColor(int(std::floor(at.x() * scale)), int(std::floor(at.y() * scale)));
        };
        const qreal y = edge.bottom() - 14;
        const QColor line = pixel({ edge.left() + 0.5, y });
        const QColor face = pixel({ edge.left() + 6, y });
        const QColor outside = pixel({ edge.left() - 3, y });
        if (distance(line, face) <= 12)
            return QStringLiteral("the sheet's edge does not stand off its face");
        if (distance(line, outside) <= 12)
            return QStringLiteral("the sheet's edge does not stand off the window behind it");
        if (!shadowShows)
            return {};
        const QColor near = pixel({ edge.center().x(), edge.bottom() + 5 });
        const QColor far = pixel({ edge.center().x(), edge.bottom() + 50 });
        if (lightness(far) - lightness(near) < 9)
            return QStringLiteral("the sheet casts no shadow on the window below it");
        return {};
    }

    static int distance(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }
    static int lightness(const QColor &c) { return c.red() + c.green() + c.blue(); }
};
