// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedFrameWriter.h"

#include <algorithm>

// Frames messages for the simulated amp in layers that nest in a fixed order: pack7 turns each
// group of up to seven body bytes into a mask byte, whose bit j holds bit 7 of the group's byte j,
// followed by those bytes with bit 7 cleared (80 01 becomes 01 00 01). chunk wraps the payload
// between F0 and F7 with sequence, XOR checksum, cmd and sub. block puts the 16-byte header in
// front. message chains all three, and multiChunkMessage calls message once per slice.
QByteArray SimulatedFrameWriter::pack7(QByteArrayView body)
{
    QByteArray out;
    // One mask byte per started group of seven: a 10-byte body reserves 10 + 2 = 12 bytes.
    out.reserve(body.size() + (body.size() + 6) / 7);
    for (qsizetype start = 0; start < body.size(); start += 7) {
        const qsizetype n = std::min<qsizetype>(7, body.size() - start);
        quint8 mask = 0;
        for (qsizetype j = 0; j < n; ++j) {
            if (quint8(body[start + j]) & 0x80)
                mask |= quint8(1u << j);
        }
        out.append(char(mask));
        for (qsizetype j = 0; j < n; ++j)
            out.append(char(quint8(body[start + j]) & 0x7F));
    }
    return out;
}

quint8 SimulatedFrameWriter::xorChecksum(QByteArrayView bytes)
{
    quint8 sum = 0;
    for (char byte : bytes)
        sum ^= quint8(byte);
    return sum;
}

QByteArray SimulatedFrameWriter::chunk(quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView payload)
{
    QByteArray out;
    out.reserve(payload.size() + 7);
    out.append(char(0xF0));
    out.append(char(0x01));
    out.append(char(sequence));
    out.append(char(xorChecksum(payload)));
    out.append(char(cmd));
    out.append(char(sub));
    out.append(payload.data(), payload.size());
    out.append(char(0xF7));
    return out;
}

QByteArray SimulatedFrameWriter::block(QByteArrayView chunk)
{
    QByteArray out;
    out.reserve(chunk.size() + 16);
    const char header[] = { 0x01, char(0xFE), 0x00, 0x00, 0x53, char(0xFE) };
    out.append(header, sizeof header);
    // The length counts the 16 header bytes as well as the chunk.
    out.append(char(quint8(chunk.size() + 16)));
    out.append(QByteArray(9, '\0'));
    out.append(chunk.data(), chunk.size());
    return out;
}

QByteArray SimulatedFrameWriter::message(
    quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView body, bool raw)
{
    const QByteArray payload = raw ? body.toByteArray() : pack7(body);
    return block(chunk(sequence, cmd, sub, payload));
}

QList<QByteArray> SimulatedFrameWriter::multiChunkMessage(
    quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView body, int sliceLimit)
{
    const int limit = std::max(1, sliceLimit);
    // At least one block, so an empty body still yields one chunk with count 1, index 0 and length
    // 0; a 10-byte body with limit 4 yields slices of 4, 4 and 2.
    const int count = std::max<int>(1, int((body.size() + limit - 1) / limit));
    QList<QByteArray> blocks;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView slice = body.sliced(
            qsizetype(i) * limit, std::min<qsizetype>(limit, body.size() - qsizetype(i) * limit));
        QByteArray chunkBody;
        chunkBody.append(char(quint8(count)));
        chunkBody.append(char(quint8(i)));
        chunkBody.append(char(quint8(slice.size())));
        chunkBody.append(slice.data(), slice.size());
        blocks.append(message(sequence, cmd, sub, chunkBody));
    }
    return blocks;
}
