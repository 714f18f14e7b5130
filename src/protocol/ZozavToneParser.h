#pragma once

#include "AmpToneModel.h"
#include "EffectInfo.h"
#include "ZozavAmpStrategy.h"
#include "ZozavMessageCursor.h"
#include "ZozavParsedTone.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads the tone body that an amp sends back into a tone name and effect
// slots.  Replies differ in shape between amp models, so there are three ways
// of reading a body: the full layout (header, version, description, icon,
// bpm, effect count, effects), effects straight after the name, and a scan of
// the bytes for known effect identifiers.  Pure functions.
class ZozavToneParser
{
public:
    using EffectSlot = AmpToneModel::EffectSlot;

    // Header, then seven effects straight after the name (past a one-character
    // shim), else the compact scan.
    static ZozavParsedTone parseZozav2(const QByteArray &body);
    // Header, then the full layout, else seven effects straight after the
    // name, else the compact scan.
    static ZozavParsedTone parseWithFallbacks(const QByteArray &body);

    // Skips the two leading bytes and the tone id, reads the name.  Gives the
    // name and a cursor just after it, or nothing.
    static std::optional<std::pair<QString, ZozavMessageCursor>> readClassicHeader(const QByteArray &body);
    // Reads `count` effect records; nothing when any of them is malformed.
    static std::optional<QList<EffectSlot>> parseEffects(ZozavMessageCursor &cursor, int count);
    // Skips a one-character string in front of the effect list; true when it
    // skipped one.
    static bool skipShimPrefix(ZozavMessageCursor &cursor);
    // Scans the body from `start` for known effect identifiers and arranges
    // what it finds into the seven chain positions.
    static ZozavParsedTone compactScan(const QString &name, const QByteArray &body, qsizetype start);

    // The catalogue entry a string found by the scan stands for, by suffix or
    // prefix; nothing for strings shorter than 4 characters.
    static const EffectInfo *normalizedEffect(const QString &text);
    // The highest value a parameter may take; anything above is ignored.
    static float parameterLimit(const QString &dspId, int index);

    class Zozav2Strategy;
    class ZozavGOStrategy;
    class FullFallbackStrategy;
};

class ZozavToneParser::Zozav2Strategy final : public ZozavAmpStrategy
{
public:
    ZozavParsedTone parse(const QByteArray &body, const DebugLogger *logger = nullptr) const override;
    double toneSendTimeout() const override { return 12.0; }
    int maxToneSendRetries() const override { return 1; }
    std::optional<double> postSendRefreshDelay() const override { return 5.0; }
    double nonChunkedBlockInterval() const override { return 0.0; }
    double nonChunkedPresetSwitchDelay() const override { return 0.0; }
    std::optional<int> maxWriteLength() const override { return 100; }
    bool appendsTrailingZero() const override { return true; }
    bool usesChunkAcks() const override { return true; }
    bool usesNonChunkedBlockAcks() const override { return false; }
    bool ignoresPayloadsWhileSending() const override { return true; }
    bool preservesLocalToneName() const override { return true; }
    bool usesPostSendHandshake() const override { return true; }
    bool tracksDeltaAcks() const override { return true; }
    std::optional<double> hardwareChangeRefreshDelay() const override { return std::nullopt; }
    bool completesOnPresetSwitchAck() const override { return false; }
};

class ZozavToneParser::ZozavGOStrategy final : public ZozavAmpStrategy
{
public:
    ZozavParsedTone parse(const QByteArray &body, const DebugLogger *logger = nullptr) const override;
    double toneSendTimeout() const override { return 6.0; }
    int maxToneSendRetries() const override { return 1; }
    std::optional<double> postSendRefreshDelay() const override { return std::nullopt; }
    double nonChunkedBlockInterval() const override { return 0.03; }
    double nonChunkedPresetSwitchDelay() const override { return 0.08; }
    std::optional<int> maxWriteLength() const override { return std::nullopt; }
    bool appendsTrailingZero() const override { return false; }
    bool usesChunkAcks() const override { return false; }
    bool usesNonChunkedBlockAcks() const override { return true; }
    bool ignoresPayloadsWhileSending() const override { return false; }
    bool preservesLocalToneName() const override { return false; }
    bool usesPostSendHandshake() const override { return false; }
    bool tracksDeltaAcks() const override { return false; }
    std::optional<double> hardwareChangeRefreshDelay() const override { return std::nullopt; }
    bool completesOnPresetSwitchAck() const override { return true; }
};

class ZozavToneParser::FullFallbackStrategy final : public ZozavAmpStrategy
{
public:
    ZozavParsedTone parse(const QByteArray &body, const DebugLogger *logger = nullptr) const override;
    double toneSendTimeout() const override { return 4.0; }
    int maxToneSendRetries() const override { return 2; }
    std::optional<double> postSendRefreshDelay() const override { return 0.25; }
    double nonChunkedBlockInterval() const override { return 0.0; }
    double nonChunkedPresetSwitchDelay() const override { return 0.0; }
    std::optional<int> maxWriteLength() const override { return std::nullopt; }
    bool appendsTrailingZero() const override { return false; }
    bool usesChunkAcks() const override { return false; }
    bool usesNonChunkedBlockAcks() const override { return false; }
    bool ignoresPayloadsWhileSending() const override { return true; }
    bool preservesLocalToneName() const override { return false; }
    bool usesPostSendHandshake() const override { return false; }
    bool tracksDeltaAcks() const override { return false; }
    std::optional<double> hardwareChangeRefreshDelay() const override { return 0.25; }
    bool completesOnPresetSwitchAck() const override { return true; }
};
