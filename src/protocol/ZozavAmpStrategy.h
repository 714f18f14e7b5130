// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpModel.h"
#include "ZozavParsedTone.h"

#include <QByteArray>

#include <optional>

class DebugLogger;

// The per-model choices of parsing, upload timing and acknowledgements and
// sync behaviour, as one value.  Three records exist, one per kind of amp;
// forModel() hands out the one of a model, which lives as long as the
// process, so a reference to it may be kept freely.  A copy is an ordinary
// value (tests make their own variants from one).
struct ZozavAmpStrategy
{
    // Reads a received tone body.
    using BodyParser = ZozavParsedTone (*)(const QByteArray &body);

    BodyParser parseBody = nullptr;
    // Upload watchdog limit per attempt, in seconds.
    double toneSendTimeout = 0;
    // Further upload attempts after a timeout.
    int maxToneSendRetries = 0;
    // Delay of the tone re-read after an upload that finished on the preset
    // switch acknowledgement; nothing means no re-read.
    std::optional<double> postSendRefreshDelay;
    // Direct upload path: spacing between blocks, in seconds.
    double nonChunkedBlockInterval = 0;
    // Direct upload path: delay before the preset switch after the last block.
    double nonChunkedPresetSwitchDelay = 0;
    // Upper bound of one Bluetooth write in bytes, if the model has one.
    std::optional<int> maxWriteLength;
    // Parameter, toggle and swap bodies end with an extra 0x00.
    bool appendsTrailingZero = false;
    // Tone chunks are sent one at a time, each acknowledged, under one
    // sequence byte.
    bool usesChunkAcks = false;
    // Direct upload whose blocks are released one by one.
    bool usesNonChunkedBlockAcks = false;
    // A tone body received while a send is in progress is ignored.
    bool ignoresPayloadsWhileSending = false;
    // After a send, the locally sent name is shown instead of the amp's.
    bool preservesLocalToneName = false;
    // A live-sync request and its reply finish the upload.
    bool usesPostSendHandshake = false;
    // Own changes awaiting the amp's acknowledgement are counted.
    bool tracksDeltaAcks = false;
    // Delay of a tone re-read after a switch or swap made on the amp.
    std::optional<double> hardwareChangeRefreshDelay;
    // The preset switch acknowledgement finishes the upload.
    bool completesOnPresetSwitchAck = false;

    // Reads a received tone body with this model's parser.  The logger is
    // not used.
    ZozavParsedTone parse(const QByteArray &body, const DebugLogger *logger = nullptr) const;

    // The Zozav 2: chunk-acknowledged uploads ended by a live-sync handshake.
    static const ZozavAmpStrategy Zozav2Strategy;
    // The Zozav GO: block-by-block uploads ended by the preset switch
    // acknowledgement.
    static const ZozavAmpStrategy ZozavGOStrategy;
    // The Zozav 40 and amps of no known model: everything at once.
    static const ZozavAmpStrategy FullFallbackStrategy;

    // The strategy of an amp model: Zozav 2 and Zozav GO have their own;
    // Zozav 40 and unknown amps use the full fallback.
    static const ZozavAmpStrategy &forModel(ZozavAmpModel model);
};
