// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PanelToolTip.h"

#include "ViewEnvironment.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

PanelToolTip::PanelToolTip(QWindow *parent)
    : QQuickWindow(parent)
{
    setFlags(
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

PanelToolTip::~PanelToolTip() = default;

void PanelToolTip::setEnvironment(ViewEnvironment *environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    // The scheduler runs on the environment's clock, so it exists only while there is an
    // environment; without one, follow() records the button and text but never schedules a tip.
    m_timer = environment ? std::make_unique<ZozavSingleShotScheduler>(environment->clock()) : nullptr;
    emit environmentChanged();
}

void PanelToolTip::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    emit verticalChanged();
}

QPoint PanelToolTip::placement(
    const QRect &panel, const QRect &button, const QSize &tip, const QRect &available, bool vertical)
{
    const int w = tip.width();
    const int h = tip.height();
    int x = 0;
    int y = 0;
    if (vertical) {
        // Worked example, vertical: panel at x 100, gap 6, tip 80 wide gives left 14, used when
        // available.x is 0; a panel at x 50 gives -36, so the tip goes right of the panel instead.
        const int left = panel.x() - gap - w;
        x = left >= available.x() ? left : panel.x() + panel.width() + gap;
        y = button.y() + (button.height() - h) / 2;
    } else {
        const int above = panel.y() - gap - h;
        y = above >= available.y() ? above : panel.y() + panel.height() + gap;
        x = button.x() + (button.width() - w) / 2;
    }
    // Clamping runs max after min, so a tip wider or taller than the free area starts at its left
    // or top edge.
    x = std::max(available.x(), std::min(x, available.x() + available.width() - w));
    y = std::max(available.y(), std::min(y, available.y() + available.height() - h));
    return { x, y };
}

void PanelToolTip::follow(QQuickItem *button, const QString &text, bool hovered)
{
    // Only leaving the current anchor dismisses, so a late leave from the previous button after
    // the pointer entered the next one keeps the new tip.
    if (!hovered) {
        if (button == m_anchor)
            dismiss();
        return;
    }
    // A repeated enter on the same button with the same text keeps the pending or shown tip
    // instead of restarting the delay.
    if (button == m_anchor && text == m_text)
        return;
    // The old tip goes at once; the new text is published now, and showTip() reads the window's
    // size() only when the delay ends.
    hide();
    m_anchor = button;
    m_text = text;
    emit textChanged();
    // An empty text still becomes the anchor, but no tip is scheduled for it.
    if (!m_timer || text.isEmpty())
        return;
    m_timer->schedule(delay, [this] { showTip(); });
}

void PanelToolTip::dismiss()
{
    if (m_timer)
        m_timer->cancel();
    hide();
    // textChanged is emitted only when there was a button or text to clear.
    if (!m_anchor && m_text.isEmpty())
        return;
    m_anchor = nullptr;
    m_text.clear();
    emit textChanged();
}

void PanelToolTip::showTip()
{
    // During the delay the button may have been destroyed (the guarded pointer is then null) or
    // its window hidden.
    QWindow *host = m_anchor ? m_anchor->window() : nullptr;
    if (!host || !host->isVisible() || !m_anchor->isVisible())
        return;
    const QRectF inScene = m_anchor->mapRectToScene(QRectF(0, 0, m_anchor->width(), m_anchor->height()));
    const QRect button(host->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
    const QRect panel(host->position(), host->size());
    const QScreen *screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the area around the panel and the button is used, so the clamp keeps the
    // tip next to them.
    const QRect available = screen ? screen->availableGeometry() : panel.united(button);
    setTransientParent(host);
    setPosition(placement(panel, button, size(), available, m_vertical));
    show();
}
