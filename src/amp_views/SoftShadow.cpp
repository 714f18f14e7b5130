// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoftShadow.h"

#include "SharedTextures.h"
#include "TexturePiecesNode.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace {

// One pass of a box blur of `radius` over the alpha values of each line
// (`horizontal`) or column.
void boxBlur(QImage &mask, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int width = mask.width();
    const int height = mask.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    uchar *const bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    // From one value of a line to the next.
    const qsizetype step = horizontal ? 1 : stride;
    std::vector<int> source(static_cast<std::size_t>(length));
    const int span = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *const start = bits + (horizontal ? line * stride : line);
        for (int i = 0; i < length; ++i)
            source[std::size_t(i)] = start[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = uchar(sum / span);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? source[std::size_t(out)] : 0;
            sum += (in < length) ? source[std::size_t(in)] : 0;
        }
    }
}

// `mask` as coverage of `color`.
QImage tinted(const QImage &mask, const QColor &color)
{
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb rgb = color.rgb();
    const int alpha = color.alpha();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            out[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), in[x] * alpha / 255));
    }
    return shadow;
}

// A length in quarter pixels, as the key of a drawing holds it.
int quarters(qreal pixels)
{
    return qRound(pixels * 4);
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void SoftShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SoftShadow::setBlurRadius(qreal radius)
{
    if (qFuzzyCompare(m_blurRadius, radius))
        return;
    m_blurRadius = radius;
    emit blurRadiusChanged();
    update();
}

void SoftShadow::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void SoftShadow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QImage SoftShadow::blurredMask(const QSize &size, qreal blur, qreal corner)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    if (size.isEmpty())
        return mask;
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(blur, blur, size.width() - 2 * blur, size.height() - 2 * blur), corner, corner);
        painter.fillPath(shape, Qt::black);
    }
    // Three box passes each way come close to a Gaussian blur.
    const int pass = qMax(1, int(blur / 3));
    for (int i = 0; i < 3; ++i) {
        boxBlur(mask, pass, true);
        boxBlur(mask, pass, false);
    }
    return mask;
}

int SoftShadow::edgeReach(qreal blur, qreal corner)
{
    // The shape's edge lies `blur` in, its corner reaches `corner` further,
    // and the blur spreads it by at most `blur` more.
    return int(std::ceil(2 * blur + corner)) + 1;
}

QSGNode *SoftShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<TexturePiecesNode *>(old);
    QQuickWindow *const win = window();
    const QRectF bounds(0, 0, width(), height());
    if (!win || bounds.isEmpty() || m_color.alpha() == 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new TexturePiecesNode;

    const qreal ratio = win->effectiveDevicePixelRatio();
    // The drawing follows its key to the quarter pixel.
    const qreal blur = quarters(m_blurRadius * ratio) / 4.0;
    const qreal corner = quarters(m_cornerRadius * ratio) / 4.0;
    const QColor color = m_color;
    const int reach = edgeReach(blur, corner);
    const qreal margin = reach / ratio;
    const QByteArray common = QByteArray::number(quarters(blur)) + ':' + QByteArray::number(quarters(corner))
        + ':' + QByteArray::number(color.rgba(), 16);

    if (bounds.width() > 2 * margin && bounds.height() > 2 * margin) {
        // A nine-patch of the shadow of a square just big enough for both
        // edges' reach and one pixel between them.
        const int side = 2 * reach + 1;
        const QByteArray key = "shadow:" + common;
        SharedTextures::Texture texture = SharedTextures::get(
            win, key, [=] { return tinted(blurredMask(QSize(side, side), blur, corner), color); });
        const qreal xs[] = { 0, margin, bounds.width() - margin, bounds.width() };
        const qreal ys[] = { 0, margin, bounds.height() - margin, bounds.height() };
        const qreal cut[] = { 0, qreal(reach), qreal(reach + 1), qreal(side) };
        // Corners pixel for pixel, edges and middle stretched along rows or
        // columns of one value.  All nine are images, filtered: pieces of
        // one kind meet without a seam wherever the shadow lies and however
        // it is scaled (a hovered card grows).  Unfiltered, the software
        // scene graph rounds a scaled piece's place and its size each on
        // their own, so neighbours overlapped or parted by a pixel: a line
        // through the shadow, and through whatever lets it show.
        QList<TexturePiecesNode::Piece> pieces;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                pieces.append({ texture.get(),
                    QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])),
                    QRectF(QPointF(cut[column], cut[row]), QPointF(cut[column + 1], cut[row + 1])),
                    QSGTexture::Linear });
            }
        }
        node->set(win, { texture }, pieces);
        return node;
    }

    // Too small for the patches to meet: the shadow of this very size.
    const QSize pixels(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio)));
    const QByteArray key = "shadow:" + common + ':' + QByteArray::number(pixels.width()) + 'x'
        + QByteArray::number(pixels.height());
    SharedTextures::Texture texture
        = SharedTextures::get(win, key, [=] { return tinted(blurredMask(pixels, blur, corner), color); });
    node->set(win, { texture }, { { texture.get(), bounds, QRectF(QPointF(0, 0), QSizeF(pixels)) } });
    return node;
}
