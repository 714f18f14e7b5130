// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeyActivation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

void KeyActivation::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    // A direct child KeyActivation on the application means install has already run, so the filter
    // is never added twice.
    if (!application || application->findChild<KeyActivation *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new KeyActivation(application));
}

bool KeyActivation::isActivation(const QObject *target, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The keypad modifier is let through because keypad Enter carries it. Any other modifier, as
    // in Shift+Return, leaves the key alone.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto *item = qobject_cast<const QQuickItem *>(target);
    return item && item->inherits("QQuickAbstractButton") && item->hasActiveFocus() && item->isEnabled();
}

bool KeyActivation::eventFilter(QObject *watched, QEvent *event)
{
    // Both press and release are turned into Space, since a button acts on the Space release that
    // follows its press.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isActivation(watched, key->key(), key->modifiers()))
        return false;
    // The Space event keeps the original type and auto-repeat flag and is delivered synchronously
    // to the same button.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    event->setAccepted(space.isAccepted());
    // Return is swallowed only when the button accepted the Space; otherwise the original key goes
    // on as usual.
    return space.isAccepted();
}
