// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// A small frameless window that opens beside an item of another window (the
// floating panel's recents button) and closes at the next press outside it.
// The window it opens from is its transient parent, which Wayland needs to
// show it at all.  While open it grabs the pointer, so a press anywhere
// else, on its own button included, only closes it; and it has the keys,
// as a menu has: a window system that leaves the keyboard with the window
// that had it (X11 does, for a popup) still brings every key to the
// popover, so Escape closes it.
class PopoverWindow : public QQuickWindow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    // Beside the anchor (left or right) instead of above or below it.
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY verticalChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)

public:
    explicit PopoverWindow(QWindow *parent = nullptr);
    ~PopoverWindow() override;

    QQuickItem *anchor() const { return m_anchor; }
    void setAnchor(QQuickItem *anchor);
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    bool isOpen() const { return m_open; }
    // Places the window beside the anchor and shows it, or hides it.
    void setOpen(bool open);

    // Where the window goes now, in screen coordinates.
    QPoint placement() const;

signals:
    void anchorChanged();
    void verticalChanged();
    void openChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QQuickItem> m_anchor;
    bool m_vertical = false;
    bool m_open = false;
    QMetaObject::Connection m_hiddenWatch;
};
