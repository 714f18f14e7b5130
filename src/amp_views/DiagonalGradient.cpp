// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DiagonalGradient.h"

#include "SharedTextures.h"
#include "TexturePiecesNode.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

#include <cmath>

namespace {

// The software scene graph's node: paints the gradient into the parts of
// the window being drawn, each frame; nothing is kept.
class PainterNode : public QSGRenderNode
{
public:
    // The window is kept only to fetch the software renderer's painter at render time; the node
    // does not own it.
    explicit PainterNode(QQuickWindow *window)
        : m_window(window)
    {
    }

    // Stores what to paint and marks the material dirty so that render is called again. Nothing is
    // drawn until then.
    void set(QSizeF size, QColor start, QColor end, qreal radius)
    {
        m_size = size;
        m_start = start;
        m_end = end;
        m_radius = radius;
        markDirty(DirtyMaterial);
    }

    void render(const RenderState *state) override
    {
        // The software backend exposes its QPainter as a resource. If it gives none, nothing is
        // drawn this frame.
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        const QRegion *clip = state->clipRegion();
        // Only a non-empty clip region replaces the painter's clip. The node's matrix and
        // inherited opacity place and fade the gradient the way the item is placed and faded in
        // the window.
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        DiagonalGradient::paint(painter, m_size, m_start, m_end, m_radius);
    }

    // Reports that render changes no renderer state.
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        // The flag is opaque only when the whole rectangle is filled with fully opaque colours. A
        // radius leaves transparent corners, and any alpha below 255 lets what is behind show
        // through, so either case drops it.
        RenderingFlags opaque = m_radius <= 0 && m_start.alpha() == 255 && m_end.alpha() == 255
            ? OpaqueRendering
            : RenderingFlags();
        return BoundedRectRendering | opaque;
    }
    // The bound promised by BoundedRectRendering: the item's own rectangle in local coordinates.
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }

private:
    QQuickWindow *m_window;
    QSizeF m_size;
    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
};

// The colour at `point` of the gradient over `size`, premultiplied.
QSGGeometry::ColoredPoint2D vertex(QPointF point, QSizeF size, const QColor &start, const QColor &end)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // t is the point's projection onto the diagonal from (0,0) to (w,h), divided by the diagonal's
    // squared length: 0 at the top-left, 1 at the bottom-right. For a 200×100 item, corner (200,0)
    // gives 40000/50000 = 0.8 and (0,100) gives 10000/50000 = 0.2. This matches the
    // QLinearGradient used by paint. updatePaintNode rejects empty sizes, so the divisor is never
    // zero.
    const qreal t = std::clamp((point.x() * w + point.y() * h) / (w * w + h * h), 0.0, 1.0);
    const auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    // Alpha is interpolated on its own, and each colour channel is interpolated and then
    // multiplied by it, which gives the premultiplied values. For example, opaque red to fully
    // transparent black at t = 0.5 gives alpha 128 and red lround(0.5 × 0.5 × 255) = 64.
    const float alpha = mix(start.alphaF(), end.alphaF());
    const auto channel = [&](float a, float b) { return uchar(std::lround(mix(a, b) * alpha * 255)); };
    QSGGeometry::ColoredPoint2D v;
    v.set(float(point.x()), float(point.y()), channel(start.redF(), end.redF()),
        channel(start.greenF(), end.greenF()), channel(start.blueF(), end.blueF()),
        uchar(std::lround(alpha * 255)));
    return v;
}

} // namespace

DiagonalGradient::DiagonalGradient(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag, updatePaintNode is never called.
    setFlag(ItemHasContents);
}

void DiagonalGradient::setStartColor(const QColor &color)
{
    // Equal values return early, so nothing is emitted and no repaint is scheduled. A real change
    // emits its signal and schedules updatePaintNode; the other two setters follow the same
    // pattern.
    if (m_start == color)
        return;
    m_start = color;
    emit startColorChanged();
    update();
}

void DiagonalGradient::setEndColor(const QColor &color)
{
    if (m_end == color)
        return;
    m_end = color;
    emit endColorChanged();
    update();
}

void DiagonalGradient::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void DiagonalGradient::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size needs a new node. A move alone keeps the content, which is drawn in
    // local coordinates.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void DiagonalGradient::paint(
    QPainter *painter, QSizeF size, const QColor &start, const QColor &end, qreal radius)
{
    // The gradient runs along the item's own diagonal, so on a non-square item its angle follows
    // the aspect ratio.
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    const QRectF bounds(QPointF(0, 0), size);
    // The square case fills directly. The rounded case turns on antialiasing so the curved corners
    // get smooth edges.
    if (radius <= 0) {
        painter->fillRect(bounds, gradient);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(bounds, radius, radius);
}

QSGNode *DiagonalGradient::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *const win = window();
    const QSizeF size(width(), height());
    // With no window, or a zero or negative width or height, the old node is dropped and nothing
    // is drawn.
    if (!win || size.isEmpty()) {
        delete old;
        return nullptr;
    }
    // With the software renderer, the gradient is painted through QPainter every frame whatever
    // the radius, so m_drawnRounded is not read or updated here.
    if (win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *node = old ? static_cast<PainterNode *>(old) : new PainterNode(win);
        node->set(size, m_start, m_end, m_radius);
        return node;
    }

    // A change between rounded and square changes the kind of node.
    if (old && m_drawnRounded != (m_radius > 0)) {
        delete old;
        old = nullptr;
    }
    // Records which kind of node this call returns, so the next call can tell whether old is a
    // TexturePiecesNode or a QSGGeometryNode.
    m_drawnRounded = m_radius > 0;
    if (m_radius > 0) {
        // Rounded: a picture of this size, its edges smoothed.
        auto *node = old ? static_cast<TexturePiecesNode *>(old) : new TexturePiecesNode;
        const qreal ratio = win->effectiveDevicePixelRatio();
        // Pixel sizes round up. For example, a 100.5×40 item at ratio 2 needs 201×80 pixels, and
        // painting at scale ratio fills them in item units.
        const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
        const QColor start = m_start;
        const QColor end = m_end;
        const qreal radius = m_radius;
        // The key holds everything that changes the picture: the pixel size, both colours as
        // hexadecimal ARGB, and the radius in quarter-unit steps. Items that look the same
        // therefore map to one key. Radii of 8 and 8.1 both round to 32 and share a key.
        const QByteArray key = "gradient:" + QByteArray::number(pixels.width()) + 'x'
            + QByteArray::number(pixels.height()) + ':' + QByteArray::number(start.rgba(), 16) + ':'
            + QByteArray::number(end.rgba(), 16) + ':' + QByteArray::number(qRound(radius * 4));
        SharedTextures::Texture texture = SharedTextures::get(win, key, [&] {
            QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
            // The picture starts transparent, so the corners outside the rounded rectangle stay
            // see-through.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.scale(ratio, ratio);
            paint(&painter, size, start, end, radius);
            return picture;
        });
        // One piece maps the item's whole rectangle onto the texture's whole pixel rectangle.
        node->set(win, { texture },
            { { texture.get(), QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), QSizeF(pixels)) } });
        return node;
    }

    // Square: two triangles whose corners carry the gradient's colours; a
    // linear gradient is drawn exactly so.
    auto *node = old ? static_cast<QSGGeometryNode *>(old) : nullptr;
    if (!node) {
        node = new QSGGeometryNode;
        // Four vertices drawn as a triangle strip form the rectangle's two triangles. The node
        // owns both its geometry and its material, so deleting the node frees them.
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 4);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry::ColoredPoint2D *points = node->geometry()->vertexDataAsColoredPoint2D();
    const QPointF corners[]
        = { { 0, 0 }, { size.width(), 0 }, { 0, size.height() }, { size.width(), size.height() } };
    // The corners in strip order are top-left, top-right, bottom-left and bottom-right, and they
    // are recomputed on each update. The top-left corner gets the start colour and the
    // bottom-right the end colour. The other two get the colour at their projection onto the
    // diagonal, and colour is interpolated across the triangles between them.
    for (int i = 0; i < 4; ++i)
        points[i] = vertex(corners[i], size, m_start, m_end);
    // Without this mark, the renderer keeps the old vertex data.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
