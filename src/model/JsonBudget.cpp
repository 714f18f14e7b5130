// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonBudget.h"

// Counts values and nesting in one pass that builds nothing, and returns false at the first value
// or level past the budget. Each string, each opening bracket and each run of literal bytes counts
// as one value; closing brackets only lower the depth.
bool JsonBudget::admits(QByteArrayView json) const
{
    if (json.size() > maximumBytes)
        return false;
    qsizetype values = 0;
    int depth = 0;
    bool inLiteral = false; // inside a number, true, false or null
    const char *const bytes = json.data();
    const qsizetype size = json.size();
    qsizetype at = 0;
    while (at < size) {
        const char c = bytes[at++];
        switch (c) {
        case '"':
            if (++values > maximumValues)
                return false;
            // Skipped whole, its closing quote too: nothing inside counts.
            while (at < size && bytes[at] != '"')
                at += bytes[at] == '\\' ? 2 : 1;
            ++at;
            inLiteral = false;
            break;
        case '[':
        case '{':
            if (++values > maximumValues || ++depth > maximumDepth)
                return false;
            inLiteral = false;
            break;
        case ']':
        case '}':
            depth = depth > 0 ? depth - 1 : 0;
            inLiteral = false;
            break;
        case ',':
        case ':':
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            inLiteral = false;
            break;
        default:
            // A run such as true or -1.5e3 counts once, because only its first byte after a
            // separator or bracket adds a value. Example: {"a":[1,true]} is five values at depth
            // two.
            if (!inLiteral && ++values > maximumValues)
                return false;
            inLiteral = true;
            break;
        }
    }
    return true;
}
