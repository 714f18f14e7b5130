// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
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

    // --- Tones (command 0x01, sub-command 0x01, multi-chunk) ---

    // Body bytes per chunk of a tone upload, and the most that still fits a
    // 255-byte block.
    static constexpr int toneChunkSize = 128;
    static constexpr int maxToneChunkSize = 200;
    // The most parameter entries one effect record can announce (0x90 + 0x6F).
    static constexpr int maxParameterEntries = 0x6F;

    // The tone as the blocks to write, in order.  With `sharedSequence` every
    // chunk carries the current sequence value and the counter advances once;
    // otherwise each chunk takes the next value.  Gives nothing, and leaves
    // the counter alone, for a tone the format cannot carry (see
    // toneRefusalReason).
    std::optional<QList<QByteArray>> encodeToneBlocks(
        const ZozavTonePayload &payload, bool sharedSequence, int chunkSize = toneChunkSize);
    // Why a tone cannot be written with this chunk size, or nothing when it
    // can: an effect identifier longer than 255 bytes, an effect with more
    // than 111 parameter entries (an index above 110), a body needing more
    // than 255 chunks, or a chunk size outside 1..200.  Texts longer than 255
    // bytes are no reason: they are cut at a character boundary.
    static std::optional<QString> toneRefusalReason(
        const ZozavTonePayload &payload, int chunkSize = toneChunkSize);
    static bool canEncodeTone(const ZozavTonePayload &payload, int chunkSize = toneChunkSize)
    {
        return !toneRefusalReason(payload, chunkSize);
    }
    // The amp's binary tone body: 00 7F, the texts, the tempo, seven effect
    // records, the optional levels and a closing sum.  Nothing when the tone
    // cannot be written.
    static std::optional<QByteArray> encodePreset(const ZozavTonePayload &payload);
    // A copy with each aliased effect identifier replaced by its catalogue
    // identifier.
    static ZozavTonePayload mapPayloadDspIds(const ZozavTonePayload &payload);
    // Every parameter index from 0 up to the effect's catalogue count (or the
    // number given, for an identifier the catalogue lacks), raised to cover
    // the highest given index; missing values are 0.0, negative indices are
    // left out and of two entries for one index the first counts.  Nothing
    // when that makes more than 111 entries.
    static std::optional<QList<ZozavTonePayload::Param>> denseParams(
        const QString &dspId, const QList<ZozavTonePayload::Param> &params);

private:
    static std::optional<QByteArray> buildToneBody(const ZozavTonePayload &payload, QString *reason);
};
