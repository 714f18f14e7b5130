// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// A received message body and a reading position.  The readers below take the
// cursor by reference and advance it; each gives nothing when the bytes at the
// position do not hold the value.  Strings read from the wire are sanitised:
// every byte outside 0x20..0x7E becomes a space.
struct ZozavMessageCursor
{
    QByteArray data;
    qsizetype position = 0;

    explicit ZozavMessageCursor(QByteArray bytes = {}, qsizetype start = 0)
        : data(std::move(bytes))
        , position(start)
    {
    }
    qsizetype remaining() const { return position < data.size() ? data.size() - position : 0; }
    bool atEnd() const { return position >= data.size(); }
};

// The byte at the position, which then moves on by one.
std::optional<quint8> zozavReadByte(ZozavMessageCursor &cursor);
// The byte `offset` places after the position; the position stays.
std::optional<quint8> zozavPeekByte(const ZozavMessageCursor &cursor, qsizetype offset = 0);
// Moves the position on by `n`, never past the end.
void zozavCursorAdvance(ZozavMessageCursor &cursor, qsizetype n);
// 0xC3 true, 0xC2 false; any other byte gives nothing but is consumed.
std::optional<bool> zozavReadBool(ZozavMessageCursor &cursor);
// 0xCA and four bytes, most significant first.  On a short value the position
// stays just after the marker.
std::optional<float> zozavReadFloat(ZozavMessageCursor &cursor);
// A tone-body string: 0xD9 and a length byte, or a marker 0xA0..0xFF whose
// distance from 0xA0 is the length.
std::optional<QString> zozavReadString(ZozavMessageCursor &cursor);
// A short-message string: the length L, the marker 0xA0 + L, then L bytes.
std::optional<QString> zozavReadPrefixedString(ZozavMessageCursor &cursor);
// Bytes as printable ASCII, every byte outside 0x20..0x7E replaced by a space.
QString zozavSanitizedText(QByteArrayView bytes);
