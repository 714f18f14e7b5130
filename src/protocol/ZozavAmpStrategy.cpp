// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavAmpStrategy.h"

#include "ZozavToneParser.h"

namespace {

// A read tone with every field of its body beside it.
ZozavParsedTone withBody(ZozavParsedTone parsed, const QByteArray &body)
{
    // Body fields are added only to a successful read; a failed result is returned as it came.
    if (parsed.succeeded())
        parsed.body = ZozavToneBody::read(body);
    return parsed;
}

} // namespace

// Designated initialisers must follow the declaration order in the header, and any field left out
// takes its default from there. The Zozav 2 has one retry after a 12-second timeout, so at most 24
// seconds of watchdog time, and writes of at most 100 bytes.
const ZozavAmpStrategy ZozavAmpStrategy::Zozav2Strategy {
    .parseBody = &ZozavToneParser::parseZozav2,
    .toneSendTimeout = 12.0,
    .maxToneSendRetries = 1,
    .postSendRefreshDelay = 5.0,
    .nonChunkedBlockInterval = 0.0,
    .nonChunkedPresetSwitchDelay = 0.0,
    .maxWriteLength = 100,
    .appendsTrailingZero = true,
    .usesChunkAcks = true,
    .usesNonChunkedBlockAcks = false,
    .ignoresPayloadsWhileSending = true,
    .preservesLocalToneName = true,
    .usesPostSendHandshake = true,
    .tracksDeltaAcks = true,
    .hardwareChangeRefreshDelay = std::nullopt,
    .completesOnPresetSwitchAck = false,
};

// The GO spaces direct-upload blocks 0.03 s apart, waits 0.08 s before the preset switch, and does
// not re-read the tone after an upload.
const ZozavAmpStrategy ZozavAmpStrategy::ZozavGOStrategy {
    .parseBody = &ZozavToneParser::parseWithFallbacks,
    .toneSendTimeout = 6.0,
    .maxToneSendRetries = 1,
    .postSendRefreshDelay = std::nullopt,
    .nonChunkedBlockInterval = 0.03,
    .nonChunkedPresetSwitchDelay = 0.08,
    .maxWriteLength = std::nullopt,
    .appendsTrailingZero = false,
    .usesChunkAcks = false,
    .usesNonChunkedBlockAcks = true,
    .ignoresPayloadsWhileSending = false,
    .preservesLocalToneName = false,
    .usesPostSendHandshake = false,
    .tracksDeltaAcks = false,
    .hardwareChangeRefreshDelay = std::nullopt,
    .completesOnPresetSwitchAck = true,
};

// A 4-second timeout with two retries allows three attempts, so at most 12 seconds of watchdog
// time.
const ZozavAmpStrategy ZozavAmpStrategy::FullFallbackStrategy {
    .parseBody = &ZozavToneParser::parseWithFallbacks,
    .toneSendTimeout = 4.0,
    .maxToneSendRetries = 2,
    .postSendRefreshDelay = 0.25,
    .nonChunkedBlockInterval = 0.0,
    .nonChunkedPresetSwitchDelay = 0.0,
    .maxWriteLength = std::nullopt,
    .appendsTrailingZero = false,
    .usesChunkAcks = false,
    .usesNonChunkedBlockAcks = false,
    .ignoresPayloadsWhileSending = true,
    .preservesLocalToneName = false,
    .usesPostSendHandshake = false,
    .tracksDeltaAcks = false,
    .hardwareChangeRefreshDelay = 0.25,
    .completesOnPresetSwitchAck = true,
};

// A copy whose parseBody is null gives an empty ZozavParsedTone instead of calling through a null
// pointer; the logger parameter is unnamed and unused.
ZozavParsedTone ZozavAmpStrategy::parse(const QByteArray &body, const DebugLogger *) const
{
    return parseBody ? withBody(parseBody(body), body) : ZozavParsedTone {};
}

// The references returned are to static const records. Zozav40 and Unknown break out to the
// fallback, which also catches any value outside the enum.
const ZozavAmpStrategy &ZozavAmpStrategy::forModel(ZozavAmpModel model)
{
    switch (model) {
    case ZozavAmpModel::Zozav2:
        return Zozav2Strategy;
    case ZozavAmpModel::ZozavGO:
        return ZozavGOStrategy;
    case ZozavAmpModel::Zozav40:
    case ZozavAmpModel::Unknown:
        break;
    }
    return FullFallbackStrategy;
}
