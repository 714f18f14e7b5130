// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

// Return and Enter press the button that has the keyboard's focus, as Space
// does: Qt Quick's buttons answer Space alone on Linux, so a keyboard user
// pressing Return on a focused button got nothing.  Installed once on the
// application with the controls' style; it turns a Return or Enter (without
// modifiers) meant for a focused button into Space for that button, and
// leaves every other key and target alone (a text field's Return, a
// list's, a dialog's).
class KeyActivation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts one on the application; later calls do nothing.
    static void install();

    // Whether the key event goes to `target` as Space.
    static bool isActivation(const QObject *target, int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
