// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeyNavigation.h"

#include <Qt>

namespace {

// Home and End, and the two keys that step back and on along one axis.
KeyNavigation::Move moveAlong(int key, int back, int on)
{
    using Move = KeyNavigation::Move;
    // The step keys are checked first, and Home and End mean the same on either axis.
    if (key == back)
        return Move::Previous;
    if (key == on)
        return Move::Next;
    if (key == Qt::Key_Home)
        return Move::First;
    if (key == Qt::Key_End)
        return Move::Last;
    return Move::None;
}

} // namespace

KeyNavigation::Move KeyNavigation::listMove(int key)
{
    return moveAlong(key, Qt::Key_Up, Qt::Key_Down);
}

KeyNavigation::Move KeyNavigation::rowMove(int key)
{
    return moveAlong(key, Qt::Key_Left, Qt::Key_Right);
}

bool KeyNavigation::activates(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool KeyNavigation::closes(int key)
{
    return key == Qt::Key_Escape;
}

int KeyNavigation::step(const QList<bool> &selectable, int current, Move move)
{
    const int count = int(selectable.size());
    // Scans from `from` in `direction` and returns the first selectable row, or -1 when it runs
    // off either end; a start outside the list gives -1 at once.
    const auto firstFrom = [&](int from, int direction) {
        for (int row = from; row >= 0 && row < count; row += direction) {
            if (selectable.at(row))
                return row;
        }
        return -1;
    };
    const bool hasCurrent = current >= 0 && current < count;
    int found = -1;
    switch (move) {
    case Move::None:
        // None keeps a current row even when that row is not selectable.
        return hasCurrent ? current : -1;
    case Move::First:
        return firstFrom(0, 1);
    case Move::Last:
        return firstFrom(count - 1, -1);
    case Move::Next:
        // With no current row, Next behaves like First and Previous like Last.
        if (!hasCurrent)
            return firstFrom(0, 1);
        found = firstFrom(current + 1, 1);
        break;
    case Move::Previous:
        if (!hasCurrent)
            return firstFrom(count - 1, -1);
        found = firstFrom(current - 1, -1);
        break;
    }
    // At an end the cursor stays (on a row that can still take it).
    if (found >= 0)
        return found;
    // Only a Next or Previous with a current row reaches here, so at(current) is in range.
    // Example: selectable [true, false, true], current 2, Next finds nothing past row 2; row 2 can
    // take the cursor, so the result stays 2. If it could not, the cursor goes to the first
    // selectable row, or -1.
    return selectable.at(current) ? current : firstFrom(0, 1);
}
