// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone part of ZozavMessageEncoder: the binary tone body and its cutting
// into the chunks of one multi-chunk message.
#include "EffectInfo.h"
#include "ZozavCommandCodes.h"
#include "ZozavMessageEncoder.h"
#include "ZozavPacking.h"
#include "ZozavValueWriters.h"

#include <map>

namespace {

using Param = ZozavTonePayload::Param;
using Effect = ZozavTonePayload::Effect;

constexpr int effectsPerTone = 7;
// The chunk count goes into a single byte of each chunk body.
constexpr int maxChunks = 255;
// Fills the slots of a tone with fewer than seven effects, written as inactive with no given
// parameters.
const QString paddingEffect = QStringLiteral("bias.noisegate");

// Marker 0xD9, then one length byte; callers keep the text at 255 bytes or less.
void appendStr8(QByteArray &out, const QByteArray &utf8)
{
    out.append(char(0xD9));
    out.append(char(utf8.size()));
    out.append(utf8);
}

// Texts under 32 bytes carry their length in the low five bits of a single byte, so a 5-byte text
// starts A5; longer ones take the two-byte form, e.g. D9 20 for 32 bytes.
void appendAuto(QByteArray &out, const QByteArray &utf8)
{
    if (utf8.size() < 32) {
        out.append(char(0xA0 | utf8.size()));
        out.append(utf8);
    } else {
        appendStr8(out, utf8);
    }
}

// Descriptive texts longer than the format holds are cut, not refused.
QByteArray cutText(const QString &text)
{
    return zozavTruncateUtf8(text.toUtf8(), zozavStr8Max);
}

} // namespace

// Works on a copy; identifiers with no alias entry stay as given.
ZozavTonePayload ZozavMessageEncoder::mapPayloadDspIds(const ZozavTonePayload &payload)
{
    ZozavTonePayload mapped = payload;
    const auto &aliases = effectIdAliases();
    for (Effect &effect : mapped.sigpath) {
        const auto it = aliases.constFind(effect.dspId);
        if (it != aliases.constEnd())
            effect.dspId = it.value();
    }
    return mapped;
}

std::optional<QList<Param>> ZozavMessageEncoder::denseParams(const QString &dspId, const QList<Param> &params)
{
    // try_emplace keeps the first value for an index. Example: entries (2, 0.5), (0, 1.0), (2,
    // 0.7), (-1, 3) with a catalogue count of 4 keep {0: 1.0, 2: 0.5} and give [1.0, 0.0, 0.5,
    // 0.0].
    std::map<qint64, float> byIndex;
    for (const Param &param : params) {
        if (param.index >= 0)
            byIndex.try_emplace(param.index, param.value);
    }
    const EffectInfo *info = EffectInfo::lookup(dspId);
    qint64 count = info ? info->params.size() : params.size();
    if (!byIndex.empty())
        count = std::max(count, byIndex.rbegin()->first + 1);
    // 0x6F keeps 0x90 plus the count within one byte (at most 0xFF).
    if (count > maxParameterEntries)
        return std::nullopt;

    QList<Param> dense;
    dense.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const auto it = byIndex.find(i);
        dense.append(Param { i, it != byIndex.end() ? it->second : 0.0f });
    }
    return dense;
}

std::optional<QByteArray> ZozavMessageEncoder::buildToneBody(
    const ZozavTonePayload &original, QString *reason)
{
    // Identifiers are mapped first, so the length and parameter checks see catalogue identifiers.
    const ZozavTonePayload payload = mapPayloadDspIds(original);
    QByteArray body;
    body.reserve(512);
    body.append(char(0x00));
    body.append(char(0x7F));
    // The tone identifier always takes the two-byte-length form, while the other texts take the
    // shorter one when they fit.
    appendStr8(body, cutText(payload.meta.id));
    appendAuto(body, cutText(payload.meta.name));
    appendAuto(body, cutText(payload.meta.version));
    appendAuto(body, cutText(payload.meta.description));
    appendAuto(body, cutText(payload.meta.icon));
    zozavWriteFloat(body, payload.bpm.value_or(120.0f));
    // One count byte for the seven effect records that follow.
    body.append(char(0x90 + effectsPerTone));

    for (int slot = 0; slot < effectsPerTone; ++slot) {
        // Effects past the seventh are not written.
        const Effect effect
            = slot < payload.sigpath.size() ? payload.sigpath[slot] : Effect { false, paddingEffect, {} };
        const QByteArray id = effect.dspId.toUtf8();
        // Unlike the texts, an effect identifier is refused rather than cut.
        if (id.size() > zozavStr8Max) {
            if (reason)
                *reason = QStringLiteral("effect %1 has an identifier longer than 255 bytes").arg(slot);
            return std::nullopt;
        }
        const auto params = denseParams(effect.dspId, effect.params);
        if (!params) {
            if (reason)
                *reason = QStringLiteral("effect %1 (%2) has more than 111 parameter entries")
                              .arg(slot)
                              .arg(effect.dspId);
            return std::nullopt;
        }
        appendAuto(body, id);
        body.append(char(effect.active ? 0xC3 : 0xC2));
        body.append(char(0x90 + params->size()));
        for (const Param &param : *params) {
            // Each index fits one byte, since denseParams allows at most 111 entries numbered from
            // 0.
            body.append(char(param.index));
            body.append(char(0x91));
            zozavWriteFloat(body, param.value);
        }
    }
    // Each level is written only when present.
    if (payload.loudness)
        zozavWriteFloat(body, *payload.loudness);
    if (payload.extraGain)
        zozavWriteFloat(body, *payload.extraGain);

    // The closing byte is the sum modulo 256 of every byte after the leading 00 7F.
    quint8 sum = 0;
    for (qsizetype i = 2; i < body.size(); ++i)
        sum = quint8(sum + quint8(body[i]));
    body.append(char(sum));
    return body;
}

std::optional<QByteArray> ZozavMessageEncoder::encodePreset(const ZozavTonePayload &payload)
{
    return buildToneBody(payload, nullptr);
}

static std::optional<QString> chunkingRefusal(qsizetype bodyLength, int chunkSize)
{
    if (chunkSize < 1 || chunkSize > ZozavMessageEncoder::maxToneChunkSize)
        return QStringLiteral("chunk size %1 is outside 1..%2")
            .arg(chunkSize)
            .arg(ZozavMessageEncoder::maxToneChunkSize);
    // Ceiling division: a 300-byte body at chunk size 128 needs (300 + 127) / 128 = 3 chunks.
    if ((bodyLength + chunkSize - 1) / chunkSize > maxChunks)
        return QStringLiteral("the tone body of %1 bytes needs more than %2 chunks")
            .arg(bodyLength)
            .arg(maxChunks);
    return std::nullopt;
}

std::optional<QString> ZozavMessageEncoder::toneRefusalReason(const ZozavTonePayload &payload, int chunkSize)
{
    QString reason;
    const auto body = buildToneBody(payload, &reason);
    if (!body)
        return reason;
    return chunkingRefusal(body->size(), chunkSize);
}

std::optional<QList<QByteArray>> ZozavMessageEncoder::encodeToneBlocks(
    const ZozavTonePayload &payload, bool sharedSequence, int chunkSize)
{
    const auto body = buildToneBody(payload, nullptr);
    // All refusals are checked before any sequence value is taken, so a refused tone leaves the
    // counter alone.
    if (!body || chunkingRefusal(body->size(), chunkSize))
        return std::nullopt;

    const qsizetype count = (body->size() + chunkSize - 1) / chunkSize;
    // A shared value is taken once, before the loop; otherwise each chunk takes its own value
    // below.
    const quint8 shared = sharedSequence ? takeSequence() : 0;
    QList<QByteArray> blocks;
    blocks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The last slice holds what remains: for a 300-byte body at 128, chunk 2 gets 300 - 256 =
        // 44 bytes.
        const QByteArrayView slice = QByteArrayView(*body)
                                         .sliced(i * chunkSize)
                                         .first(std::min<qsizetype>(chunkSize, body->size() - i * chunkSize));
        QByteArray chunkBody;
        chunkBody.reserve(slice.size() + 3);
        // Count, index and slice length go in front of the slice before packing, matching the
        // header handleChunk reads after unpacking.
        chunkBody.append(char(count));
        chunkBody.append(char(i));
        chunkBody.append(char(slice.size()));
        chunkBody.append(slice);
        const quint8 sequence = sharedSequence ? shared : takeSequence();
        blocks.append(wrapInBlockHeader(buildChunk(
            sequence, ZozavCommandCodes::appWrite, ZozavCommandCodes::tone, zozavPack7Bit(chunkBody))));
    }
    return blocks;
}
