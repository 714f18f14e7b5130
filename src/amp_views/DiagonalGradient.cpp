#include "DiagonalGradient.h"

#include <QLinearGradient>
#include <QPainter>

DiagonalGradient::DiagonalGradient(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void DiagonalGradient::setStartColor(const QColor &color)
{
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

void DiagonalGradient::paint(QPainter *painter)
{
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}
