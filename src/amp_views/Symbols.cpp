// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

bool Symbols::has(const QString &name)
{
    // An empty name counts as missing without a file lookup, so render() draws the fallback symbol
    // for it.
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QString Symbols::resourcePath(const QString &name)
{
    return QStringLiteral(":/Ampwright/AmpViews/symbols/") + name + QStringLiteral(".svg");
}

QImage Symbols::render(const QString &name, const QColor &color, const QSize &size)
{
    // The image starts fully transparent. An empty size, or an SVG that will not load, returns it
    // blank, and areas the drawing does not cover stay transparent after the SourceIn fill below.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size.isEmpty())
        return image;
    // A name with no SVG in the symbols folder is drawn as fallbackName().
    QSvgRenderer renderer(resourcePath(has(name) ? name : fallbackName()));
    if (!renderer.isValid())
        return image;
    QSizeF drawn = renderer.defaultSize();
    // Fits the SVG's own size into `size` with its aspect kept. Example: a 24 x 24 drawing in a 48
    // x 32 item scales to 32 x 32 and is placed at x 8, y 0.
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2,
        drawn.width(), drawn.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    // Keep the drawing's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}
