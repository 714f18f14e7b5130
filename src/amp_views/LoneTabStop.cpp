// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoneTabStop.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

void LoneTabStop::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<LoneTabStop *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new LoneTabStop(application));
}

bool LoneTabStop::isLone(QQuickItem *item, bool forward)
{
    if (!item || !item->hasActiveFocus())
        return false;
    QQuickItem *next = item->nextItemInFocusChain(forward);
    return !next || next == item;
}

bool LoneTabStop::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
    const bool backtab = key->key() == Qt::Key_Backtab
        || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    auto *item = qobject_cast<QQuickItem *>(watched);
    // A control, which shows its ring by the reason its focus came; a text
    // area keeps its Tab, which it may type.
    if ((!tab && !backtab) || !item || !item->property("focusReason").isValid()
        || item->inherits("QQuickTextEdit") || !isLone(item, tab))
        return false;
    item->setProperty("focusReason", int(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason));
    event->accept();
    return true;
}
