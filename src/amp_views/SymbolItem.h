#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One symbol of the symbol set painted in one colour over the item's size
// (QML wraps it as `SymbolIcon`).  Painted rather than shown through an
// Image: no image cache, no shader, the same on every scene graph.  A name
// without a file paints the fallback symbol and logs a warning once, so a
// missing file shows up in the view tests.
class SymbolItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SymbolItem(QQuickItem *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void symbolChanged();
    void colorChanged();

private:
    QString m_symbol;
    QColor m_color = Qt::black;
    // The last drawing, reused while name, colour and size stay.
    QImage m_drawn;
    QString m_drawnSymbol;
    QColor m_drawnColor;
};
