// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageCursor.h"

#include <bit>
#include <cstring>

std::optional<quint8> zozavReadByte(ZozavMessageCursor &cursor)
{
    if (cursor.atEnd())
        return std::nullopt;
    // The byte is read at the old position; the post-increment then moves the position on by one.
    return quint8(cursor.data[cursor.position++]);
}

std::optional<quint8> zozavPeekByte(const ZozavMessageCursor &cursor, qsizetype offset)
{
    // The offset must not be negative and the target must lie inside the data; a negative start
    // position also gives nothing. Example: with position 3 in 5 bytes, offset 1 reads index 4 and
    // offset 2 gives nothing.
    if (offset < 0 || cursor.position + offset >= cursor.data.size() || cursor.position + offset < 0)
        return std::nullopt;
    return quint8(cursor.data[cursor.position + offset]);
}

void zozavCursorAdvance(ZozavMessageCursor &cursor, qsizetype n)
{
    if (n <= 0)
        return;
    // Zero or negative n is ignored, so the cursor never moves back; a large n stops at the end.
    cursor.position = std::min(cursor.position + n, cursor.data.size());
}

std::optional<bool> zozavReadBool(ZozavMessageCursor &cursor)
{
    const auto marker = zozavReadByte(cursor);
    if (!marker)
        return std::nullopt;
    if (*marker == 0xC3)
        return true;
    if (*marker == 0xC2)
        return false;
    return std::nullopt;
}

std::optional<float> zozavReadFloat(ZozavMessageCursor &cursor)
{
    const auto marker = zozavReadByte(cursor);
    // The marker is consumed before the length check, so a short value leaves the position just
    // after the marker.
    if (!marker || *marker != 0xCA || cursor.remaining() < 4)
        return std::nullopt;
    quint32 bits = 0;
    // The bytes are joined most significant first: 3F 80 00 00 give 0x3F800000, which bit_cast
    // turns into 1.0f.
    for (int i = 0; i < 4; ++i)
        bits = (bits << 8) | quint8(cursor.data[cursor.position + i]);
    cursor.position += 4;
    return std::bit_cast<float>(bits);
}

static std::optional<QString> readText(ZozavMessageCursor &cursor, qsizetype length)
{
    // The length is checked against the remaining bytes before slicing, so sliced never runs past
    // the data; on failure the marker and length bytes stay consumed.
    if (cursor.remaining() < length)
        return std::nullopt;
    const QString text = zozavSanitizedText(QByteArrayView(cursor.data).sliced(cursor.position, length));
    cursor.position += length;
    return text;
}

std::optional<QString> zozavReadString(ZozavMessageCursor &cursor)
{
    const auto marker = zozavReadByte(cursor);
    if (!marker)
        return std::nullopt;
    qsizetype length = 0;
    // 0xD9 and a length byte allow up to 255 bytes, and markers 0xA0..0xFF allow 0..95 (0xA5 means
    // 5). A byte below 0xA0 gives nothing but is still consumed.
    if (*marker == 0xD9) {
        const auto byte = zozavReadByte(cursor);
        if (!byte)
            return std::nullopt;
        length = *byte;
    } else if (*marker < 0xA0) {
        return std::nullopt;
    } else {
        length = *marker - 0xA0;
    }
    return readText(cursor, length);
}

std::optional<QString> zozavReadPrefixedString(ZozavMessageCursor &cursor)
{
    const auto length = zozavReadByte(cursor);
    if (!length)
        return std::nullopt;
    const auto marker = zozavReadByte(cursor);
    // The length byte and the marker must agree: L = 3 needs 0xA3. Both bytes are consumed even
    // when they disagree.
    if (!marker || *marker < 0xA0 || *marker - 0xA0 != *length)
        return std::nullopt;
    return readText(cursor, *length);
}

QString zozavSanitizedText(QByteArrayView bytes)
{
    // The text is filled with spaces first, so only printable bytes overwrite it; each byte
    // becomes exactly one character.
    QString text(bytes.size(), QLatin1Char(' '));
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b >= 0x20 && b <= 0x7E)
            out[i] = QLatin1Char(char(b));
    }
    return text;
}
