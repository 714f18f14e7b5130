// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedToneBody.h"

#include "SimulatedBodyReader.h"
#include "SimulatedBodyWriter.h"

#include <algorithm>
#include <map>

namespace {

// Every body carries exactly this many effect records, whatever the tone's chain length, and
// parseWritten accepts no other count.
constexpr int effectCount = 7;

// Writes one effect record: dspId, switch, a count byte of 0x90 plus the parameter count, then for
// each index its index byte, a 0x91 marker and the float value.
void writeEffect(QByteArray &out, const ZozavTonePayload::Effect &effect)
{
    SimulatedBodyWriter::autoString(out, effect.dspId);
    SimulatedBodyWriter::boolean(out, effect.active);
    // The map orders values by index, so rbegin gives the highest one. Negative indices are
    // dropped, and for a repeated index emplace keeps the first value.
    std::map<qint64, float> values;
    for (const auto &param : effect.params) {
        if (param.index >= 0)
            values.emplace(param.index, param.value);
    }
    // The count is the highest index plus one, capped at 0x6F so that 0x90 + count stays within
    // 0xFF. For example, indices {0, 3} give count 4 and byte 0x94, with indices 1 and 2 written
    // as 0.0; an empty list writes 0x90 and no entries.
    const int count = values.empty() ? 0 : int(std::min<qint64>(values.rbegin()->first + 1, 0x6F));
    out.append(char(quint8(0x90 + count)));
    for (int i = 0; i < count; ++i) {
        out.append(char(quint8(i)));
        out.append(char(0x91));
        const auto it = values.find(i);
        SimulatedBodyWriter::float32(out, it == values.end() ? 0.0f : it->second);
    }
}

// Pads a chain shorter than seven: switched off, with two zero parameters.
ZozavTonePayload::Effect fillerEffect()
{
    ZozavTonePayload::Effect effect;
    effect.dspId = QStringLiteral("bias.noisegate");
    effect.active = false;
    effect.params = { { 0, 0.0f }, { 1, 0.0f } };
    return effect;
}

} // namespace

// The quint8 cast wraps the sum modulo 256; for example, bytes 0x01 and 0xFF sum to 0x00.
quint8 SimulatedToneBody::sumChecksum(QByteArrayView bytes)
{
    quint8 sum = 0;
    for (char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

QByteArray SimulatedToneBody::compose(const ZozavTonePayload &tone, Layout layout)
{
    QByteArray out;
    // parseWritten checks this two-byte prefix, and the checksum leaves it out.
    out.append(char(0x00));
    out.append(char(0x7F));
    SimulatedBodyWriter::str8(out, tone.meta.id);
    SimulatedBodyWriter::autoString(out, tone.meta.name);
    // Only the general layout carries version, description, icon, tempo and the effect-count byte;
    // compact goes straight from the name to the effect records.
    if (layout == Layout::general) {
        SimulatedBodyWriter::autoString(out, tone.meta.version);
        SimulatedBodyWriter::autoString(out, tone.meta.description);
        SimulatedBodyWriter::autoString(out, tone.meta.icon);
        // An unset tempo is written as 120.
        SimulatedBodyWriter::float32(out, tone.bpm.value_or(120.0f));
        out.append(char(0x90 + effectCount));
    } else if (layout == Layout::compactWithShim) {
        SimulatedBodyWriter::autoString(out, QStringLiteral("x"));
    }
    // Effects past the seventh are not written.
    for (int i = 0; i < effectCount; ++i)
        writeEffect(out, i < tone.sigpath.size() ? tone.sigpath[i] : fillerEffect());
    // Each level is appended only when set, so an absent loudness with an extra gain writes one
    // float, which a reader takes as the loudness.
    if (layout == Layout::general) {
        if (tone.loudness)
            SimulatedBodyWriter::float32(out, *tone.loudness);
        if (tone.extraGain)
            SimulatedBodyWriter::float32(out, *tone.extraGain);
    }
    // The checksum covers everything after the prefix and becomes the last byte.
    out.append(char(sumChecksum(QByteArrayView(out).sliced(2))));
    return out;
}

Result<ZozavTonePayload> SimulatedToneBody::parseWritten(QByteArrayView body)
{
    // The shortest acceptable body is the prefix plus the checksum byte.
    if (body.size() < 3 || quint8(body[0]) != 0x00 || quint8(body[1]) != 0x7F)
        return Failure(QStringLiteral("the body does not begin 00 7f"));
    // Sums the span between the prefix and the checksum, the same span compose summed.
    const quint8 expectedSum = sumChecksum(body.sliced(2, body.size() - 3));
    if (quint8(body.back()) != expectedSum)
        return Failure(QStringLiteral("the body's checksum does not match"));

    // The reader sees the body without its checksum, so atEnd below means every byte before the
    // checksum was consumed. The two bytes skipped are the prefix checked above.
    SimulatedBodyReader reader(body.first(body.size() - 1).toByteArray());
    reader.byte();
    reader.byte();
    ZozavTonePayload tone;
    const auto id = reader.str8();
    if (!id)
        return Failure(QStringLiteral("the tone id is not a str8 string"));
    tone.meta.id = *id;
    // The four texts are read in the order compose writes them.
    QString *texts[] = { &tone.meta.name, &tone.meta.version, &tone.meta.description, &tone.meta.icon };
    for (QString *text : texts) {
        const auto value = reader.autoString();
        if (!value)
            return Failure(QStringLiteral("a tone text is missing at byte %1").arg(reader.position()));
        *text = *value;
    }
    tone.bpm = reader.float32();
    if (!tone.bpm)
        return Failure(QStringLiteral("the bpm is missing"));
    if (reader.byte() != quint8(0x90 + effectCount))
        return Failure(QStringLiteral("the effect list does not announce seven effects"));

    for (int e = 0; e < effectCount; ++e) {
        ZozavTonePayload::Effect effect;
        const auto dspId = reader.autoString();
        const auto active = reader.boolean();
        const auto countByte = reader.byte();
        // The count byte must lie in 0x90..0xFF, which is 0 to 0x6F parameters.
        if (!dspId || !active || !countByte || *countByte < 0x90 || *countByte > 0x90 + 0x6F)
            return Failure(QStringLiteral("effect %1 has a broken header").arg(e));
        effect.dspId = *dspId;
        effect.active = *active;
        for (int i = 0; i < *countByte - 0x90; ++i) {
            const auto index = reader.byte();
            const auto marker = reader.byte();
            const auto value = reader.float32();
            // Indices must run 0, 1, 2… in order. A byte missing from the end also fails, because
            // an empty optional never equals a value.
            if (index != quint8(i) || marker != quint8(0x91) || !value)
                return Failure(QStringLiteral("effect %1 parameter %2 is broken").arg(e).arg(i));
            effect.params.append({ i, *value });
        }
        tone.sigpath.append(effect);
    }
    // One trailing float is taken as the loudness and a second as the extra gain; anything else
    // left over fails.
    if (!reader.atEnd()) {
        tone.loudness = reader.float32();
        if (!tone.loudness)
            return Failure(QStringLiteral("unexpected bytes after the effects"));
    }
    if (!reader.atEnd()) {
        tone.extraGain = reader.float32();
        if (!tone.extraGain || !reader.atEnd())
            return Failure(QStringLiteral("unexpected bytes after the effects"));
    }
    return tone;
}
