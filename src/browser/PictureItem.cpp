#include "PictureItem.h"

#include <QPainter>
#include <QPainterPath>

PictureItem::PictureItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PictureItem::setImage(const QImage &image)
{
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

QRectF PictureItem::coveredSource(QSizeF picture, QSizeF target)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    const qreal scale = std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

void PictureItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF target(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(target, m_radius, m_radius);
        painter->setClipPath(rounded);
    }
    painter->drawImage(target, m_image, coveredSource(m_image.size(), target.size()));
}
