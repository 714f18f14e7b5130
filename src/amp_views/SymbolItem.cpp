#include "SymbolItem.h"

#include "AmpViewsLogging.h"
#include "Symbols.h"

#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSet>

SymbolItem::SymbolItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void SymbolItem::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    if (!Symbols::has(symbol)) {
        // Once per name, so a list of rows does not repeat it.
        static QMutex mutex;
        static QSet<QString> reported;
        const QMutexLocker lock(&mutex);
        if (!reported.contains(symbol)) {
            reported.insert(symbol);
            qCWarning(lcAmpViews) << "no symbol named" << symbol << "; the fallback symbol is drawn";
        }
    }
    emit symbolChanged();
    update();
}

void SymbolItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolItem::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_drawn.size() != pixels || m_drawnSymbol != m_symbol || m_drawnColor != m_color) {
        m_drawn = Symbols::render(m_symbol, m_color, pixels);
        m_drawnSymbol = m_symbol;
        m_drawnColor = m_color;
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_drawn);
}
