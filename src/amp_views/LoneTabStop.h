// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QQuickItem;

// Tab or Shift+Tab on the one control that Tab can reach (the one button of
// a sheet) rings that control.  Qt Quick leaves the focus where it is, and
// with it the way the focus came there: a sheet's button that has the focus
// from the start (so that Return presses it) never showed the ring that the
// keyboard asks for.  Installed once on the application with the controls'
// style; every other Tab goes on as Qt Quick has it, and a text area keeps
// its Tab, which it types.
class LoneTabStop : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts one on the application; later calls do nothing.
    static void install();

    // Whether Tab (`forward`) or Shift+Tab from `item`, which has the
    // focus, finds no other control to go to.
    static bool isLone(QQuickItem *item, bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
