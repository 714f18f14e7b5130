// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FocusScroller.h"

#include <QQuickWindow>

#include <algorithm>

FocusScroller::FocusScroller(QObject *parent)
    : QObject(parent)
{
}

void FocusScroller::setFlickable(QQuickItem *flickable)
{
    // Setting the same flickable again returns here, so no connection is rebuilt and no change is
    // signalled.
    if (flickable == m_flickable)
        return;
    // The old flickable's windowChanged watch is cut first; otherwise a window change of an item
    // no longer followed would still reach watchWindow.
    disconnect(m_windowWatch);
    m_flickable = flickable;
    if (m_flickable)
        m_windowWatch = connect(m_flickable, &QQuickItem::windowChanged, this, &FocusScroller::watchWindow);
    // Runs even for a null flickable: the window then becomes null and the focus watch is dropped.
    watchWindow();
    emit flickableChanged();
}

void FocusScroller::setMargin(qreal margin)
{
    // Adding 1 to both sides lets qFuzzyCompare work near zero, where it would otherwise treat
    // only exact zeros as equal.
    if (qFuzzyCompare(margin + 1, m_margin + 1))
        return;
    m_margin = margin;
    emit marginChanged();
}

qreal FocusScroller::scrolledTo(
    qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom, qreal margin)
{
    if (top >= contentY && bottom <= contentY + viewHeight)
        return contentY;
    qreal wanted = contentY;
    // Example: contentY 100, viewHeight 300, span [420, 460], margin 12. The span is below the
    // view, and 40 + 24 fits in 300, so wanted is 460 + 12 - 300 = 172. A span above the view, or
    // one too tall with its margins, is aligned by its top instead.
    if (top < contentY || bottom - top + 2 * margin > viewHeight)
        wanted = top - margin;
    else
        wanted = bottom + margin - viewHeight;
    // The upper bound is held at 0 or more, so content shorter than the view still gives a valid
    // range for std::clamp and lands at 0.
    return std::clamp(wanted, 0.0, std::max(0.0, contentHeight - viewHeight));
}

void FocusScroller::watchWindow()
{
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    // The same window keeps its existing activeFocusItemChanged connection.
    if (window == m_window)
        return;
    disconnect(m_focusWatch);
    m_window = window;
    if (m_window)
        m_focusWatch
            = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusScroller::focusMoved);
}

void FocusScroller::focusMoved()
{
    if (!m_flickable || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    auto *content = m_flickable->property("contentItem").value<QQuickItem *>();
    // Focus outside the content item, such as a scroll bar or another part of the window, never
    // scrolls.
    if (!focused || !content || !content->isAncestorOf(focused))
        return;
    const QRectF inContent
        = focused->mapRectToItem(content, QRectF(0, 0, focused->width(), focused->height()));
    const qreal contentY = m_flickable->property("contentY").toReal();
    const qreal contentHeight = m_flickable->property("contentHeight").toReal();
    const qreal originY = m_flickable->property("originY").toReal();
    // originY is taken off so that scrolledTo works from 0, and it is added back when contentY is
    // written.
    const qreal scrolled = scrolledTo(contentY - originY, m_flickable->height(), contentHeight,
        inContent.top(), inContent.bottom(), m_margin);
    // contentY is written only when the position really changes.
    if (!qFuzzyCompare(scrolled + originY + 1, contentY + 1))
        m_flickable->setProperty("contentY", scrolled + originY);
}
