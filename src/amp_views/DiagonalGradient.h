// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A linear gradient from the top-left to the bottom-right corner: the window
// backgrounds of the colour themes.  The scene graph draws it, keeping no
// picture of the window's size: with OpenGL as a mesh whose corners carry
// the colours, on the software scene graph with the painter, straight into
// the parts of the window being drawn.  With a corner `radius` (the floating
// panel's themed background) the OpenGL one is a picture of its size, small
// on that surface.
class DiagonalGradient : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    // Rounds the corners (the rest stays transparent); 0 fills the whole item.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    QColor endColor() const { return m_end; }
    void setStartColor(const QColor &color);
    void setEndColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The gradient over `size` with corners of `radius`.
    static void paint(QPainter *painter, QSizeF size, const QColor &start, const QColor &end, qreal radius);

signals:
    void startColorChanged();
    void endColorChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
    // What the node of the OpenGL scene graph draws.
    bool m_drawnRounded = false;
};
