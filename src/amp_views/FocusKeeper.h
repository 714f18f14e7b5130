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

// Keeps the keyboard's focus in a group of controls when what held it goes
// from under it:
// - the control that has it is disabled (a page button pressed, disabled
//   while the page loads or at the last page), removed or hidden (Scan,
//   gone with the screen it was on): the focus goes on to the nearest
//   enabled control of the group, the one now in its place or after it in
//   Tab order, else before it; with none enabled, it comes back to the
//   group as soon as one is, unless the focus has moved on meanwhile;
// - a menu or a sheet opened from the control closes again: the focus
//   comes back to the control (or the nearest, when it went meanwhile).
// Without this the focus fell to the window, and the next key reached
// nothing or Tab started over at the window's first control; and a control
// that got the focus back from a closing menu showed no ring.  The control
// that takes it shows its focus only where the lost one did (a click gives
// focus without a ring).
//     FocusKeeper { target: row }
// The group's controls are its descendants that take the focus from Tab.
// A group may hold smaller ones, each with its own keeper: for a control of
// a smaller group that is still there, that group's keeper decides.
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
    // waits for a control to be enabled; now, or once the event loop has
    // turned and while the focus still lies where it fell.
    void handOn();
    void handOnLater();
    void stopWaiting();
    void forget();
    void remember(QQuickItem *control, int index);
    // Every control of the group, enabled or not, in Tab order.
    QList<QQuickItem *> controls() const;
    // The control that had the focus last is gone from the group, hidden or
    // disabled.
    bool lastIsLost() const;
    // A smaller group's keeper decides for the control that had the focus.
    bool innerKeeperDecides() const;

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    // The control of the group that had the focus last, and its place in
    // the group then; the place stays when the control goes.
    QPointer<QQuickItem> m_last;
    int m_lastIndex = -1;
    // The keeper of a smaller group holding that control, if any.
    QPointer<FocusKeeper> m_lastInner;
    // It showed its focus (the keyboard, not a click, had given it).
    bool m_lastShownFocus = false;
    // The focus went from it to a menu or a sheet, or left the window.
    bool m_away = false;
    // Where the focus fell when the control lost it, while waiting.
    QPointer<QQuickItem> m_fellTo;
    bool m_waiting = false;
    bool m_handOnQueued = false;
    QList<QMetaObject::Connection> m_enabledWatches;
};
