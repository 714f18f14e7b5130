// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedBodyReader.h"

#include <cstring>

// Gives the next raw byte and moves past it; at the end of the body it gives nothing and the
// position stays.
std::optional<quint8> SimulatedBodyReader::byte()
{
    if (atEnd())
        return std::nullopt;
    return quint8(m_body[m_position++]);
}

std::optional<QString> SimulatedBodyReader::shortString()
{
    if (remaining() < 2)
        return std::nullopt;
    const int length = quint8(m_body[m_position]);
    const int marker = quint8(m_body[m_position + 1]);
    // The length byte and the marker must agree: 03 A3 'a' 'b' 'c' reads "abc" and moves five
    // bytes, while 03 A4 or a body with fewer than three text bytes gives nothing.
    if (marker != 0xA0 + length || remaining() < 2 + length)
        return std::nullopt;
    const QString text = QString::fromUtf8(m_body.mid(m_position + 2, length));
    m_position += 2 + length;
    return text;
}

std::optional<QString> SimulatedBodyReader::str8()
{
    // A str8 needs at least the 0xD9 marker and its length byte; the text length can be 0 to 255.
    if (remaining() < 2 || quint8(m_body[m_position]) != 0xD9)
        return std::nullopt;
    const int length = quint8(m_body[m_position + 1]);
    if (remaining() < 2 + length)
        return std::nullopt;
    const QString text = QString::fromUtf8(m_body.mid(m_position + 2, length));
    m_position += 2 + length;
    return text;
}

std::optional<QString> SimulatedBodyReader::autoString()
{
    if (atEnd())
        return std::nullopt;
    const int marker = quint8(m_body[m_position]);
    if (marker == 0xD9)
        return str8();
    // Besides 0xD9, only a fixstr marker is taken, which holds the length in its low five bits (0
    // to 31): 0xA5 means five text bytes follow.
    if (marker < 0xA0 || marker > 0xBF)
        return std::nullopt;
    const int length = marker - 0xA0;
    if (remaining() < 1 + length)
        return std::nullopt;
    const QString text = QString::fromUtf8(m_body.mid(m_position + 1, length));
    m_position += 1 + length;
    return text;
}

std::optional<float> SimulatedBodyReader::float32()
{
    if (remaining() < 5 || quint8(m_body[m_position]) != 0xCA)
        return std::nullopt;
    // The four bytes after 0xCA are put together high byte first, and memcpy copies their bit
    // pattern into the float rather than converting the number.
    quint32 bits = 0;
    for (int i = 1; i <= 4; ++i)
        bits = (bits << 8) | quint8(m_body[m_position + i]);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    m_position += 5;
    return value;
}

std::optional<bool> SimulatedBodyReader::boolean()
{
    if (atEnd())
        return std::nullopt;
    const quint8 marker = quint8(m_body[m_position]);
    // 0xC3 reads as true and 0xC2 as false; any other byte gives nothing.
    if (marker != 0xC3 && marker != 0xC2)
        return std::nullopt;
    ++m_position;
    return marker == 0xC3;
}
