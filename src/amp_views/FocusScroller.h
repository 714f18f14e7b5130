// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps the control that has the keyboard's focus in view inside a
// Flickable (a settings tab, the slot cards, a drawer's body): when Tab
// moves the focus to a control outside the visible part, the content scrolls
// just enough to show it, with a margin.
//     FocusScroller { flickable: scroller }
class FocusScroller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A Flickable (contentY, contentHeight, contentItem).
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit FocusScroller(QObject *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);

    // The content position that shows the span [top, bottom] (in content
    // coordinates) in a view `viewHeight` high whose content is
    // `contentHeight` high and now at `contentY`: unchanged when it shows
    // already, else the least move that shows it with `margin` around it
    // (its top first when it is taller than the view), within the content.
    static qreal scrolledTo(
        qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom, qreal margin);

signals:
    void flickableChanged();
    void marginChanged();

private:
    void watchWindow();
    void focusMoved();

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_focusWatch;
    qreal m_margin = 12;
};
