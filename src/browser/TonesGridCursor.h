// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TonesGridRows.h"

#include <QString>

// Where the keyboard's cursor goes over the cards of the tone grid, as the
// rows lay them out: Left and Right to the card before or after (across
// rows and sections), Up and Down to the card in the same column of the row
// above or below (the last one of a shorter row), Page Up and Page Down
// three rows at once, Home and End to the first and last card.  A grid
// without a cursor yet starts on its first card.  Section headers never take
// it; the cursor stops at the ends.
//
// Cards are named by their key (TonesGridRows::Card::key), so the cursor
// stays on its tone when the rows are laid out again.
class TonesGridCursor
{
public:
    static constexpr int pageRows = 3;

    // The card the key moves the cursor to from `current` (empty or gone:
    // none yet); `current` for a key that moves nothing or a move past an
    // end; empty when the grid has no card.
    static QString moved(const QList<TonesGridRows::Row> &rows, const QString &current, int key);
    // The card row that holds the card, or -1.
    static int rowOf(const QList<TonesGridRows::Row> &rows, const QString &key);
    // The card itself, or null.
    static const TonesGridRows::Card *find(const QList<TonesGridRows::Row> &rows, const QString &key);
};
