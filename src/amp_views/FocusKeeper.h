// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Keeps the keyboard's focus in a group of controls when the control that
// has it is disabled under it (a page button pressed, disabled while the
// page loads or at the last page): the focus goes on to the nearest
// enabled control of the group, after it in Tab order, else before it; with
// none enabled, it comes back to the group as soon as one is, unless the
// focus has moved on meanwhile.  Without this the focus fell to the window
// and the next key reached nothing.  The control that takes it shows its
// focus only where the lost one did (a click gives focus without a ring).
//     FocusKeeper { target: row }
// The group's controls are its descendants that take the focus from Tab.
class FocusKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit FocusKeeper(QObject *parent = nullptr);
    ~FocusKeeper() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // Of `controls` in Tab order, the one to take the focus from the
    // control at `lost`: it again when it can, else the nearest that can
    // after it, else before it; -1 when none can.
    static int successor(const QList<bool> &canTakeFocus, int lost);

signals:
    void targetChanged();

private:
    void watchWindow();
    void focusMoved();
    // Gives the focus to the successor of the control that lost it, or
    // waits for a control to be enabled.
    void handOn();
    void stopWaiting();
    // Every control of the group, enabled or not, in Tab order.
    QList<QQuickItem *> controls() const;

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    // The control of the group that had the focus last.
    QPointer<QQuickItem> m_last;
    // It showed its focus (the keyboard, not a click, had given it).
    bool m_lastShownFocus = false;
    // Where the focus fell when the control lost it, while waiting.
    QPointer<QQuickItem> m_fellTo;
    bool m_waiting = false;
    QList<QMetaObject::Connection> m_enabledWatches;
};
