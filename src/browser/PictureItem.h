// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A picture of a tone drawn over the whole item: scaled to cover it while
// keeping its proportions, centred, the overflow cut off, in the item's
// rounded corners.  With no picture it draws nothing.
//
// The scene graph draws the picture as it was decoded, as one texture per
// picture and window that every item showing it shares; no copy of it is
// painted.  The rounded corners are four small pieces of the picture cut to
// the curve (the software scene graph clips only to rectangles); the rest of
// the picture is drawn straight from the texture.  No address is ever
// loaded by QML, and no texture outlives the window on the software scene
// graph.
class PictureItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit PictureItem(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The part of a picture of `picture` that covers `target` when scaled
    // to cover it, centred.
    static QRectF coveredSource(QSizeF picture, QSizeF target);
    // The corner of `picture` that `source` (a part of it) shows in a
    // `side` pixels square, cut to a quarter circle of that radius on the
    // side of `corner` (Qt::TopLeftCorner ...).
    static QImage roundedCorner(const QImage &picture, const QRectF &source, int side, Qt::Corner corner);

signals:
    void imageChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QImage m_image;
    qreal m_radius = 0;
};
