// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FocusKeeper.h"

#include <algorithm>

namespace {

void collect(QQuickItem *item, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->activeFocusOnTab())
            found.append(child);
        collect(child, found);
    }
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent)
{
}

FocusKeeper::~FocusKeeper()
{
    stopWaiting();
    QObject::disconnect(m_windowWatch);
}

void FocusKeeper::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        m_target->disconnect(this);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &FocusKeeper::watchWindow);
    watchWindow();
    emit targetChanged();
}

int FocusKeeper::successor(const QList<bool> &canTakeFocus, int lost)
{
    if (lost >= 0 && lost < canTakeFocus.size() && canTakeFocus.at(lost))
        return lost;
    for (int i = lost + 1; i < canTakeFocus.size(); ++i) {
        if (canTakeFocus.at(i))
            return i;
    }
    for (int i = std::min<int>(lost, int(canTakeFocus.size())) - 1; i >= 0; --i) {
        if (canTakeFocus.at(i))
            return i;
    }
    return -1;
}

void FocusKeeper::watchWindow()
{
    QQuickWindow *window = m_target ? m_target->window() : nullptr;
    if (window == m_window)
        return;
    QObject::disconnect(m_windowWatch);
    stopWaiting();
    m_window = window;
    if (m_window)
        m_windowWatch
            = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusMoved);
}

QList<QQuickItem *> FocusKeeper::controls() const
{
    QList<QQuickItem *> found;
    if (m_target)
        collect(m_target, found);
    return found;
}

void FocusKeeper::focusMoved()
{
    if (!m_target || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    if (focused && (focused == m_target || m_target->isAncestorOf(focused))) {
        for (QQuickItem *control : controls()) {
            if (control == focused || control->isAncestorOf(focused)) {
                m_last = control;
                m_lastShownFocus = control->property("visualFocus").toBool();
            }
        }
        stopWaiting();
        return;
    }
    // The focus left the group.  Disabled, its control let it fall to a
    // scope around the group: that fall is undone.  Anything else is a
    // move of the user's.
    const bool fell = m_last && !m_last->isEnabled() && (!focused || focused->isAncestorOf(m_target));
    if (!fell) {
        stopWaiting();
        m_last = nullptr;
        return;
    }
    m_fellTo = focused;
    handOn();
}

void FocusKeeper::handOn()
{
    stopWaiting();
    const QList<QQuickItem *> all = controls();
    QList<bool> canTakeFocus;
    for (const QQuickItem *control : all)
        canTakeFocus.append(control->isEnabled());
    const int next = successor(canTakeFocus, int(all.indexOf(m_last.data())));
    if (next >= 0) {
        // Ringed where the keyboard had brought it, not where a click had.
        all.at(next)->forceActiveFocus(m_lastShownFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
        return;
    }
    // None can take it now: the first to be enabled brings it back, while
    // the focus still lies where it fell.
    m_waiting = true;
    for (QQuickItem *control : all) {
        m_enabledWatches.append(connect(control, &QQuickItem::enabledChanged, this, [this] {
            if (m_window && m_window->activeFocusItem() == m_fellTo)
                handOn();
            else
                stopWaiting();
        }));
    }
}

void FocusKeeper::stopWaiting()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_enabledWatches))
        QObject::disconnect(watch);
    m_enabledWatches.clear();
    m_waiting = false;
}
