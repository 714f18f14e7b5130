// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ListViewTabOrder.h"

#include "ArrowFocusGroup.h"

#include <QKeyEvent>

#include <algorithm>
#include <climits>

namespace {

// A delegate's row, or -1 for another item of the list's content.
int indexOf(const QQuickItem *item)
{
    const QVariant index = item->property("index");
    return index.isValid() ? index.toInt() : -1;
}

// Lays out `item` and all below it now, the deepest first.
void polishAll(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->isVisible())
            polishAll(child);
    }
    item->ensurePolished();
}

// ListView.Contain.
constexpr int containMode = 4;

} // namespace

ListViewTabOrder::ListViewTabOrder(QObject *parent)
    : QObject(parent)
{
}

ListViewTabOrder::~ListViewTabOrder()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ListViewTabOrder::setView(QQuickItem *view)
{
    if (view == m_view)
        return;
    disconnect(m_windowWatch);
    m_view = view;
    if (m_view)
        m_windowWatch = connect(m_view, &QQuickItem::windowChanged, this, &ListViewTabOrder::watchWindow);
    watchWindow();
    emit viewChanged();
}

void ListViewTabOrder::setListRow(int row)
{
    if (row == m_listRow)
        return;
    m_listRow = row;
    emit listRowChanged();
}

void ListViewTabOrder::setStopRows(const QList<int> &rows)
{
    if (rows == m_stopRows)
        return;
    m_stopRows = rows;
    emit stopRowsChanged();
}

QQuickItem *ListViewTabOrder::content() const
{
    return m_view ? m_view->property("contentItem").value<QQuickItem *>() : nullptr;
}

void ListViewTabOrder::watchWindow()
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_focusWatch);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        m_focusWatch
            = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &ListViewTabOrder::focusMoved);
    }
}

void ListViewTabOrder::putRowsInOrder()
{
    QQuickItem *items = content();
    if (!items)
        return;
    QList<QQuickItem *> rows;
    for (QQuickItem *child : items->childItems()) {
        if (indexOf(child) >= 0)
            rows.append(child);
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const QQuickItem *a, const QQuickItem *b) { return indexOf(a) < indexOf(b); });
    // Each after the one before it; nothing moves when they are in order.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QQuickItem *> now = items->childItems();
        if (now.indexOf(rows[i]) != now.indexOf(rows[i - 1]) + 1)
            rows[i]->stackAfter(rows[i - 1]);
    }
}

QQuickItem *ListViewTabOrder::delegateOf(int row) const
{
    QQuickItem *items = content();
    if (!items)
        return nullptr;
    for (QQuickItem *child : items->childItems()) {
        // A delegate put aside for reuse is hidden and keeps its old index.
        if (child->isVisible() && indexOf(child) == row)
            return child;
    }
    return nullptr;
}

int ListViewTabOrder::rowHolding(const QQuickItem *item) const
{
    const QQuickItem *items = content();
    for (const QQuickItem *up = item; up && items && up != m_view; up = up->parentItem()) {
        if (up->parentItem() == items)
            return indexOf(up);
    }
    return -1;
}

bool ListViewTabOrder::rowInView(int row) const
{
    const QQuickItem *made = delegateOf(row);
    if (!made)
        return false;
    const QRectF shown = made->mapRectToItem(m_view, QRectF(0, 0, made->width(), made->height()));
    return shown.top() >= 0 && shown.bottom() <= m_view->height();
}

void ListViewTabOrder::showRow(int row)
{
    if (rowInView(row))
        return;
    // The rows between are made on the way, but take their height only
    // when their layouts are polished (before the next frame): polished
    // now, the row's place is known, and a second time is where the first
    // meant.
    for (int pass = 0; pass < 2; ++pass) {
        QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, containMode));
        if (QQuickItem *items = content())
            polishAll(items);
        QMetaObject::invokeMethod(m_view, "forceLayout");
    }
}

void ListViewTabOrder::showListRow()
{
    if (m_listRow >= 0)
        showRow(m_listRow);
}

bool ListViewTabOrder::focusRow(int row, bool forwards)
{
    showRow(row);
    putRowsInOrder();
    const QList<QQuickItem *> controls = ArrowFocusGroup::stops(delegateOf(row));
    if (controls.isEmpty())
        return false;
    (forwards ? controls.constFirst() : controls.constLast())
        ->forceActiveFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ListViewTabOrder::moveFocus(bool forwards)
{
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused)
        return false;
    const bool inside = focused == m_view || m_view->isAncestorOf(focused);
    QQuickItem *next = focused->nextItemInFocusChain(forwards);
    const bool nextInside = next && next != m_view && m_view->isAncestorOf(next);
    // Into the list itself, from outside: its row shows.
    if (!inside && next == m_view) {
        m_view->forceActiveFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        showListRow();
        return true;
    }
    // Backwards into the list: to its last control, which may be in a row
    // not made yet.
    const bool entersBackwards = !forwards && !inside && nextInside;
    if (!inside && !entersBackwards)
        return false;

    // Between the row Tab leaves and the row Qt would go to, the first row
    // with a control that is not made yet.
    const int from = inside ? rowHolding(focused) : INT_MAX;
    const int to = nextInside ? rowHolding(next) : (forwards ? INT_MAX : -1);
    const auto between = [&](int row) { return forwards ? row > from && row < to : row < from && row > to; };
    QList<int> rows = m_stopRows;
    if (!forwards)
        std::reverse(rows.begin(), rows.end());
    for (const int row : rows) {
        if (between(row) && !delegateOf(row) && focusRow(row, forwards))
            return true;
    }
    // Back from the list's first control: to the list itself, whose stop
    // comes before its controls' (Qt would pass it by).
    if (!forwards && inside && focused != m_view && !nextInside) {
        focused->setFocus(false);
        showListRow();
        return true;
    }
    return false;
}

bool ListViewTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_view)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool backwards = key->key() == Qt::Key_Backtab
        || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
    if (key->key() != Qt::Key_Tab && !backwards)
        return false;
    putRowsInOrder();
    if (!moveFocus(!backwards))
        return false;
    event->accept();
    return true;
}

void ListViewTabOrder::focusMoved()
{
    if (!m_view || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    // The focus left the list's controls, for the list itself or another
    // item of the window (not for another window: it comes back to where it
    // was): the list forgets which of them had it.
    const bool elsewhere = focused && !m_view->isAncestorOf(focused) && focused != m_window->contentItem()
        && focused->parentItem();
    if (focused == m_view || elsewhere) {
        if (QQuickItem *inner = m_view->scopedFocusItem())
            inner->setFocus(false);
        return;
    }
    const int row = rowHolding(focused);
    if (row < 0)
        return;
    showRow(row);
    // Rows made on the way may still grow to their height, moving it.
    QMetaObject::invokeMethod(
        this,
        [this, row, focused = QPointer<QQuickItem>(focused)] {
            if (focused && m_window && m_window->activeFocusItem() == focused && rowHolding(focused) == row)
                showRow(row);
        },
        Qt::QueuedConnection);
}
