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

// Tab through a list view as its rows read, top to bottom: the list itself
// first (one stop), then the controls of its rows, the rows not made yet
// included (`stopRows`: the view brings such a row into view and its
// control takes the focus); Shift+Tab the same way back, to the list.  Tab
// into the list lands on the list itself, not on the control that last had
// the focus inside it, and a control that takes the focus has its row
// brought into view.
//     ListViewTabOrder { view: list; stopRows: model.tabStopRows; listRow: model.cursorRow }
// The view's delegates declare `required property int index`.
//
// Qt goes by the order of the items in the tree, which for a list view is
// the order its delegates were made in (a delegate reused, or made for a
// row scrolled back into view, comes last), and knows only the rows made.
// And a list view is a focus scope: given the focus, it hands it on to the
// control it remembers.
class ListViewTabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    // The rows that hold a control that Tab stops at, in order.
    Q_PROPERTY(QList<int> stopRows READ stopRows WRITE setStopRows NOTIFY stopRowsChanged)
    // The row brought into view when Tab (or Shift+Tab) gives the focus to
    // the list itself (the row of its cursor); -1 for none.
    Q_PROPERTY(int listRow READ listRow WRITE setListRow NOTIFY listRowChanged)

public:
    explicit ListViewTabOrder(QObject *parent = nullptr);
    ~ListViewTabOrder() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    const QList<int> &stopRows() const { return m_stopRows; }
    void setStopRows(const QList<int> &rows);
    int listRow() const { return m_listRow; }
    void setListRow(int row);

signals:
    void viewChanged();
    void stopRowsChanged();
    void listRowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void focusMoved();
    QQuickItem *content() const;
    // The delegates in the tree by their index.
    void putRowsInOrder();
    // The delegate showing `row`, or null when the row is not made.
    QQuickItem *delegateOf(int row) const;
    // The row of the delegate that holds `item`; -1 for the list itself,
    // or an item outside it.
    int rowHolding(const QQuickItem *item) const;
    // Tab (or Shift+Tab) from the focused item; false when Qt's own move
    // is the right one.
    bool moveFocus(bool forwards);
    // Whether `row` is made and wholly in view.
    bool rowInView(int row) const;
    // Brings `row` into view.
    void showRow(int row);
    // Brings the list's own row into view, when it has one.
    void showListRow();
    // Brings `row` into view and gives the focus to its first control (its
    // last going back); false when it has none that takes it.
    bool focusRow(int row, bool forwards);

    QPointer<QQuickItem> m_view;
    QList<int> m_stopRows;
    int m_listRow = -1;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_focusWatch;
};
