// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

// Frames the simulated amp's messages: 7-bit packing, checksum, chunk and
// the 16-byte block header.  Written apart from the application's encoder on
// purpose, so that the two can check each other.
class SimulatedFrameWriter
{
public:
    static QByteArray pack7(QByteArrayView body);
    static quint8 xorChecksum(QByteArrayView bytes);
    // F0 01 SEQ CHECKSUM CMD SUB payload F7.
    static QByteArray chunk(quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView payload);
    // 01 FE 00 00 53 FE LEN, nine zero bytes, then the chunk.
    static QByteArray block(QByteArrayView chunk);
    // One message as one block; the body is packed unless `raw`.
    static QByteArray message(quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView body, bool raw = false);
    // A multi-chunk message: the body cut into slices of at most
    // `sliceLimit` bytes, each prefixed with (count, index, length), packed,
    // framed with the same sequence byte and wrapped in its own block.
    static QList<QByteArray> multiChunkMessage(
        quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView body, int sliceLimit);
};
