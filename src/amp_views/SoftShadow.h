// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The blurred shadow of a rounded rectangle.  Place it behind the shape,
// larger than it by `blurRadius` on every side (and moved by the shadow's
// offset); it shows the shape's silhouette in `color`, blurred over
// `blurRadius`.
//
// Drawn by the scene graph from one small blurred picture per blur, corner
// and colour, shared by every shadow of the window: its corners stay, its
// edges and middle stretch (a nine-patch).  Nothing is blurred while a
// window of cards scrolls or a card changes size.
class SoftShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    qreal blurRadius() const { return m_blurRadius; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setColor(const QColor &color);
    void setBlurRadius(qreal radius);
    void setCornerRadius(qreal radius);

    // The silhouette of a `size` item's inner shape (inset by `blur`) with
    // corner radius `corner`, blurred, as an alpha mask; all in pixels.
    static QImage blurredMask(const QSize &size, qreal blur, qreal corner);
    // How far in from each edge, in pixels, the shadow of a `blur` and
    // `corner` in pixels changes across the edge; past it, only along it.
    static int edgeReach(qreal blur, qreal corner);

signals:
    void colorChanged();
    void blurRadiusChanged();
    void cornerRadiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QColor m_color = Qt::black;
    qreal m_blurRadius = 16;
    qreal m_cornerRadius = 0;
};
