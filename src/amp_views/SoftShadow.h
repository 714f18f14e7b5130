#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The blurred shadow of a rounded rectangle, drawn in software (no shader
// effects on the software scene graph).  Place it behind the shape, larger
// than it by `blurRadius` on every side (and moved by the shadow's offset);
// it paints the shape's silhouette in `color`, blurred over `blurRadius`.
class SoftShadow : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

    // The silhouette of a `size` item's inner shape (inset by `blur`) with
    // corner radius `corner`, blurred, as an alpha mask.
    static QImage blurredMask(const QSize &size, qreal blur, qreal corner);

signals:
    void colorChanged();
    void blurRadiusChanged();
    void cornerRadiusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void invalidate();

    QColor m_color = Qt::black;
    qreal m_blurRadius = 16;
    qreal m_cornerRadius = 0;
    QImage m_cache;
};
