#pragma once

#include "ZozavAmpModel.h"
#include "ZozavParsedTone.h"

#include <QByteArray>

#include <optional>

class DebugLogger;

// The per-model choices of parsing, upload timing and acknowledgements and
// sync behaviour.  The three implementations (nested in ZozavToneParser) hold
// no state; forModel() hands out one shared instance of each, which lives as
// long as the process, so a reference to it may be kept freely.
class ZozavAmpStrategy
{
public:
    virtual ~ZozavAmpStrategy() = default;

    // The strategy of an amp model: Zozav 2 and Zozav GO have their own;
    // Zozav 40 and unknown amps use the full fallback.
    static const ZozavAmpStrategy &forModel(ZozavAmpModel model);

    // Reads a received tone body.  The logger is not used.
    virtual ZozavParsedTone parse(const QByteArray &body, const DebugLogger *logger = nullptr) const = 0;
    // Upload watchdog limit per attempt, in seconds.
    virtual double toneSendTimeout() const = 0;
    // Further upload attempts after a timeout.
    virtual int maxToneSendRetries() const = 0;
    // Delay of the tone re-read after an upload that finished on the preset
    // switch acknowledgement; nothing means no re-read.
    virtual std::optional<double> postSendRefreshDelay() const = 0;
    // Direct upload path: spacing between blocks, in seconds.
    virtual double nonChunkedBlockInterval() const = 0;
    // Direct upload path: delay before the preset switch after the last block.
    virtual double nonChunkedPresetSwitchDelay() const = 0;
    // Upper bound of one Bluetooth write in bytes, if the model has one.
    virtual std::optional<int> maxWriteLength() const = 0;
    // Parameter, toggle and swap bodies end with an extra 0x00.
    virtual bool appendsTrailingZero() const = 0;
    // Tone chunks are sent one at a time, each acknowledged, under one
    // sequence byte.
    virtual bool usesChunkAcks() const = 0;
    // Direct upload whose blocks are released one by one.
    virtual bool usesNonChunkedBlockAcks() const = 0;
    // A tone body received while a send is in progress is ignored.
    virtual bool ignoresPayloadsWhileSending() const = 0;
    // After a send, the locally sent name is shown instead of the amp's.
    virtual bool preservesLocalToneName() const = 0;
    // A live-sync request and its reply finish the upload.
    virtual bool usesPostSendHandshake() const = 0;
    // Own changes awaiting the amp's acknowledgement are counted.
    virtual bool tracksDeltaAcks() const = 0;
    // Delay of a tone re-read after a switch or swap made on the amp.
    virtual std::optional<double> hardwareChangeRefreshDelay() const = 0;
    // The preset switch acknowledgement finishes the upload.
    virtual bool completesOnPresetSwitchAck() const = 0;
};
