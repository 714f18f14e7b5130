// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextTrim.h"

bool TextTrim::isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString TextTrim::spacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Each loop stops at the other index, so a text of only spaces ends with begin equal to end
    // and gives an empty string. "\t a\n " gives "a\n".
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}
