// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

// What the keys of a keyboard user do in the views' lists, menus and grids,
// decided here and forwarded by QML: the arrows and Home/End move a cursor
// over the rows that can take it, Return, Enter and Space activate the row
// under it, Escape closes what is open.  Pure functions on Qt's key codes.
class KeyNavigation
{
public:
    enum class Move {
        None,
        Previous, // Up (or Left in a row)
        Next, // Down (or Right in a row)
        First, // Home
        Last, // End
    };

    // The move a key asks for in a vertical list (Up, Down, Home, End).
    static Move listMove(int key);
    // The same in a horizontal row (Left, Right, Home, End).
    static Move rowMove(int key);
    // Return, Enter and Space.
    static bool activates(int key);
    // Escape.
    static bool closes(int key);

    // The row a move lands on among rows of which `selectable` tells which
    // can take the cursor, from `current` (-1 or out of range: none yet,
    // where Next and First land on the first selectable row, Previous and
    // Last on the last).  Rows that cannot take the cursor are passed over;
    // the cursor stops at the ends.  -1 when no row can take it.
    static int step(const QList<bool> &selectable, int current, Move move);
};
