// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MenuBarKeyboard.h"

#include "KeyNavigation.h"

#include <QKeyEvent>
#include <QMetaMethod>

namespace {

QQuickItem *itemOf(QObject *container, int index)
{
    // Stays null when the call by name fails or there is no item at that index, so callers skip
    // missing entries.
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(container, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

QObject *menuOf(const QQuickItem *title)
{
    // The bar and its menus are reached only through properties and methods by name: a title's
    // menu is its "menu" property, and it is open while its "visible" property is true.
    return title ? title->property("menu").value<QObject *>() : nullptr;
}

bool isOpen(const QObject *menu)
{
    return menu && menu->property("visible").toBool();
}

} // namespace

MenuBarKeyboard::MenuBarKeyboard(QObject *parent)
    : QObject(parent)
{
}

MenuBarKeyboard::~MenuBarKeyboard()
{
    // The filter sits on whatever window the bar was last in, and is removed here so that window
    // stops routing its events to this object.
    if (m_window)
        m_window->removeEventFilter(this);
}

void MenuBarKeyboard::setMenuBar(QQuickItem *menuBar)
{
    if (menuBar == m_menuBar)
        return;
    // Every connection from the old bar to this object is dropped, so signals from a bar no longer
    // watched do nothing here.
    if (m_menuBar)
        m_menuBar->disconnect(this);
    m_menuBar = menuBar;
    if (m_menuBar) {
        connect(m_menuBar, &QQuickItem::windowChanged, this, &MenuBarKeyboard::watchWindow);
        // Titles come and go with the bar's menus.
        connect(m_menuBar, SIGNAL(menusChanged()), this, SLOT(watchMenus()));
    }
    // Run even for a null bar, so the window filter is removed and the menu watches are cleared.
    watchWindow();
    watchMenus();
    emit menuBarChanged();
}

int MenuBarKeyboard::nextCommand(const QList<bool> &selectable, int current, bool forward)
{
    using Move = KeyNavigation::Move;
    const int stepped = KeyNavigation::step(selectable, current, forward ? Move::Next : Move::Previous);
    const bool hasCurrent = current >= 0 && current < selectable.size();
    // At an end, round to the other one.
    if (hasCurrent && stepped == current)
        return KeyNavigation::step(selectable, -1, forward ? Move::First : Move::Last);
    return stepped;
}

void MenuBarKeyboard::watchWindow()
{
    QQuickWindow *window = m_menuBar ? m_menuBar->window() : nullptr;
    // The filter follows the bar from window to window and is installed once on each.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void MenuBarKeyboard::watchMenus()
{
    // Watches for the previous set of menus are dropped first, so a menu kept across menusChanged
    // is connected only once.
    for (const QMetaObject::Connection &watch : std::as_const(m_menuWatches))
        disconnect(watch);
    m_menuWatches.clear();
    const QMetaMethod opened = metaObject()->method(metaObject()->indexOfSlot("menuOpened()"));
    for (QQuickItem *title : titles()) {
        QObject *menu = menuOf(title);
        if (!menu)
            continue;
        // Menus without an opened() signal are left unwatched.
        const int signal = menu->metaObject()->indexOfSignal("opened()");
        if (signal >= 0)
            m_menuWatches.append(connect(menu, menu->metaObject()->method(signal), this, opened));
    }
}

QList<QQuickItem *> MenuBarKeyboard::titles() const
{
    QList<QQuickItem *> found;
    if (!m_menuBar)
        return found;
    // Titles are read by index up to the bar's "count". Indices with no item are left out, so
    // positions in the list need not match the bar's indices.
    const int count = m_menuBar->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        if (QQuickItem *title = itemOf(m_menuBar, i))
            found.append(title);
    }
    return found;
}

QObject *MenuBarKeyboard::openMenu() const
{
    for (QQuickItem *title : titles()) {
        if (QObject *menu = menuOf(title); isOpen(menu))
            return menu;
    }
    return nullptr;
}

void MenuBarKeyboard::toggleFirstMenu()
{
    // An open menu is closed. Otherwise the first enabled, visible title opens as if clicked, and
    // with no such title nothing happens.
    if (QObject *menu = openMenu()) {
        QMetaObject::invokeMethod(menu, "close");
        return;
    }
    const QList<QQuickItem *> all = titles();
    for (QQuickItem *title : all) {
        if (!title->isEnabled() || !title->isVisible())
            continue;
        // As a click on the title does: the bar opens its menu and
        // highlights the title.
        QMetaObject::invokeMethod(title, "triggered");
        return;
    }
}

void MenuBarKeyboard::menuOpened()
{
    // Alt with a title's letter opened it: the Alt is no longer alone.
    m_altAlone = false;
    // The menu whose opened() fired, through the connections made in watchMenus.
    QObject *menu = sender();
    // A menu opened by mouse or touch keeps no highlight. Only one opened after a key press starts
    // on its first selectable command, and is left as it was when none is found.
    if (!m_keyboardLast || !menu)
        return;
    const int first = nextCommand(selectableCommands(menu), -1, true);
    if (first >= 0)
        menu->setProperty("currentIndex", first);
}

void MenuBarKeyboard::moveInMenu(QObject *menu, bool forward)
{
    const int next = nextCommand(selectableCommands(menu), menu->property("currentIndex").toInt(), forward);
    if (next >= 0)
        menu->setProperty("currentIndex", next);
}

QList<bool> MenuBarKeyboard::selectableCommands(QObject *menu)
{
    QList<bool> selectable;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        const QQuickItem *entry = itemOf(menu, i);
        // One flag per index of the menu, so positions match its currentIndex. Separators and
        // other non-QQuickMenuItem entries, and disabled or hidden items, are false and are
        // skipped.
        selectable.append(
            entry && entry->inherits("QQuickMenuItem") && entry->isEnabled() && entry->isVisible());
    }
    return selectable;
}

bool MenuBarKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse, touch and focus events only reset the flags and still go on to their targets.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_keyboardLast = false;
        m_altAlone = false;
        return false;
    case QEvent::FocusOut:
        m_altAlone = false;
        return false;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_keyboardLast = true;
        // Shift or Control held with Alt make it not alone; the keypad flag does not.
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat()) {
                // Auto-repeats of a held Alt leave these flags as they are, and the Alt press
                // itself always goes on to the window.
                m_altAlone = others == Qt::NoModifier;
                // An open menu closes at the press already.
                m_altClosesMenu = openMenu() != nullptr;
            }
            return false;
        }
        // Any other key between Alt's press and release, such as a title's letter, makes the
        // release do nothing.
        m_altAlone = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            toggleFirstMenu();
            return true;
        }
        QObject *menu = openMenu();
        const KeyNavigation::Move move = KeyNavigation::listMove(key->key());
        // Up and Down, as listMove maps them, move within an open menu only when no modifier is
        // held. They are consumed so nothing else handles them too.
        if (menu && key->modifiers() == Qt::NoModifier
            && (move == KeyNavigation::Move::Previous || move == KeyNavigation::Move::Next)) {
            moveInMenu(menu, move == KeyNavigation::Move::Next);
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Alt) {
            m_altAlone = false;
            return false;
        }
        if (key->isAutoRepeat() || !m_altAlone)
            return false;
        m_altAlone = false;
        // On a lone Alt release, a menu open at the press is closed if it is still open. If no
        // menu was open at the press, the first menu is toggled. If a menu was open at the press
        // but is already gone, nothing happens. The release is consumed in every case.
        if (QObject *menu = openMenu(); menu && m_altClosesMenu)
            QMetaObject::invokeMethod(menu, "close");
        else if (!m_altClosesMenu)
            toggleFirstMenu();
        return true;
    }
    default:
        return false;
    }
}
