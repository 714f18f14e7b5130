// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedBodyWriter.h"

#include <cstring>

void SimulatedBodyWriter::shortString(QByteArray &out, const QString &text)
{
    // At most 95 bytes are kept, so the marker 0xA0 + length still fits in one byte (0xA0 + 95 =
    // 0xFF).
    const QByteArray utf8 = text.toUtf8().left(95);
    out.append(char(quint8(utf8.size())));
    out.append(char(quint8(0xA0 + utf8.size())));
    out.append(utf8);
}

void SimulatedBodyWriter::str8(QByteArray &out, const QString &text)
{
    // At most 255 bytes are kept, so the length fits in the single byte after 0xD9.
    const QByteArray utf8 = text.toUtf8().left(255);
    out.append(char(0xD9));
    out.append(char(quint8(utf8.size())));
    out.append(utf8);
}

void SimulatedBodyWriter::autoString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // A fixstr marker can carry only lengths 0 to 31, so text of 32 bytes or more is written as
    // str8 instead.
    if (utf8.size() >= 32) {
        str8(out, text);
        return;
    }
    out.append(char(quint8(0xA0 | utf8.size())));
    out.append(utf8);
}

void SimulatedBodyWriter::float32(QByteArray &out, float value)
{
    quint32 bits = 0;
    // The bit pattern is written high byte first, the order float32 in the reader expects: 1.0f
    // becomes CA 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    out.append(char(0xCA));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(quint8(bits >> shift)));
}

void SimulatedBodyWriter::boolean(QByteArray &out, bool value)
{
    out.append(char(value ? 0xC3 : 0xC2));
}
