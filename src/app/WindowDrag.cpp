// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowDrag.h"

WindowDrag::WindowDrag(QObject *parent)
    : QObject(parent)
{
}

// When the window manager takes over the move, startSystemMove returns true and no window is kept,
// so move() does nothing; otherwise the positions are recorded for a manual drag.
void WindowDrag::press(QQuickWindow *window, QPointF globalPosition)
{
    m_window.clear();
    if (!window || window->startSystemMove())
        return;
    m_window = window;
    m_pressPosition = globalPosition.toPoint();
    m_windowPosition = window->position();
}

void WindowDrag::move(QPointF globalPosition)
{
    // Example: pressed at (100,100) with the window at (50,40), then moved to (130,90), the window
    // goes to (80,30).
    if (m_window)
        m_window->setPosition(m_windowPosition + (globalPosition.toPoint() - m_pressPosition));
}

void WindowDrag::release()
{
    m_window.clear();
}
