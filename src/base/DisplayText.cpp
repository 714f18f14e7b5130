// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplayText.h"

#include <algorithm>

namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

bool isIsolateOpening(char16_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

bool isDirectionalControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString DisplayText::isolated(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionalControl))
        return text;

    // The closing isolate ends every embedding and override opened inside
    // it; a paragraph break ends everything, so each line is isolated on
    // its own.
    QString shown;
    shown.reserve(text.size() + 8);
    qsizetype open = 0; // isolates the text opened on this line
    const auto closeLine = [&] {
        shown.append(QString(open + 1, popDirectionalIsolate));
        open = 0;
    };
    shown.append(firstStrongIsolate);
    for (const QChar c : text) {
        if (c.direction() == QChar::DirB) {
            closeLine();
            shown.append(c);
            shown.append(firstStrongIsolate);
            continue;
        }
        if (c == popDirectionalIsolate) {
            if (open == 0)
                continue; // it would close the isolate around the text
            --open;
        } else if (isIsolateOpening(c.unicode())) {
            ++open;
        }
        shown.append(c);
    }
    closeLine();
    return shown;
}
