#include "SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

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
    std::vector<int> source(static_cast<std::size_t>(length));
    const int span = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i)
            source[std::size_t(i)] = horizontal ? mask.scanLine(line)[i] : mask.scanLine(i)[line];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const uchar value = uchar(sum / span);
            if (horizontal)
                mask.scanLine(line)[i] = value;
            else
                mask.scanLine(i)[line] = value;
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? source[std::size_t(out)] : 0;
            sum += (in < length) ? source[std::size_t(in)] : 0;
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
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
    invalidate();
}

void SoftShadow::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    invalidate();
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void SoftShadow::invalidate()
{
    m_cache = QImage();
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

void SoftShadow::paint(QPainter *painter)
{
    const QSize size = QSizeF(width(), height()).toSize();
    if (size.isEmpty())
        return;
    if (m_cache.size() != size)
        m_cache = blurredMask(size, m_blurRadius, m_cornerRadius);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(m_color);
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, m_cache);
    }
    painter->drawImage(0, 0, shadow);
}
