#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A picture of a tone drawn over the whole item: scaled to cover it while
// keeping its proportions, centred, the overflow cut off, in the item's
// rounded corners.  Painted rather than shown through an Image, so no
// texture outlives it on the software scene graph and no address is ever
// loaded by QML.  With no picture it draws nothing.
class PictureItem : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    qreal m_radius = 0;
};
