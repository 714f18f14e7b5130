// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageEncoder.h"

#include "ZozavPacking.h"

// An empty view gives 0; the decoder compares this value with the checksum byte of each chunk.
quint8 ZozavMessageEncoder::checksum(QByteArrayView bytes)
{
    quint8 sum = 0;
    for (const char c : bytes)
        sum ^= quint8(c);
    return sum;
}

quint8 ZozavMessageEncoder::nextSequence(quint8 value)
{
    // 0x3E and any value outside 1..0x3E both lead to 1.
    return value >= firstSequence && value < lastSequence ? quint8(value + 1) : firstSequence;
}

quint8 ZozavMessageEncoder::takeSequence()
{
    // A counter set from outside to 0 or past 0x3E still sends a valid byte.
    const quint8 current = sequence >= firstSequence && sequence <= lastSequence ? sequence : firstSequence;
    sequence = nextSequence(current);
    return current;
}

// The same layout handleChunk reads back, with the payload taken as given (callers pass it already
// packed).
QByteArray ZozavMessageEncoder::buildChunk(quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView payload)
{
    QByteArray chunk;
    chunk.reserve(payload.size() + 7);
    chunk.append(char(0xF0));
    chunk.append(char(0x01));
    chunk.append(char(sequence));
    chunk.append(char(checksum(payload)));
    chunk.append(char(cmd));
    chunk.append(char(sub));
    chunk.append(payload);
    chunk.append(char(0xF7));
    return chunk;
}

QByteArray ZozavMessageEncoder::wrapInBlockHeader(QByteArrayView chunk)
{
    const qsizetype length = chunk.size() + blockHeaderLength;
    if (length > maxBlockLength)
        return {};
    // Bytes 2, 3 and 7..15 of the header stay zero; byte 6 holds the whole block length, which
    // fits one byte under the 255 limit.
    QByteArray block(blockHeaderLength, '\0');
    block[0] = char(0x01);
    block[1] = char(0xFE);
    block[4] = char(0x53);
    block[5] = char(0xFE);
    block[6] = char(length);
    block.append(chunk);
    return block;
}

std::optional<QByteArray> ZozavMessageEncoder::frameMessage(
    quint8 cmd, quint8 sub, QByteArrayView body, bool raw)
{
    const QByteArray payload = raw ? body.toByteArray() : zozavPack7Bit(body);
    // Checked before takeSequence, so a refused message leaves the counter where it was; 7 framing
    // bytes plus the 16-byte header count toward the 255.
    if (payload.size() + 7 + blockHeaderLength > maxBlockLength)
        return std::nullopt;
    return wrapInBlockHeader(buildChunk(takeSequence(), cmd, sub, payload));
}
