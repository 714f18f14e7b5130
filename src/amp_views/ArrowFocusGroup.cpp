// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArrowFocusGroup.h"

#include "KeyNavigation.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace {

// The walk is depth-first with each parent before its children, so stops come out in tree order; a
// hidden or disabled item is skipped with its whole subtree, while an item that Tab does not stop
// at still has its children searched.
void collect(QQuickItem *item, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab())
            found.append(child);
        collect(child, found);
    }
}

} // namespace

ArrowFocusGroup::ArrowFocusGroup(QObject *parent)
    : QObject(parent)
{
}

ArrowFocusGroup::~ArrowFocusGroup()
{
    // m_target is a QPointer, so it is already null here when the item was destroyed first.
    if (m_target)
        m_target->removeEventFilter(this);
}

void ArrowFocusGroup::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    // The filter moves from the old target to the new one, so at most one item is watched at a
    // time.
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    emit targetChanged();
}

void ArrowFocusGroup::setHorizontal(bool horizontal)
{
    if (horizontal == m_horizontal)
        return;
    m_horizontal = horizontal;
    emit horizontalChanged();
}

QList<QQuickItem *> ArrowFocusGroup::stops(QQuickItem *target)
{
    QList<QQuickItem *> found;
    if (target)
        collect(target, found);
    return found;
}

bool ArrowFocusGroup::moveFocus(int key)
{
    const KeyNavigation::Move move
        = m_horizontal ? KeyNavigation::rowMove(key) : KeyNavigation::listMove(key);
    if (move == KeyNavigation::Move::None || !m_target || !m_target->window())
        return false;
    QQuickItem *focused = m_target->window()->activeFocusItem();
    // A focus outside the group leaves the key to its other handlers.
    if (!focused || !m_target->isAncestorOf(focused))
        return false;
    const QList<QQuickItem *> controls = stops(m_target);
    int current = -1;
    // There is no break: the last stop that is or contains the focused item wins, so with nested
    // stops the innermost is current; current stays -1 when the focus is in the group but in no
    // stop.
    for (int i = 0; i < controls.size(); ++i) {
        if (controls.at(i) == focused || controls.at(i)->isAncestorOf(focused))
            current = i;
    }
    // Every stop is passed as enabled, since stops() has already left out the disabled ones.
    const int next = KeyNavigation::step(QList<bool>(controls.size(), true), current, move);
    if (next < 0)
        return false;
    controls.at(next)->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

bool ArrowFocusGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier but the keypad one lets the key pass, so keypad arrows still move the focus
    // while Ctrl or Shift with an arrow is left alone.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (!moveFocus(key->key()))
        return false;
    // Returning true consumes the press, so the target's own key handling never sees it.
    event->accept();
    return true;
}
