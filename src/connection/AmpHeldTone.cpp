// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpHeldTone.h"

#include "EffectInfo.h"
#include "ZozavMessageCursor.h"
#include "ZozavMessageEncoder.h"
#include "ZozavToneParser.h"
#include "ZozavValueWriters.h"

#include <bit>
#include <cmath>

namespace {

// Every held tone has exactly this many effects: written() pads a shorter chain up to it and
// ignores any slots beyond it.
constexpr int effectsPerTone = 7;
// The identifier given to padding slots, which are switched off and have no parameters.
const QString paddingEffect = QStringLiteral("bias.noisegate");

// Whether the tone reader takes the value as it stands (it shows anything
// else as a neutral value).
bool isReadable(const QString &dspId, qsizetype index, float value)
{
    // Non-finite, negative or over-limit values count as unreadable; the limit depends on both the
    // effect and the parameter index.
    return std::isfinite(value) && value >= 0.0f
        && value <= ZozavToneParser::parameterLimit(dspId, int(index));
}

QString valueText(const std::optional<float> &value)
{
    return value ? QString::number(double(*value)) : QStringLiteral("unreadable");
}

// Prints a raw 32-bit pattern as its float value followed by eight lower-case hex digits, e.g.
// 0x3f800000 gives "1 (3f800000)". Printing both makes differences that only show in the bits,
// such as 0.0 against -0.0, visible.
QString bitsText(quint32 bits)
{
    return QStringLiteral("%1 (%2)")
        .arg(double(std::bit_cast<float>(bits)))
        .arg(bits, 8, 16, QLatin1Char('0'));
}

QString bitsText(const QList<quint32> &list)
{
    QStringList texts;
    for (const quint32 bits : list)
        texts.append(bitsText(bits));
    // An empty list prints as "none" rather than as an empty string.
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

std::optional<QString> textDifference(
    const char *what, const std::optional<QByteArray> &mine, const std::optional<QByteArray> &theirs)
{
    // A field missing on either side is not compared, so a short reply without it never counts as
    // a difference.
    if (!mine || !theirs || *mine == *theirs)
        return std::nullopt;
    // The other side's value comes first, then this side's: "name "B", not "A"".
    return QStringLiteral("%1 \"%2\", not \"%3\"")
        .arg(QLatin1String(what), QString::fromUtf8(*theirs), QString::fromUtf8(*mine));
}

// Every field that both bodies carry.
std::optional<QString> bodyDifference(const ZozavToneBody &mine, const ZozavToneBody &theirs)
{
    // Id and name are always present in a body, so they are wrapped as optionals to be compared
    // unconditionally; version, description and icon are compared only when both bodies carry
    // them.
    for (const auto &[what, a, b] : {
             std::tuple { "id", std::optional(mine.id), std::optional(theirs.id) },
             std::tuple { "name", std::optional(mine.name), std::optional(theirs.name) },
             std::tuple { "version", mine.version, theirs.version },
             std::tuple { "description", mine.description, theirs.description },
             std::tuple { "icon", mine.icon, theirs.icon },
         }) {
        if (auto difference = textDifference(what, a, b))
            return difference;
    }
    // Tempo and levels are compared by their raw bits rather than as floats, so equal bit patterns
    // always match and any bit change counts.
    if (mine.bpm && theirs.bpm && *mine.bpm != *theirs.bpm)
        return QStringLiteral("bpm %1, not %2").arg(bitsText(*theirs.bpm), bitsText(*mine.bpm));
    if (mine.levels && theirs.levels && *mine.levels != *theirs.levels)
        return QStringLiteral("levels %1, not %2").arg(bitsText(*theirs.levels), bitsText(*mine.levels));
    // A differing effect count is reported before any single effect, so the per-index loop below
    // can index both lists safely.
    if (mine.effects.size() != theirs.effects.size())
        return QStringLiteral("%1 effects, not %2").arg(theirs.effects.size()).arg(mine.effects.size());
    for (qsizetype i = 0; i < mine.effects.size(); ++i) {
        const ZozavToneBody::Effect &a = mine.effects.at(i);
        const ZozavToneBody::Effect &b = theirs.effects.at(i);
        // The identifier as written: an amp that took the tone reports it as
        // it stands, and another identifier that the catalogue takes for the
        // same effect means the amp kept its own.
        const QString id = QString::fromUtf8(a.dspId);
        if (a.dspId != b.dspId)
            return QStringLiteral("effect %1: %2, not %3").arg(i).arg(QString::fromUtf8(b.dspId), id);
        if (a.active != b.active)
            return QStringLiteral("effect %1 (%2) switched %3")
                .arg(i)
                .arg(id, b.active ? QStringLiteral("on") : QStringLiteral("off"));
        if (a.entries.size() != b.entries.size())
            return QStringLiteral("effect %1 (%2): %3 parameters, not %4")
                .arg(i)
                .arg(id)
                .arg(b.entries.size())
                .arg(a.entries.size());
        // Each entry is a parameter index paired with its raw value bits. Both must match in
        // order, so the same values in a different entry order still count as a difference.
        for (qsizetype p = 0; p < a.entries.size(); ++p) {
            if (a.entries.at(p) != b.entries.at(p))
                return QStringLiteral("effect %1 (%2) entry %3: parameter %4 = %5, not parameter %6 = %7")
                    .arg(i)
                    .arg(id)
                    .arg(p)
                    .arg(b.entries.at(p).first)
                    .arg(bitsText(b.entries.at(p).second))
                    .arg(a.entries.at(p).first)
                    .arg(bitsText(a.entries.at(p).second));
        }
    }
    // Only the first difference found is reported; nullopt means every field both bodies carry is
    // equal.
    return std::nullopt;
}

} // namespace

// Builds the expected amp view from a payload before it is sent, so it can later be compared with
// what the amp reports back.
AmpHeldTone AmpHeldTone::written(const ZozavTonePayload &payload)
{
    AmpHeldTone tone;
    // The name is cut to zozavStr8Max bytes of UTF-8 before it is sanitised, matching what fits in
    // the wire format.
    tone.m_name = zozavSanitizedText(zozavTruncateUtf8(payload.meta.name.toUtf8(), zozavStr8Max));
    // Alias identifiers are replaced before canonical ids and dense parameters are derived, so
    // both sides use the same names.
    const ZozavTonePayload mapped = ZozavMessageEncoder::mapPayloadDspIds(payload);
    for (int slot = 0; slot < effectsPerTone; ++slot) {
        // For example, a payload with 5 effects gets slots 5 and 6 as switched-off noise gates
        // with no values.
        const ZozavTonePayload::Effect effect = slot < mapped.sigpath.size()
            ? mapped.sigpath.at(slot)
            : ZozavTonePayload::Effect { false, paddingEffect, {} };
        Effect held;
        held.canonicalDspId = EffectInfo::canonicalDspId(effect.dspId);
        held.active = effect.active;
        // When no dense parameter list can be built, the effect keeps an empty value list. Its
        // parameter count then has to match the reply's for the tones to compare as equal.
        if (const auto dense = ZozavMessageEncoder::denseParams(effect.dspId, effect.params)) {
            for (const ZozavTonePayload::Param &param : *dense) {
                // An unreadable value is stored as nullopt so that differenceFrom skips it,
                // because the amp's reader would show a neutral value there instead.
                held.values.append(isReadable(effect.dspId, param.index, param.value)
                        ? std::optional<float>(param.value)
                        : std::nullopt);
            }
        }
        tone.m_effects.append(held);
    }
    // The body exactly as the writer puts it on the wire, which an amp that
    // takes the tone reports back.
    if (const std::optional<QByteArray> body = ZozavMessageEncoder::encodePreset(payload))
        tone.m_body = ZozavToneBody::read(*body);
    return tone;
}

AmpHeldTone AmpHeldTone::read(const ZozavParsedTone &reply)
{
    // A reply without effect slots gives an empty chain, which then differs in effect count from
    // any written tone that lacks a body.
    AmpHeldTone tone = read(reply.name, reply.effectSlots.value_or(QList<AmpToneModel::EffectSlot>()));
    tone.m_body = reply.body;
    return tone;
}

AmpHeldTone AmpHeldTone::read(const QString &name, const QList<AmpToneModel::EffectSlot> &chain)
{
    AmpHeldTone tone;
    // Sanitised but not truncated, unlike written(); every value in the chain counts as readable.
    tone.m_name = zozavSanitizedText(name.toUtf8());
    for (const AmpToneModel::EffectSlot &slot : chain) {
        Effect held;
        held.canonicalDspId = slot.canonicalDspId();
        held.active = slot.active;
        for (const float value : slot.params)
            held.values.append(value);
        tone.m_effects.append(held);
    }
    return tone;
}

std::optional<QString> AmpHeldTone::differenceFrom(const AmpHeldTone &other) const
{
    // When both tones have a body, the body comparison alone decides the result; the name and
    // chain below are not consulted.
    if (m_body && other.m_body)
        return bodyDifference(*m_body, *other.m_body);
    if (m_name != other.m_name)
        return QStringLiteral("name \"%1\", not \"%2\"").arg(other.m_name, m_name);
    if (m_effects.size() != other.m_effects.size())
        return QStringLiteral("%1 effects, not %2").arg(other.m_effects.size()).arg(m_effects.size());
    for (qsizetype i = 0; i < m_effects.size(); ++i) {
        const Effect &mine = m_effects.at(i);
        const Effect &theirs = other.m_effects.at(i);
        if (mine.canonicalDspId != theirs.canonicalDspId)
            return QStringLiteral("effect %1: %2, not %3")
                .arg(i)
                .arg(theirs.canonicalDspId, mine.canonicalDspId);
        if (mine.active != theirs.active)
            return QStringLiteral("effect %1 (%2) switched %3")
                .arg(i)
                .arg(mine.canonicalDspId, theirs.active ? QStringLiteral("on") : QStringLiteral("off"));
        if (mine.values.size() != theirs.values.size())
            return QStringLiteral("effect %1 (%2): %3 parameters, not %4")
                .arg(i)
                .arg(mine.canonicalDspId)
                .arg(theirs.values.size())
                .arg(mine.values.size());
        for (qsizetype p = 0; p < mine.values.size(); ++p) {
            const std::optional<float> &a = mine.values.at(p);
            const std::optional<float> &b = theirs.values.at(p);
            // Values are compared only when both sides have one, and by bits, so 0.0 against -0.0
            // is reported as a difference.
            if (a && b && std::bit_cast<quint32>(*a) != std::bit_cast<quint32>(*b))
                return QStringLiteral("effect %1 (%2) parameter %3: %4, not %5")
                    .arg(i)
                    .arg(mine.canonicalDspId)
                    .arg(p)
                    .arg(valueText(b), valueText(a));
        }
    }
    // Everything compared agrees; extra fields on either side were never examined.
    return std::nullopt;
}
