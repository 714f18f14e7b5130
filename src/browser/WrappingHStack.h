// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Places its children left to right in rows, starting a new row when the
// next child would not fit into its width; each child keeps its implicit
// size (a chip never wraps its own text), rows are top-aligned and start at
// the left edge.  A child wider than the stack takes a row of its own and
// runs past the right edge.  With no width the children share one row.
//
// The stack's implicit height is the height of its rows; its implicit width
// is 0, so a host gives it its width.
class WrappingHStack : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    using Rows = QList<QList<int>>;

    explicit WrappingHStack(QQuickItem *parent = nullptr);

    // The rows of child indices for children of `sizes` within `maxWidth`:
    // a child goes into the current row unless the widths and gaps before it
    // plus its own width pass `maxWidth` and the row already holds one.
    // Always at least one row (empty when there are no children).
    static Rows rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing);
    // The rows' heights (the tallest child of each) and the gaps between them.
    static qreal height(const QList<QSizeF> &sizes, const Rows &rows, qreal spacing);
    // The top-left corner of each child, in child order.
    static QList<QPointF> positions(const QList<QSizeF> &sizes, const Rows &rows, qreal spacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The rows of the last placement.
    const Rows &currentRows() const { return m_rows; }

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> placedChildren() const;

    qreal m_spacing = 6;
    Rows m_rows { {} };
};
