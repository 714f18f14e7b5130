// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PopoverWindow.h"

#include "RecentsPopover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

PopoverWindow::PopoverWindow(QWindow *parent)
    : QQuickWindow(parent)
{
    // Qt::Popup lets the window system treat it as a popup.
    setFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Hidden by the window system (a compositor dismissing the popup) is
    // closed here too.
    m_hiddenWatch = connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            setOpen(false);
    });
    // A list that grows or shrinks while open keeps the popover beside its
    // button and inside the screen.
    const auto replace = [this] {
        // Only while open: a size change while hidden is placed by setOpen(true), which computes
        // placement() before show().
        if (m_open)
            setPosition(placement());
    };
    connect(this, &QWindow::widthChanged, this, replace);
    connect(this, &QWindow::heightChanged, this, replace);
}

PopoverWindow::~PopoverWindow()
{
    // A popover destroyed while open still has its application-wide filter installed; the
    // application object may already be gone at shutdown, hence the check.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // QWindow's destructor hides the window, which is no popover by then.
    disconnect(m_hiddenWatch);
}

void PopoverWindow::setAnchor(QQuickItem *anchor)
{
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    emit anchorChanged();
}

void PopoverWindow::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    emit verticalChanged();
}

QPoint PopoverWindow::placement() const
{
    // Without an anchor inside a window there is nothing to place against, so the window stays
    // where it is.
    if (!m_anchor || !m_anchor->window())
        return position();
    QWindow *host = m_anchor->window();
    const QRectF inScene = m_anchor->mapRectToScene(QRectF(0, 0, m_anchor->width(), m_anchor->height()));
    const QRect button(host->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
    const QScreen *screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    // With no screen the free area is the popover's own size at the button's top-left, so the
    // clamp in placement puts it exactly at that corner.
    const QRect available = screen ? screen->availableGeometry() : QRect(button.topLeft(), size());
    // The button comes first here, the panel (the host window's geometry) second.
    return RecentsPopover::placement(button, host->geometry(), size(), available, m_vertical);
}

void PopoverWindow::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        // The transient parent is set before show(), because the window must know its parent when
        // it is mapped.
        if (m_anchor && m_anchor->window())
            setTransientParent(m_anchor->window());
        // Placed before show(), so it never appears at its previous spot.
        setPosition(placement());
        show();
        setMouseGrabEnabled(true);
        // The filter watches every object, so keys delivered to other windows reach eventFilter()
        // and are forwarded here.
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        // m_open is already false, so the hide below, through visibleChanged, calls setOpen(false)
        // again only to return at once.
        QCoreApplication::instance()->removeEventFilter(this);
        setMouseGrabEnabled(false);
        hide();
    }
    emit openChanged();
}

bool PopoverWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A key for another of the application's windows comes here instead.
    auto *window = qobject_cast<QWindow *>(watched);
    // Only deliveries to another window are taken; keys to this window, or on to items, pass as
    // usual.
    if (!window || window == this)
        return false;
    // Returning true keeps the key from the window it was meant for.
    QCoreApplication::sendEvent(this, event);
    return true;
}

void PopoverWindow::mousePressEvent(QMouseEvent *event)
{
    // With the pointer grabbed, a press elsewhere on the screen arrives here at a position outside
    // the window's own rectangle.
    if (!QRectF(QPointF(0, 0), size()).contains(event->position())) {
        event->accept();
        setOpen(false);
        return;
    }
    QQuickWindow::mousePressEvent(event);
}

void PopoverWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        setOpen(false);
        return;
    }
    // Any other key goes on to the popover's own items.
    QQuickWindow::keyPressEvent(event);
}
