// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoakJudge.h"

#include "EffectInfo.h"

#include <bit>
#include <map>

namespace {

// The amp always stores this many effects, padding or dropping to reach it.
constexpr int chainLength = 7;
// The UTF-8 byte limit for each stored text.
constexpr qsizetype textLimit = 255;
constexpr float absentTempo = 120.0f;

// Returns the text unchanged when its UTF-8 is at most 255 bytes; otherwise cuts it to 255 bytes
// and backs off to the start of a character.
QString cut(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= textLimit)
        return text;
    qsizetype end = textLimit;
    // Back off continuation bytes so that the cut falls between characters.
    while (end > 0 && (quint8(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    // For example, if "é" occupies bytes 254 and 255, end backs off to 254, so bytes 0–253 are
    // kept and the whole character is dropped.
    utf8.truncate(end);
    return QString::fromUtf8(utf8);
}

// Values from index 0 to the highest one held (or `atLeast`), 0 where none is.
QList<float> dense(const QList<ZozavTonePayload::Param> &params, qsizetype atLeast = 0)
{
    // try_emplace keeps the first value for a repeated index, and negative indices are dropped.
    std::map<qint64, float> byIndex;
    for (const ZozavTonePayload::Param &param : params) {
        if (param.index >= 0)
            byIndex.try_emplace(param.index, param.value);
    }
    // The count is the larger of atLeast and the highest index plus one. For example, atLeast 3
    // with indices {0, 5} gives six values, with indices 1–4 at 0.
    qsizetype count = atLeast;
    if (!byIndex.empty())
        count = std::max<qsizetype>(count, byIndex.rbegin()->first + 1);
    QList<float> values(count, 0.0f);
    for (const auto &[index, value] : byIndex) {
        if (index < count)
            values[index] = value;
    }
    return values;
}

// Compares bit patterns, so 0.0 and -0.0 differ, while two NaNs with identical bits are equal.
bool sameBits(float a, float b)
{
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}

// Prints the value with its eight hex digits of bits, so values that look equal in decimal but
// differ in bits can be told apart.
QString number(float value)
{
    return QStringLiteral("%1 (%2)")
        .arg(double(value))
        .arg(std::bit_cast<quint32>(value), 8, 16, QLatin1Char('0'));
}

QString number(const std::optional<float> &value)
{
    return value ? number(*value) : QStringLiteral("none");
}

// Two levels match when both are absent, or both are set with the same bits. The message puts the
// held value first, as in "bpm 96 (…), not 120 (…)".
std::optional<QString> levelDifference(
    const char *what, const std::optional<float> &expected, const std::optional<float> &held)
{
    if (expected.has_value() == held.has_value() && (!expected || sameBits(*expected, *held)))
        return std::nullopt;
    return QStringLiteral("%1 %2, not %3").arg(QLatin1String(what), number(held), number(expected));
}

// A size mismatch is reported before any value is compared; after that, only the first index whose
// bits differ is reported.
std::optional<QString> valuesDifference(
    const QString &where, const QList<float> &expected, const QList<float> &held)
{
    if (expected.size() != held.size())
        return QStringLiteral("%1: %2 values, not %3").arg(where).arg(held.size()).arg(expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!sameBits(expected.at(i), held.at(i)))
            return QStringLiteral("%1 value %2: %3, not %4")
                .arg(where)
                .arg(i)
                .arg(number(held.at(i)), number(expected.at(i)));
    }
    return std::nullopt;
}

// The name as a read of the amp shows it.
QString shown(const QString &name)
{
    // Each UTF-8 byte becomes one character, so a two-byte "é" shows as two spaces.
    const QByteArray utf8 = name.toUtf8();
    QString text;
    text.reserve(utf8.size());
    for (const char byte : utf8)
        text.append(quint8(byte) >= 0x20 && quint8(byte) <= 0x7E ? QLatin1Char(byte) : QLatin1Char(' '));
    return text;
}

} // namespace

ZozavTonePayload SoakJudge::stored(const ZozavTonePayload &sent)
{
    ZozavTonePayload tone;
    tone.meta.id = cut(sent.meta.id);
    tone.meta.name = cut(sent.meta.name);
    tone.meta.version = cut(sent.meta.version);
    tone.meta.description = cut(sent.meta.description);
    tone.meta.icon = cut(sent.meta.icon);
    // An absent tempo is stored as 120.
    tone.bpm = sent.bpm.value_or(absentTempo);
    for (int position = 0; position < chainLength; ++position) {
        ZozavTonePayload::Effect effect;
        if (position < sent.sigpath.size()) {
            effect = sent.sigpath.at(position);
            // The alias is mapped first, so the catalogue lookup below uses the identifier the amp
            // stores.
            effect.dspId = effectIdAliases().value(effect.dspId, effect.dspId);
        } else {
            // A padding noise gate gets zeros up to its catalogue count through dense below.
            effect.dspId = QStringLiteral("bias.noisegate");
        }
        const EffectInfo *info = EffectInfo::lookup(effect.dspId);
        // Without a catalogue entry, the floor is the number of params given. For example, two
        // params at indices {0, 4} give max(2, 5) = 5 values.
        const QList<float> values = dense(effect.params, info ? info->params.size() : effect.params.size());
        effect.params.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            effect.params.append({ i, values.at(i) });
        tone.sigpath.append(effect);
    }
    // The levels shift to match a reader that takes the first trailing float as the loudness: an
    // extra gain sent alone becomes the loudness, and the extra gain stays unset.
    if (sent.loudness) {
        tone.loudness = sent.loudness;
        tone.extraGain = sent.extraGain;
    } else {
        tone.loudness = sent.extraGain;
    }
    return tone;
}

// Checks texts, then tempo and levels, then the effect count, then each effect's id, switch and
// values, and returns only the first difference found.
std::optional<QString> SoakJudge::toneDifference(
    const ZozavTonePayload &expected, const ZozavTonePayload &held)
{
    const std::pair<const char *, std::pair<const QString *, const QString *>> texts[] = {
        { "id", { &expected.meta.id, &held.meta.id } },
        { "name", { &expected.meta.name, &held.meta.name } },
        { "version", { &expected.meta.version, &held.meta.version } },
        { "description", { &expected.meta.description, &held.meta.description } },
        { "icon", { &expected.meta.icon, &held.meta.icon } },
    };
    for (const auto &[what, pair] : texts) {
        // Messages put the held value first and the expected value second.
        if (*pair.first != *pair.second)
            return QStringLiteral("%1 \"%2\", not \"%3\"")
                .arg(QLatin1String(what), *pair.second, *pair.first);
    }
    if (auto difference = levelDifference("bpm", expected.bpm, held.bpm))
        return difference;
    if (auto difference = levelDifference("loudness", expected.loudness, held.loudness))
        return difference;
    if (auto difference = levelDifference("extra gain", expected.extraGain, held.extraGain))
        return difference;
    if (expected.sigpath.size() != held.sigpath.size())
        return QStringLiteral("%1 effects, not %2").arg(held.sigpath.size()).arg(expected.sigpath.size());
    for (qsizetype i = 0; i < expected.sigpath.size(); ++i) {
        const ZozavTonePayload::Effect &mine = expected.sigpath.at(i);
        const ZozavTonePayload::Effect &theirs = held.sigpath.at(i);
        if (mine.dspId != theirs.dspId)
            return QStringLiteral("effect %1: %2, not %3").arg(i).arg(theirs.dspId, mine.dspId);
        if (mine.active != theirs.active)
            return QStringLiteral("effect %1 (%2) switched %3")
                .arg(i)
                .arg(mine.dspId, theirs.active ? QStringLiteral("on") : QStringLiteral("off"));
        const QString where = QStringLiteral("effect %1 (%2)").arg(i).arg(mine.dspId);
        // Both sides go through dense with no floor, so gaps compare as 0, but a list with a
        // higher last index still differs in size.
        if (auto difference = valuesDifference(where, dense(mine.params), dense(theirs.params)))
            return difference;
    }
    return std::nullopt;
}

std::optional<QString> SoakJudge::boardDifference(
    const QString &boardName, const QList<AmpToneModel::EffectSlot> &board, const ZozavTonePayload &held)
{
    // Names are compared as shown, so names whose bytes differ only where both show a space count
    // as the same.
    if (shown(boardName) != shown(held.meta.name))
        return QStringLiteral("the board shows the name \"%1\", the amp holds \"%2\"")
            .arg(shown(boardName), shown(held.meta.name));
    if (board.size() != held.sigpath.size())
        return QStringLiteral("the board shows %1 effects, the amp holds %2")
            .arg(board.size())
            .arg(held.sigpath.size());
    for (qsizetype i = 0; i < board.size(); ++i) {
        const AmpToneModel::EffectSlot &slot = board.at(i);
        const ZozavTonePayload::Effect &effect = held.sigpath.at(i);
        // The amp's identifier is canonicalised before it is compared with the slot's canonical
        // identifier.
        const QString onAmp = EffectInfo::canonicalDspId(effect.dspId);
        if (slot.canonicalDspId() != onAmp)
            return QStringLiteral("effect %1: the board shows %2, the amp holds %3")
                .arg(i)
                .arg(slot.canonicalDspId(), onAmp);
        if (slot.active != effect.active)
            return QStringLiteral("effect %1 (%2): the board shows it switched %3")
                .arg(i)
                .arg(onAmp, slot.active ? QStringLiteral("on") : QStringLiteral("off"));
        const QString where = QStringLiteral("effect %1 (%2) on the board").arg(i).arg(onAmp);
        // The slot's values are compared as they stand, against the amp's densified values.
        if (auto difference = valuesDifference(where, dense(effect.params), slot.params))
            return difference;
    }
    return std::nullopt;
}
