// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// The picture's silhouette in `color`, spread over about `radius` pixels:
// shrunk and enlarged again with smoothing, which blurs without a shader.
QImage glow(const QImage &picture, const QColor &color, qreal radius)
{
    // A radius of zero or less, a fully transparent colour or a null picture gives a null image,
    // so that glow adds nothing.
    if (radius <= 0 || color.alpha() == 0 || picture.isNull())
        return {};
    QImage tinted(picture.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter painter(&tinted);
        painter.drawImage(0, 0, picture);
        // SourceIn keeps the fill only where the picture already has alpha, giving its silhouette
        // in the glow colour with the same soft edges.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    // The shrink factor is half the radius, held between 2 and 16: radius 10 shrinks a
    // 200-pixel-wide image to 40 pixels before it is enlarged back, and no side drops below one
    // pixel.
    const qreal factor = std::clamp(radius / 2.0, 2.0, 16.0);
    const QSize small(std::max(1, int(tinted.width() / factor)), std::max(1, int(tinted.height() / factor)));
    return tinted.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(tinted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ArtworkItem::ArtworkItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Every setter ends here: the single changed signal stands for all five properties, and update
// schedules a repaint.
void ArtworkItem::touch()
{
    emit changed();
    update();
}

void ArtworkItem::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    touch();
}

void ArtworkItem::setGlowColor(const QColor &color)
{
    if (m_glowColor == color)
        return;
    m_glowColor = color;
    touch();
}

void ArtworkItem::setGlowRadius(qreal radius)
{
    if (qFuzzyCompare(m_glowRadius, radius))
        return;
    m_glowRadius = radius;
    touch();
}

void ArtworkItem::setInnerGlowColor(const QColor &color)
{
    if (m_innerGlowColor == color)
        return;
    m_innerGlowColor = color;
    touch();
}

void ArtworkItem::setInnerGlowRadius(qreal radius)
{
    if (qFuzzyCompare(m_innerGlowRadius, radius))
        return;
    m_innerGlowRadius = radius;
    touch();
}

QImage ArtworkItem::render(const QString &source, const QSize &size)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An SVG without a default size is fitted as if it had the target's size, so it fills the
    // target; a square SVG in 200 by 100 becomes 100 by 100 at x 50, y 0.
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
    const QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return image;
}

void ArtworkItem::paint(QPainter *painter)
{
    // Work is done in device pixels so the glows and edges stay sharp on dense screens; with no
    // window the ratio is 1.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return;
    // Room for the larger glow on each side: a 100-point item at ratio 2 with radius 8 leaves the
    // shape 200 − 32 = 168 pixels square.
    const qreal inset = std::max(m_glowRadius, m_innerGlowRadius) * dpr;
    const QSize inner(int(pixels.width() - 2 * inset), int(pixels.height() - 2 * inset));
    const QImage shape = render(m_source, inner);
    // An unreadable source, or an inset that leaves no room, paints nothing at all.
    if (shape.isNull())
        return;
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter place(&picture);
        place.drawImage(QPointF(inset, inset), shape);
    }
    // Outer glow, then inner glow, then the picture, so the picture sits on top of both glows.
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter compose(&drawn);
        compose.drawImage(0, 0, glow(picture, m_glowColor, m_glowRadius * dpr));
        compose.drawImage(0, 0, glow(picture, m_innerGlowColor, m_innerGlowRadius * dpr));
        compose.drawImage(0, 0, picture);
    }
    // Tagged with the ratio and drawn into the item's logical rectangle, each image pixel lands on
    // one device pixel.
    drawn.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), drawn);
}
