// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SymbolItem.h"

#include "AmpViewsLogging.h"
#include "SharedTextures.h"
#include "Symbols.h"
#include "TexturePiecesNode.h"

#include <QMutex>
#include <QQuickWindow>
#include <QSet>

SymbolItem::SymbolItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode, so the item would draw
    // nothing.
    setFlag(ItemHasContents);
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

void SymbolItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size alters the pixel size and so the texture key; a move alone leaves the
    // node as it is.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void SymbolItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A new device pixel ratio changes the pixel size, so the symbol is drawn again at the new
    // resolution.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *SymbolItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<TexturePiecesNode *>(old);
    QQuickWindow *const win = window();
    const qreal ratio = win ? win->effectiveDevicePixelRatio() : 1.0;
    // For example, a 24 by 24 item at ratio 1.5 needs a 36 by 36 texture; toSize rounds any
    // fractional result.
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    // With no window, a size that rounds to nothing, or a fully transparent colour, nothing is
    // drawn and the old node is freed.
    if (!win || pixels.isEmpty() || m_color.alpha() == 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new TexturePiecesNode;
    const QString symbol = m_symbol;
    const QColor color = m_color;
    // The key holds the name, the pixel size and the ARGB colour, so items of one window that
    // match in all three share one texture.
    const QByteArray key = "symbol:" + symbol.toUtf8() + ':' + QByteArray::number(pixels.width()) + 'x'
        + QByteArray::number(pixels.height()) + ':' + QByteArray::number(color.rgba(), 16);
    SharedTextures::Texture texture
        = SharedTextures::get(win, key, [&] { return Symbols::render(symbol, color, pixels); });
    // The single piece maps the item's whole rectangle, in item units, onto the whole texture, in
    // pixels.
    node->set(win, { texture },
        { { texture.get(), QRectF(0, 0, width(), height()), QRectF(QPointF(0, 0), QSizeF(pixels)) } });
    return node;
}
