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

bool holds(const QQuickItem *item, const QQuickItem *other)
{
    return item && other && (item == other || item->isAncestorOf(other));
}

// Inside a popup: a menu, a sheet, a dialog.
bool inPopup(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// The control took the focus from a click, which shows no ring.
bool givenByClick(const QQuickItem *control)
{
    return control->property("focusReason").toInt() == Qt::MouseFocusReason;
}

// Every keeper alive, for a keeper to find those of the smaller groups in
// its own (on the interface's thread alone).
QList<FocusKeeper *> &keepers()
{
    static QList<FocusKeeper *> all;
    return all;
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent)
{
    keepers().append(this);
}

FocusKeeper::~FocusKeeper()
{
    keepers().removeAll(this);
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
    forget();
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

bool FocusKeeper::lastIsLost() const
{
    return !m_last || !m_last->isEnabled() || !m_last->isVisible() || !holds(m_target, m_last);
}

bool FocusKeeper::innerKeeperDecides() const
{
    if (!m_lastInner || !m_lastInner->m_target || !m_lastInner->m_target->isVisible())
        return false;
    // Still a part of this group: the control's own place is still there.
    return m_target->isAncestorOf(m_lastInner->m_target);
}

void FocusKeeper::remember(QQuickItem *control, int index)
{
    m_last = control;
    m_lastIndex = index;
    m_lastInner = nullptr;
    for (FocusKeeper *keeper : std::as_const(keepers())) {
        if (keeper != this && keeper->m_target && keeper->m_target != m_target
            && m_target->isAncestorOf(keeper->m_target) && holds(keeper->m_target, control)) {
            m_lastInner = keeper;
            break;
        }
    }
}

void FocusKeeper::forget()
{
    stopWaiting();
    m_last = nullptr;
    m_lastIndex = -1;
    m_lastInner = nullptr;
    m_away = false;
}

void FocusKeeper::focusMoved()
{
    if (!m_target || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    const QList<QQuickItem *> all = controls();
    for (int index = 0; index < all.size(); ++index) {
        QQuickItem *control = all.at(index);
        if (!holds(control, focused))
            continue;
        // Back after a menu or a sheet, or while the group waited (the
        // focus scope around it gave the focus back to its control as that
        // was enabled again): a focus of no particular reason, which shows
        // as the lost one did.
        const bool cameBack = m_away || m_waiting || m_handOnQueued;
        if (cameBack && m_lastShownFocus && !givenByClick(control))
            control->setProperty("focusReason", int(Qt::TabFocusReason));
        else
            m_lastShownFocus = control->property("visualFocus").toBool();
        remember(control, index);
        m_away = false;
        stopWaiting();
        return;
    }
    const bool hadOne = m_lastIndex >= 0;
    // To a menu or a sheet, or out of the window: the focus comes back
    // when it closes.
    if (hadOne && ((focused && inPopup(focused)) || !m_window->isActive())) {
        m_away = true;
        return;
    }
    // The focus fell: to a scope around the group or in it, or nowhere.
    const bool fell = !focused || focused->isAncestorOf(m_target) || holds(m_target, focused);
    if (!fell) {
        // Anything else is a move of the user's.
        forget();
        return;
    }
    if (!hadOne)
        return;
    // Whether the control went is known once it has: an item taken out of
    // the group lets the focus go before it leaves.
    m_fellTo = focused;
    handOnLater();
}

void FocusKeeper::handOnLater()
{
    // After the turn of the event loop: the group's buttons are enabled and
    // disabled one binding at a time, and the choice waits for all of them
    // (the first page button enabled as a page comes is not yet the only
    // one); a screen that replaces another has come by then.
    if (m_handOnQueued)
        return;
    m_handOnQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_handOnQueued = false;
            // Nobody has moved the focus from where it fell.
            if (!m_window || m_lastIndex < 0 || m_window->activeFocusItem() != m_fellTo) {
                stopWaiting();
                return;
            }
            if (!m_away && !m_waiting && !lastIsLost()) {
                // Nothing of the group's went: the focus moved its own way.
                if (!holds(m_target, m_fellTo))
                    forget();
                return;
            }
            if (!innerKeeperDecides())
                handOn();
        },
        Qt::QueuedConnection);
}

void FocusKeeper::handOn()
{
    stopWaiting();
    const QList<QQuickItem *> all = controls();
    QList<bool> canTakeFocus;
    for (const QQuickItem *control : all)
        canTakeFocus.append(control->isEnabled());
    // Where the control stands now, or the place it had.
    int lost = int(all.indexOf(m_last.data()));
    if (lost < 0)
        lost = m_lastIndex;
    const int next = successor(canTakeFocus, lost);
    if (next >= 0) {
        m_away = false;
        // Ringed where the keyboard had brought it, not where a click had.
        all.at(next)->forceActiveFocus(m_lastShownFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
        return;
    }
    // None can take it now: the first to be enabled brings it back, while
    // the focus still lies where it fell.
    m_waiting = true;
    for (QQuickItem *control : all) {
        m_enabledWatches.append(
            connect(control, &QQuickItem::enabledChanged, this, &FocusKeeper::handOnLater));
    }
}

void FocusKeeper::stopWaiting()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_enabledWatches))
        QObject::disconnect(watch);
    m_enabledWatches.clear();
    m_waiting = false;
}
