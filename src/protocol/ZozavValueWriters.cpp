// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavValueWriters.h"

#include <bit>

bool zozavWriteString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The limit counts UTF-8 bytes after encoding, so text with non-ASCII characters can be
    // refused below 95 characters.
    if (utf8.size() > zozavShortStringMax)
        return false;
    // The length goes out twice: as a plain byte and added to 0xA0; for L = 95 the second byte is
    // 0xFF.
    out.append(char(utf8.size()));
    out.append(char(0xA0 + utf8.size()));
    out.append(utf8);
    return true;
}

static bool writeStr8(QByteArray &out, const QByteArray &utf8)
{
    if (utf8.size() > zozavStr8Max)
        return false;
    out.append(char(0xD9));
    out.append(char(utf8.size()));
    out.append(utf8);
    return true;
}

bool zozavWriteStr8(QByteArray &out, const QString &text)
{
    return writeStr8(out, text.toUtf8());
}

bool zozavWriteStringAuto(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Below 32 bytes, the length fits the low five bits of 0xA0 (5 bytes gives 0xA5); from 32 on,
    // str8 is used and refused above 255.
    if (utf8.size() < 32) {
        out.append(char(0xA0 | utf8.size()));
        out.append(utf8);
        return true;
    }
    return writeStr8(out, utf8);
}

void zozavWriteFloat(QByteArray &out, float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    out.append(char(0xCA));
    out.append(char(bits >> 24));
    out.append(char(bits >> 16));
    out.append(char(bits >> 8));
    out.append(char(bits));
}

QByteArray zozavTruncateUtf8(const QByteArray &utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    // A negative maxBytes gives an empty result. Example: "aé" is 61 C3 A9; a cut at 2 finds
    // utf8[2] = 0xA9, steps back to 1 and returns "a".
    qsizetype end = std::max<qsizetype>(maxBytes, 0);
    // Step back over continuation bytes (10xxxxxx) so the cut falls between
    // characters.
    while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}
