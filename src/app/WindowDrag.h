// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Moves a frameless window by a press and drag anywhere on its background.
// The window system moves it where it can (startSystemMove()); where it
// cannot, the window follows the pointer itself.
class WindowDrag : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowDrag(QObject *parent = nullptr);

    // A press at `globalPosition` (screen coordinates).
    Q_INVOKABLE void press(QQuickWindow *window, QPointF globalPosition);
    Q_INVOKABLE void move(QPointF globalPosition);
    Q_INVOKABLE void release();

    // The window follows the pointer itself (the system move was refused).
    bool isMovingByHand() const { return !m_window.isNull(); }

private:
    QPointer<QQuickWindow> m_window;
    QPoint m_pressPosition;
    QPoint m_windowPosition;
};
