// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureItem.h"

#include "SharedTextures.h"
#include "TexturePiecesNode.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace {

// A rectangle in quarter pixels, as the key of a drawing holds it.
QByteArray quarters(const QRectF &rect)
{
    // Each value is rounded to whole quarter pixels and ends with a comma, so x 10.3, y 0, size 50
    // by 50 gives "41,0,200,200,". Two sources that differ by less than an eighth of a pixel give
    // the same text and so the same corner key.
    QByteArray text;
    for (const qreal value : { rect.x(), rect.y(), rect.width(), rect.height() })
        text += QByteArray::number(qRound(value * 4)) + ',';
    return text;
}

} // namespace

PictureItem::PictureItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode, and the item draws nothing.
    setFlag(ItemHasContents);
}

void PictureItem::setImage(const QImage &image)
{
    // Images are compared by cache key, so a copy of the current image changes nothing, while a
    // new image with the same pixels still counts as a change and redraws.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PictureItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void PictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The pieces are laid out in the item's own coordinates, so only a change of size needs new
    // pieces; a move alone does not.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void PictureItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The corner pieces are made at the screen's pixel size, so a new device pixel ratio needs new
    // ones.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QRectF PictureItem::coveredSource(QSizeF picture, QSizeF target)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    // The larger of the two ratios makes the picture cover the target on both axes. For a 400 by
    // 200 picture in a 100 by 100 target, the scale is max(0.25, 0.5) = 0.5 and the part shown is
    // 200 by 200, at (100, 0). An empty picture or target gives an empty rectangle, which
    // updatePaintNode takes as nothing to draw.
    const qreal scale = std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

QImage PictureItem::roundedCorner(const QImage &picture, const QRectF &source, int side, Qt::Corner corner)
{
    QImage piece(side, side, QImage::Format_ARGB32_Premultiplied);
    // The fill is transparent in a premultiplied format, so the part cleared below stays
    // see-through where it blends with what lies under the item.
    piece.fill(Qt::transparent);
    QPainter painter(&piece);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, side, side), picture, source);
    // The circle of the corner's radius whose quarter fills the square.
    const bool left = corner == Qt::TopLeftCorner || corner == Qt::BottomLeftCorner;
    const bool top = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    QPainterPath circle;
    // The circle's centre is the corner of the square that faces into the picture: (side, side)
    // for the top left, (0, 0) for the bottom right. What lies in the square but outside the
    // circle is cleared, which leaves the quarter circle; in Clear mode the brush colour has no
    // effect.
    circle.addEllipse(QRectF(left ? 0 : -side, top ? 0 : -side, 2 * side, 2 * side));
    QPainterPath square;
    square.addRect(QRectF(0, 0, side, side));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(square.subtracted(circle), Qt::black);
    return piece;
}

QSGNode *PictureItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<TexturePiecesNode *>(old);
    QQuickWindow *const win = window();
    const QRectF bounds(0, 0, width(), height());
    const QRectF covered = coveredSource(m_image.size(), bounds.size());
    // With no window or nothing to cover, the old node is deleted and null is returned, so the
    // item stops drawing.
    if (!win || covered.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new TexturePiecesNode;

    const QImage picture = m_image;
    const QByteArray id = QByteArray::number(picture.cacheKey());
    SharedTextures::Texture texture = SharedTextures::get(
        win, "picture:" + id, [&] { return picture; },
        picture.hasAlphaChannel() ? QQuickWindow::CreateTextureOptions() : QQuickWindow::TextureIsOpaque);
    // The radius is capped at half the shorter side, so the corners never overlap: a radius of 30
    // on a 40 by 100 item becomes 20.
    const qreal radius = std::min({ m_radius, bounds.width() / 2, bounds.height() / 2 });
    if (radius <= 0) {
        node->set(win, { texture }, { { texture.get(), bounds, covered } });
        return node;
    }

    // Picture pixels per unit of the item, and the corner's size in both.
    const qreal scale = covered.width() / bounds.width();
    const qreal cut = radius * scale;
    const int side = std::max(1, qRound(radius * win->effectiveDevicePixelRatio()));
    const auto cornerPiece = [&](Qt::Corner corner, QPointF at, QPointF from) {
        const QRectF source(from, QSizeF(cut, cut));
        // The key holds the corner, the size in pixels and the source, so a piece is shared only
        // by items that need the very same pixels.
        const QByteArray key = "corner:" + id + ':' + QByteArray::number(int(corner)) + ':'
            + QByteArray::number(side) + ':' + quarters(source);
        return std::pair { SharedTextures::get(
                               win, key, [&] { return roundedCorner(picture, source, side, corner); }),
            QRectF(at, QSizeF(radius, radius)) };
    };
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    const auto topLeft = cornerPiece(Qt::TopLeftCorner, { 0, 0 }, covered.topLeft());
    const auto topRight
        = cornerPiece(Qt::TopRightCorner, { w - radius, 0 }, { covered.right() - cut, covered.top() });
    const auto bottomLeft
        = cornerPiece(Qt::BottomLeftCorner, { 0, h - radius }, { covered.left(), covered.bottom() - cut });
    const auto bottomRight = cornerPiece(
        Qt::BottomRightCorner, { w - radius, h - radius }, { covered.right() - cut, covered.bottom() - cut });
    const QRectF whole(0, 0, side, side);
    // There are seven pieces: the four corners, and three bands drawn straight from the picture's
    // texture, namely the top band between the upper corners, the full-width middle, and the
    // bottom band between the lower corners. Together they cover the item without overlap. Each
    // corner piece draws its whole texture, whose source is 0 to side on both axes.
    node->set(win, { texture, topLeft.first, topRight.first, bottomLeft.first, bottomRight.first },
        {
            { topLeft.first.get(), topLeft.second, whole },
            { texture.get(), QRectF(radius, 0, w - 2 * radius, radius),
                QRectF(covered.left() + cut, covered.top(), covered.width() - 2 * cut, cut) },
            { topRight.first.get(), topRight.second, whole },
            { texture.get(), QRectF(0, radius, w, h - 2 * radius),
                QRectF(covered.left(), covered.top() + cut, covered.width(), covered.height() - 2 * cut) },
            { bottomLeft.first.get(), bottomLeft.second, whole },
            { texture.get(), QRectF(radius, h - radius, w - 2 * radius, radius),
                QRectF(covered.left() + cut, covered.bottom() - cut, covered.width() - 2 * cut, cut) },
            { bottomRight.first.get(), bottomRight.second, whole },
        });
    return node;
}
