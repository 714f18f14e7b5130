// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The last way of reading a tone body: scan the bytes for strings that name
// known effects and collect parameter entries between them.

#include "ZozavToneParser.h"

#include <QHash>

#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper bound on the printable run that looseString collects; a longer run is cut at 64 bytes
// rather than refused.
constexpr qsizetype maxLooseStringLength = 64;
// A printable run shorter than three bytes gives no string at all.
constexpr qsizetype minLooseStringLength = 3;
// An entry is an index byte, 0x91, 0xCA and four float bytes, as scanParameters reads it.
constexpr qsizetype parameterEntryLength = 7;
constexpr float unreadParameterValue = 0.5f;

// An effect identifier found in the bytes.
struct FoundEffect
{
    QString rawDspId;
    QString dspId;
    const EffectInfo *info = nullptr;
    bool active = true;
    // Where parameter scanning starts: the end of the string, or one past the active-flag byte.
    qsizetype dataStart = 0;
    qsizetype stringStart = 0;
};

// Identifiers that the scanner reads under another catalogue name.
const QHash<QString, QString> &scannerAliases()
{
    static const QHash<QString, QString> aliases = {
        { u"DelayMW"_s, u"DelayMultiHead"_s },
        { u"bias.reve"_s, u"bias.reverb"_s },
    };
    return aliases;
}

quint8 byteAt(const QByteArray &body, qsizetype position)
{
    return quint8(body.at(position));
}

// A string without a trusted length: the printable run after a string marker.
// Gives the text and the position where it ends.
std::optional<std::pair<QString, qsizetype>> looseString(const QByteArray &body, qsizetype p)
{
    // The marker only picks where the text starts: 0xD9 skips one length byte, and 0xA0–0xBF
    // starts right after it. Neither length is used; the run of printable ASCII (0x20–0x7E)
    // decides the end.
    const quint8 marker = byteAt(body, p);
    qsizetype textStart = 0;
    if (marker == 0xD9) {
        if (p + 1 >= body.size())
            return std::nullopt;
        textStart = p + 2;
    } else if (marker >= 0xA0 && marker <= 0xBF) {
        textStart = p + 1;
    } else {
        return std::nullopt;
    }
    qsizetype end = textStart;
    // Example: marker 0xA5, then the five bytes of "Delay", then 0xC3, gives textStart p + 1; the
    // loop stops at the non-printable 0xC3 and returns "Delay" with end p + 6.
    while (end < body.size() && end - textStart < maxLooseStringLength) {
        const quint8 byte = byteAt(body, end);
        if (byte < 0x20 || byte > 0x7E)
            break;
        ++end;
    }
    if (end - textStart < minLooseStringLength)
        return std::nullopt;
    return std::make_pair(QString::fromLatin1(body.constData() + textStart, end - textStart), end);
}

const EffectInfo *recognisedEffect(const QString &text)
{
    // Lookup order: the alias table, then the exact catalogue identifier, then normalizedEffect's
    // rules on the unaliased text.
    const QString aliased = scannerAliases().value(text, text);
    if (const EffectInfo *info = EffectInfo::lookup(aliased))
        return info;
    return ZozavToneParser::normalizedEffect(text);
}

float floatAt(const QByteArray &body, qsizetype position)
{
    quint32 bits = 0;
    for (qsizetype i = 0; i < 4; ++i)
        bits = (bits << 8) | byteAt(body, position + i);
    return std::bit_cast<float>(bits);
}

QList<float> scanParameters(const QByteArray &body, const FoundEffect &found, qsizetype regionEnd)
{
    const qsizetype count = found.info->params.size();
    QList<float> values(count, unreadParameterValue);
    QList<bool> stored(count, false);
    qsizetype q = found.dataStart;
    // q + 6 < regionEnd keeps all seven entry bytes before regionEnd, so floatAt never reads past
    // the region.
    while (q + 6 < regionEnd) {
        const quint8 index = byteAt(body, q);
        // An entry needs both fixed bytes and an index below the parameter count that is not yet
        // filled; the first accepted entry for an index wins.
        if (byteAt(body, q + 1) == 0x91 && byteAt(body, q + 2) == 0xCA && index < count
            && !stored.at(index)) {
            const float value = floatAt(body, q + 3);
            // A value that is NaN, infinite, negative or above parameterLimit for this effect and
            // index leaves the default in place.
            if (std::isfinite(value) && value >= 0.0f
                && value <= ZozavToneParser::parameterLimit(found.dspId, index)) {
                values[index] = value;
                stored[index] = true;
            }
            // A matched entry is skipped whole even when its value was rejected; any other byte
            // advances by one, so entries need no alignment.
            q += parameterEntryLength;
        } else {
            ++q;
        }
    }
    return values;
}

} // namespace

const EffectInfo *ZozavToneParser::normalizedEffect(const QString &text)
{
    if (text.size() < 4)
        return nullptr;
    const qsizetype dot = text.lastIndexOf(u'.');
    // afterDot is the text after the last dot; withoutPrefix drops the first two characters and is
    // set only for texts of six or more characters.
    const QString afterDot = dot >= 0 ? text.mid(dot + 1) : QString();
    const QString withoutPrefix = text.size() >= 6 ? text.mid(2) : QString();

    // Catalogue order keeps the choice the same from run to run.
    const QList<EffectInfo> &catalogue = effectCatalogue();
    for (const EffectInfo &info : catalogue) {
        const QString &key = info.dspId;
        // First pass, in catalogue order: an identifier ending with an afterDot of four or more
        // characters, or a longer identifier ending with withoutPrefix; the first hit wins.
        if (dot >= 0 && afterDot.size() >= 4 && key.endsWith(afterDot))
            return &info;
        if (!withoutPrefix.isEmpty() && text.size() < key.size() && key.endsWith(withoutPrefix))
            return &info;
    }
    // Second pass: the text as a strict prefix of an identifier, accepted only when exactly one
    // identifier has it; a second match gives nullptr.
    const EffectInfo *onlyMatch = nullptr;
    for (const EffectInfo &info : catalogue) {
        if (info.dspId.size() > text.size() && info.dspId.startsWith(text)) {
            if (onlyMatch)
                return nullptr;
            onlyMatch = &info;
        }
    }
    return onlyMatch;
}

ZozavParsedTone ZozavToneParser::compactScan(const QString &name, const QByteArray &body, qsizetype start)
{
    QList<FoundEffect> found;
    qsizetype p = std::max<qsizetype>(start, 0);
    while (p < body.size()) {
        const auto string = looseString(body, p);
        // Each position is tried as a string marker; a position with no recognised effect advances
        // by one byte.
        const EffectInfo *info = string ? recognisedEffect(string->first) : nullptr;
        if (!info) {
            ++p;
            continue;
        }
        const qsizetype end = string->second;
        FoundEffect effect { string->first, info->dspId, info, true, end, p };
        // A 0xC3 or 0xC2 byte right after the text sets the effect active (0xC3) or inactive and
        // moves dataStart past it; without one, the effect stays active.
        if (end < body.size() && (byteAt(body, end) == 0xC3 || byteAt(body, end) == 0xC2)) {
            effect.active = byteAt(body, end) == 0xC3;
            effect.dataStart = end + 1;
        }
        found.append(effect);
        p = effect.dataStart;
    }
    if (found.isEmpty())
        return { name, std::nullopt, std::nullopt };

    QList<EffectSlot> slotsFound;
    QList<EffectCategory> categories;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const FoundEffect &effect = found.at(i);
        // Each effect's region runs from its dataStart to the next effect's marker; the last
        // region stops one byte short of the body's end.
        const qsizetype regionEnd = i + 1 < found.size() ? found.at(i + 1).stringStart : body.size() - 1;
        // The wire identifier is kept only where it differs from the
        // catalogue identifier it was matched to.
        std::optional<QString> wireDspId;
        if (effect.rawDspId != effect.dspId)
            wireDspId = effect.rawDspId;
        slotsFound.append(
            EffectSlot { effect.dspId, wireDspId, effect.active, scanParameters(body, effect, regionEnd) });
        categories.append(effect.info->category);
    }

    // One slot per category, in EffectCategory::allCases() order: the earliest unused found effect
    // of that category, or else an inactive "_missing." slot with no parameters. A second effect
    // of a category already filled is left out.
    QList<EffectSlot> arranged;
    QList<bool> taken(slotsFound.size(), false);
    for (const EffectCategory category : EffectCategory::allCases()) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < slotsFound.size(); ++i) {
            if (!taken.at(i) && categories.at(i) == category) {
                pick = i;
                break;
            }
        }
        if (pick >= 0) {
            taken[pick] = true;
            arranged.append(slotsFound.at(pick));
        } else {
            arranged.append(EffectSlot { u"_missing."_s + category.rawValue(), std::nullopt, false, {} });
        }
    }
    return { name, arranged, std::nullopt };
}
