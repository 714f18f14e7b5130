// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The text of one value in a line of the diagnostic logs (the Bluetooth log
// and the web-request log).  Values come from outside (advertised amp names,
// JSON keys, error texts), so nothing in one may split the line, shift its
// fields or reach a terminal as a control sequence.
namespace LogLineText {

// A line feed becomes a backslash and "n", a carriage return a backslash and
// "r", a space "_"; every other control character (U+0000 to U+001F, U+007F
// and U+0080 to U+009F) and the line and paragraph separators U+2028 and
// U+2029 become "\u" and four upper-case hexadecimal digits.  Everything
// else is kept.
QString escapedValue(const QString &value);

} // namespace LogLineText
