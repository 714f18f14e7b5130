#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Frames amp messages and holds one sequence counter.  The counter starts at 1
// and cycles 1..0x3E; each framed message takes the current value and advances
// it.  The Bluetooth manager and the tone uploader hold separate encoders.
struct ZozavMessageEncoder
{
    static constexpr quint8 firstSequence = 0x01;
    static constexpr quint8 lastSequence = 0x3E;
    static constexpr int blockHeaderLength = 16;
    static constexpr int maxBlockLength = 255;

    quint8 sequence = firstSequence;

    // XOR of all bytes, starting from 0.
    static quint8 checksum(QByteArrayView bytes);
    // The sequence value that follows `value`.
    static quint8 nextSequence(quint8 value);
    // Returns the current sequence value and advances the counter.
    quint8 takeSequence();
    // F0 01 SEQ CHECKSUM CMD SUB payload F7, the checksum taken over `payload`.
    static QByteArray buildChunk(quint8 sequence, quint8 cmd, quint8 sub, QByteArrayView payload);
    // The 16-byte block header (length = chunk length + 16) followed by the
    // chunk.  A chunk that would make the block longer than 255 bytes gives an
    // empty result.
    static QByteArray wrapInBlockHeader(QByteArrayView chunk);
    // One single message as a block: the body is 7-bit packed unless `raw`,
    // the chunk takes the current sequence value and the counter advances.
    // Gives nothing, and leaves the counter alone, when the block would exceed
    // 255 bytes.
    std::optional<QByteArray> frameMessage(quint8 cmd, quint8 sub, QByteArrayView body, bool raw = false);
};
