// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The window's menu bar from the keyboard, as a desktop's menu bars are:
// F10, or Alt pressed and let go alone, opens the first menu (and closes an
// open one); Alt with a title's underlined letter opens that menu (the
// title's own mnemonic, "&Ampwright").  A menu opened from the keyboard
// starts on its first command, so Return runs it at once; Up and Down go
// round a menu's commands, passing over those that cannot run (from none,
// Up takes the last).
//     MenuBarKeyboard { menuBar: bar }
class MenuBarKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *menuBar READ menuBar WRITE setMenuBar NOTIFY menuBarChanged)

public:
    explicit MenuBarKeyboard(QObject *parent = nullptr);
    ~MenuBarKeyboard() override;

    QQuickItem *menuBar() const { return m_menuBar; }
    void setMenuBar(QQuickItem *menuBar);

    // Of commands of which `selectable` tells which can run, the one a
    // move takes from `current` (-1: none): the next after it, or before it
    // when `forward` is false, going round at the ends; -1 when none can.
    static int nextCommand(const QList<bool> &selectable, int current, bool forward);

signals:
    void menuBarChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void watchMenus();
    // A menu of the bar has opened (the sender).
    void menuOpened();

private:
    void watchWindow();
    // The bar's titles (its MenuBarItems), in order.
    QList<QQuickItem *> titles() const;
    // The bar's menu that is open, or null.
    QObject *openMenu() const;
    // F10 and a lone Alt: the first menu opens, or the open one closes.
    void toggleFirstMenu();
    // Up or Down in an open menu.
    void moveInMenu(QObject *menu, bool forward);
    static QList<bool> selectableCommands(QObject *menu);

    QPointer<QQuickItem> m_menuBar;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_menuWatches;
    // Alt is down and nothing else has happened since it went down.
    bool m_altAlone = false;
    // A menu was open when Alt went down: letting Alt go closes, not opens.
    bool m_altClosesMenu = false;
    // The last press was a key's (not a button's): a menu opening now was
    // opened from the keyboard.
    bool m_keyboardLast = false;
};
