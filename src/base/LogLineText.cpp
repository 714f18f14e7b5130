// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogLineText.h"

namespace LogLineText {

namespace {

bool needsCode(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString escapedValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar character : value) {
        const char16_t c = character.unicode();
        if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else if (c == u' ')
            escaped += u'_';
        else if (needsCode(c))
            escaped += QLatin1String("\\u") + QString::number(uint(c), 16).rightJustified(4, u'0').toUpper();
        else
            escaped += character;
    }
    return escaped;
}

} // namespace LogLineText
