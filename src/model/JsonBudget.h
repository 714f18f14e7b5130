// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>

#include <limits>

// What parsing a JSON text would cost, judged by its size and by one pass
// over its bytes that builds nothing: its values (every container, string,
// number and literal, the keys of objects included) and its deepest nesting
// of containers.  The pass stops at the first value past the budget, so a
// text of millions of small containers is refused in the time it takes to
// read the budget's worth, and never reaches a parser that would build every
// one of them.
//
// It judges size, not form: malformed text within the budget is admitted, and
// the parser that follows says what is wrong with it.
struct JsonBudget
{
    qsizetype maximumValues = 0;
    int maximumDepth = 0;
    qsizetype maximumBytes = std::numeric_limits<qsizetype>::max();

    // One reply of the web services: a page of tones (20), each with room
    // for ten times the values a full tone carries, nested far less deep
    // than this.  Every reply the services send fits with room to spare.
    // Its size is bounded where it is received (16 MiB).
    static constexpr JsonBudget webReply() { return { 20 * 1024, 16 }; }

    // One tone as JSON text (ZozavTonePayload): seven effects of at most a
    // dozen parameters and a few texts come to under 500 values, 5 deep, in
    // a few KiB; the budget leaves eight times the values and room for a
    // description of a couple of hundred KiB.  A tone from the network is
    // judged by it before it is parsed, so its parse never takes more than
    // a small fraction of a frame.
    static constexpr JsonBudget tonePayload() { return { 4 * 1024, 16, 256 * 1024 }; }

    bool admits(QByteArrayView json) const;
};
