// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WrappingHStack.h"

#include <algorithm>
#include <limits>

// Lays out visible children in wrapped rows. The static rows, positions and height work on plain
// size lists, and updatePolish feeds them the children's implicit sizes. Each change that can move
// a child calls only polish: a child added, removed, resized, shown or hidden, a new width or a
// new spacing. Several changes before the next frame therefore lead to one updatePolish. That pass
// sets each child's position and size and the stack's implicit height, and it keeps the rows for
// currentRows.
WrappingHStack::WrappingHStack(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The stack draws nothing itself; it only places its children.
    setFlag(ItemHasContents, false);
}

WrappingHStack::Rows WrappingHStack::rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing)
{
    // Starts with one empty row, so rows.last() is valid and an empty list still gives one row.
    Rows rows { {} };
    qreal x = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const qreal w = sizes.at(i).width();
        // The trailing spacing already in x counts. With maxWidth 100, spacing 6 and two widths of
        // 50, the second child tests 56 + 50 = 106 > 100 and wraps. The non-empty check stops an
        // over-wide child from leaving an empty row behind.
        if (x + w > maxWidth && !rows.last().isEmpty()) {
            rows.append(QList<int>());
            x = 0;
        }
        rows.last().append(i);
        x += w + spacing;
    }
    return rows;
}

namespace {

qreal rowHeight(const QList<QSizeF> &sizes, const QList<int> &row)
{
    qreal tallest = 0;
    for (int index : row)
        tallest = std::max(tallest, sizes.at(index).height());
    return tallest;
}

} // namespace

qreal WrappingHStack::height(const QList<QSizeF> &sizes, const Rows &rows, qreal spacing)
{
    qreal total = 0;
    for (const QList<int> &row : rows)
        total += rowHeight(sizes, row);
    // Gaps sit only between rows: three rows 20 high with spacing 6 give 60 + 12 = 72, and the
    // single empty row gives 0.
    return total + spacing * std::max<qsizetype>(rows.size() - 1, 0);
}

QList<QPointF> WrappingHStack::positions(const QList<QSizeF> &sizes, const Rows &rows, qreal spacing)
{
    // Sized to the child count so each point lands at its child's index, whatever its row.
    QList<QPointF> result(sizes.size());
    qreal y = 0;
    for (const QList<int> &row : rows) {
        qreal x = 0;
        for (int index : row) {
            result[index] = QPointF(x, y);
            x += sizes.at(index).width() + spacing;
        }
        // Each row starts below the tallest child of the row before, so children are top-aligned
        // within their row.
        y += rowHeight(sizes, row) + spacing;
    }
    return result;
}

void WrappingHStack::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void WrappingHStack::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        // A new child's size and visibility changes each trigger a relayout; these connections are
        // dropped when the child leaves.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops every connection from the removed child to the stack.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void WrappingHStack::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only width matters for wrapping, so the height that updatePolish sets through the implicit
    // height does not schedule another pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

QList<QQuickItem *> WrappingHStack::placedChildren() const
{
    // A Repeater is a child too; it and hidden children take no place.
    QList<QQuickItem *> placed;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            placed.append(child);
    }
    return placed;
}

void WrappingHStack::updatePolish()
{
    const QList<QQuickItem *> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const QQuickItem *child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    // An unset width of 0 means no limit, so all children share one row.
    const qreal maxWidth = width() > 0 ? width() : std::numeric_limits<qreal>::infinity();
    m_rows = rows(sizes, maxWidth, m_spacing);
    const QList<QPointF> placed = positions(sizes, m_rows, m_spacing);
    for (int i = 0; i < children.size(); ++i) {
        children.at(i)->setPosition(placed.at(i));
        // Each child is set to its implicit size, which overrides any size given to it elsewhere.
        children.at(i)->setSize(sizes.at(i));
    }
    // Only the implicit height is reported, from the rows just computed.
    setImplicitHeight(height(sizes, m_rows, m_spacing));
}
