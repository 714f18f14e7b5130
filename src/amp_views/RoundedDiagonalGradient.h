#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A linear gradient from the top-left to the bottom-right corner in rounded
// corners, painted: `DiagonalGradient` with a radius (the floating panel's
// themed background).  The scene graph cannot round a fill that runs across
// it, so this one keeps a picture of its size; keep it to small surfaces.
class RoundedDiagonalGradient : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    // Rounds the corners (the rest stays transparent); 0 fills the whole item.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedDiagonalGradient(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    QColor endColor() const { return m_end; }
    void setStartColor(const QColor &color);
    void setEndColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void startColorChanged();
    void endColorChanged();
    void radiusChanged();

private:
    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
};
