#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A linear gradient from the top-left to the bottom-right corner: the
// window backgrounds of the colour themes.  Painted, so it needs no shader
// (Rectangle gradients run only vertically or horizontally).
class DiagonalGradient : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)

public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    QColor endColor() const { return m_end; }
    void setStartColor(const QColor &color);
    void setEndColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void startColorChanged();
    void endColorChanged();

private:
    QColor m_start;
    QColor m_end;
};
