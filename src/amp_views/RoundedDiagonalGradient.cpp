/*
 * Paints a linear gradient from the top-left to the bottom-right corner. With a radius of 0 or
 * less it fills the whole rectangle; otherwise it draws an antialiased rounded rectangle. Each
 * setter ignores an unchanged value, and otherwise stores it, notifies and repaints.
 */
#include "RoundedDiagonalGradient.h"

#include <QLinearGradient>
#include <QPainter>

RoundedDiagonalGradient::RoundedDiagonalGradient(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The radius starts at 0, so the gradient at first fills every pixel of the item.
    setOpaquePainting(true);
}

void RoundedDiagonalGradient::setStartColor(const QColor &color)
{
    if (m_start == color)
        return;
    m_start = color;
    emit startColorChanged();
    update();
}

void RoundedDiagonalGradient::setEndColor(const QColor &color)
{
    if (m_end == color)
        return;
    m_end = color;
    emit endColorChanged();
    update();
}

void RoundedDiagonalGradient::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    // Rounded corners leave the pixels outside them transparent, so the item may claim to be
    // opaque only when there are no corners.
    setOpaquePainting(m_radius <= 0);
    emit radiusChanged();
    update();
}

void RoundedDiagonalGradient::paint(QPainter *painter)
{
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    if (m_radius <= 0) {
        painter->fillRect(QRectF(0, 0, width(), height()), gradient);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
}
