// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Arrow keys that move the keyboard's focus among the controls of a group
// (the amps found by a scan, the chain's pills, the rows of a sheet), as Tab
// does, but only within the group and without leaving it at its ends:
//     ArrowFocusGroup { target: column }                     // Up, Down, Home, End
//     ArrowFocusGroup { target: row; horizontal: true }      // Left, Right, Home, End
// The group's controls are its descendants that take the focus from Tab,
// in the order Tab visits them.
class ArrowFocusGroup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool horizontal READ isHorizontal WRITE setHorizontal NOTIFY horizontalChanged)

public:
    explicit ArrowFocusGroup(QObject *parent = nullptr);
    ~ArrowFocusGroup() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool isHorizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal);

    // The group's controls now: visible, enabled descendants of `target`
    // that Tab stops at, in tree order.
    static QList<QQuickItem *> stops(QQuickItem *target);
    // Moves the focus for `key` from the focused control; false (nothing
    // done) for a key that is not this group's or a focus outside it.
    bool moveFocus(int key);

signals:
    void targetChanged();
    void horizontalChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_target;
    bool m_horizontal = false;
};
