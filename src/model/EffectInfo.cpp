// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectInfo.h"

#include <array>

using namespace Qt::StringLiterals;

// Every table below is built once on first use (function-local statics are
// initialised thread-safely) and is read-only afterwards.

namespace {

// Holds the fixed table of effects the amp knows and answers questions about it. buildCatalogue
// fills one list in category order. effectCatalogue keeps that list in a function-local static,
// and effectCatalogueByDspId copies it into a hash that lookup and categoryForDspId search;
// effects filters the list, so catalogue order is kept. Two small constant tables mark single
// parameters by effect identifier and parameter index: which ones are drawn as two-position
// switches, and which delay parameters are shown inverted. canonicalDspId maps identifiers through
// the alias table before they are looked up.
EffectInfo entry(const char16_t *dspId, const char16_t *name, EffectCategory category, QStringList params)
{
    // Converts the UTF-16 literals to QString here, so the tables below can stay arrays of plain
    // pointers; params is taken by value and moved into the entry.
    return EffectInfo { QString::fromUtf16(dspId), QString::fromUtf16(name), category, std::move(params) };
}

QList<EffectInfo> buildCatalogue()
{
    using C = EffectCategory;
    QList<EffectInfo> list;
    // 68 is the sum of the groups below: 1 gate, 5 compressors, 10 drives, 33 amps, 12 modulation,
    // 6 delays and 1 reverb. The list therefore never reallocates while it is filled.
    list.reserve(68);

    // Appended group by group. effects() keeps this order within a category, so moving lines here
    // changes the order callers list.
    list << entry(u"bias.noisegate", u"Noisegate", C::NoiseGate, { u"Threshold"_s, u"Decay"_s });

    list << entry(u"LA2AComp", u"LA Comp", C::Comp, { u"Limit/Compress"_s, u"Gain"_s, u"Peak Reduction"_s })
         << entry(u"BlueComp", u"Sustain Comp", C::Comp, { u"Level"_s, u"Tone"_s, u"Attack"_s, u"Sustain"_s })
         << entry(u"Compressor", u"Red Comp", C::Comp, { u"Output"_s, u"Sensitivity"_s })
         << entry(u"BassComp", u"Bass Comp", C::Comp, { u"Comp"_s, u"Gain"_s })
         << entry(u"BBEOpticalComp", u"Optical Comp", C::Comp, { u"Volume"_s, u"Comp"_s, u"Pad"_s });

    list << entry(u"Booster", u"Booster", C::Drive, { u"Gain"_s })
         << entry(u"DistortionTS9", u"Tube Drive", C::Drive, { u"Overdrive"_s, u"Tone"_s, u"Level"_s })
         << entry(u"Overdrive", u"Over Drive", C::Drive, { u"Level"_s, u"Tone"_s, u"Drive"_s })
         << entry(u"Fuzz", u"Fuzz Face", C::Drive, { u"Volume"_s, u"Fuzz"_s })
         << entry(u"ProCoRat", u"Black Op", C::Drive, { u"Distortion"_s, u"Filter"_s, u"Volume"_s })
         << entry(u"BassBigMuff", u"Bass Muff", C::Drive, { u"Sustain"_s, u"Tone"_s, u"Volume"_s })
         << entry(u"GuitarMuff", u"Guitar Muff", C::Drive, { u"Volume"_s, u"Tone"_s, u"Sustain"_s })
         << entry(u"MaestroBassmaster", u"Bassmaster", C::Drive,
                { u"Brass Vol"_s, u"Sensitivity"_s, u"Bass Vol"_s })
         << entry(u"SABdriver", u"SAB Driver", C::Drive, { u"Volume"_s, u"Tone"_s, u"Drive"_s, u"HP/LP"_s })
         << entry(u"KlonCentaurSilver", u"Clone Drive", C::Drive, { u"Output"_s, u"Treble"_s, u"Gain"_s });

    // Every amp shares one parameter list.
    static constexpr std::array<std::pair<const char16_t *, const char16_t *>, 33> amps = { {
        { u"RolandJC120", u"Silver 120" },
        { u"Twin", u"Black Duo" },
        { u"ADClean", u"AD Clean" },
        { u"94MatchDCV2", u"Match DC" },
        { u"Bassman", u"Tweed Bass" },
        { u"AC Boost", u"AC Boost" },
        { u"Checkmate", u"Checkmate" },
        { u"TwoStoneSP50", u"Two Stone SP50" },
        { u"Deluxe65", u"American Deluxe" },
        { u"Plexi", u"Plexiglass" },
        { u"OverDrivenJM45", u"JM45" },
        { u"OverDrivenLuxVerb", u"Lux Verb" },
        { u"Bogner", u"RB 101" },
        { u"OrangeAD30", u"British 30" },
        { u"AmericanHighGain", u"American High Gain" },
        { u"SLO100", u"SLO 100" },
        { u"YJM100", u"YJM100" },
        { u"Rectifier", u"Treadplate" },
        { u"EVH", u"Insane" },
        { u"SwitchAxeLead", u"Switch Axe" },
        { u"Invader", u"Rocker V" },
        { u"BE101", u"BE 101" },
        { u"Acoustic", u"Pure Acoustic" },
        { u"AcousticAmpV2", u"Fishboy" },
        { u"FatAcousticV2", u"Jumbo" },
        { u"FlatAcoustic", u"Flat Acoustic" },
        { u"GK800", u"RB-800" },
        { u"Sunny3000", u"Sunny 3000" },
        { u"W600", u"W600" },
        { u"Hammer500", u"Hammer 500" },
        { u"ODS50CN", u"ODS 50" },
        { u"BluesJrTweed", u"Blues Boy" },
        { u"6505Plus", u"Insane 6508" },
    } };
    // Handed to each of the 33 amp entries, so every amp reports five parameters: Gain at index 0
    // through Master at index 4.
    const QStringList ampParams { u"Gain"_s, u"Treble"_s, u"Mid"_s, u"Bass"_s, u"Master"_s };
    for (const auto &[dspId, name] : amps)
        list << entry(dspId, name, C::Amp, ampParams);

    list << entry(u"Tremolo", u"Tremolo", C::Mod, { u"Speed"_s, u"Depth"_s, u"Level"_s })
         << entry(u"ChorusAnalog", u"Digital Chorus", C::Mod,
                { u"E.Level"_s, u"Rate"_s, u"Depth"_s, u"Tone"_s })
         << entry(u"Flanger", u"Flanger", C::Mod, { u"Rate"_s, u"Mix"_s, u"Depth"_s })
         << entry(u"Phaser", u"Phaser", C::Mod, { u"Speed"_s, u"Intensity"_s })
         << entry(u"Vibrato01", u"Vibrato", C::Mod, { u"Speed"_s, u"Depth"_s })
         << entry(u"UniVibe", u"UniVibe", C::Mod, { u"Speed"_s, u"Intensity"_s, u"Chorus/Vibrato"_s })
         << entry(u"Cloner", u"Cloner Chorus", C::Mod, { u"Rate"_s, u"Depth"_s, u"High/Low"_s })
         << entry(u"MiniVibe", u"Classic Vibe", C::Mod, { u"Speed"_s, u"Intensity"_s })
         << entry(u"Tremolator", u"Tremolator", C::Mod, { u"Depth"_s, u"Speed"_s, u"BPM"_s })
         << entry(u"TremoloSquare", u"Tremolo Square", C::Mod, { u"Speed"_s, u"Level"_s, u"Depth"_s })
         << entry(u"GuitarEQ6", u"Guitar EQ", C::Mod,
                { u"100"_s, u"200"_s, u"400"_s, u"800"_s, u"1.6K"_s, u"3.2K"_s, u"Level"_s })
         << entry(u"BassEQ6", u"Bass EQ", C::Mod,
                { u"50"_s, u"120"_s, u"400"_s, u"800"_s, u"4.5K"_s, u"10K"_s, u"Level"_s });

    list << entry(u"DelayMono", u"Digital Delay", C::Delay,
        { u"E.Level"_s, u"F.Back"_s, u"D.Time"_s, u"Mode"_s, u"BPM"_s })
         << entry(u"DelayEchoFilt", u"Delay/Echo", C::Delay,
                { u"Delay"_s, u"Feedback"_s, u"Level"_s, u"Tone"_s, u"BPM"_s })
         << entry(u"VintageDelay", u"Vintage Delay", C::Delay,
                { u"Repeat Rate"_s, u"Intensity"_s, u"Echo"_s, u"BPM"_s })
         << entry(u"DelayReverse", u"Reverse Delay", C::Delay,
                { u"Mix"_s, u"Decay"_s, u"Filter"_s, u"Time"_s, u"BPM"_s })
         << entry(u"DelayMultiHead", u"Multi Head", C::Delay,
                { u"Repeat Rate"_s, u"Intensity"_s, u"Echo Vol"_s, u"Mode Selector"_s, u"BPM"_s })
         << entry(u"DelayRe201", u"Echo Tape", C::Delay,
                { u"Sustain"_s, u"Volume"_s, u"Tone"_s, u"Short\u2192Long"_s, u"BPM"_s });

    list << entry(u"bias.reverb", u"Reverb", C::Reverb,
        { u"Level"_s, u"Damping"_s, u"Low Cut"_s, u"High Cut"_s, u"Dwell"_s, u"Time"_s, u"Size"_s });
    return list;
}

// Names one parameter of one effect: the effect's identifier as a UTF-16 literal and the
// parameter's position in that effect's params list.
struct ParameterKey
{
    const char16_t *dspId;
    int index;
};

struct SwitchEntry
{
    ParameterKey key;
    const char16_t *first;
    const char16_t *second;
};

// Each index points into the effect's params: BBEOpticalComp 2 is Pad, SABdriver 3 is HP/LP,
// LA2AComp 0 is Limit/Compress, Cloner 2 is High/Low, UniVibe 2 is Chorus/Vibrato and Tremolator 2
// is BPM. Editing a params list above can shift these indexes.
constexpr std::array<SwitchEntry, 6> switchEntries = { {
    { { u"BBEOpticalComp", 2 }, u"Off", u"On" },
    { { u"SABdriver", 3 }, u"LP", u"HP" },
    { { u"LA2AComp", 0 }, u"Compress", u"Limit" },
    { { u"Cloner", 2 }, u"Low", u"High" },
    { { u"UniVibe", 2 }, u"Vibrato", u"Chorus" },
    { { u"Tremolator", 2 }, u"Off", u"On" },
} };

// Each index lands on the BPM parameter of its delay: 4 for DelayMono, DelayReverse and
// DelayRe201, and 3 for VintageDelay, whose list is one shorter.
constexpr std::array<ParameterKey, 4> delayToggleParameters = { {
    { u"DelayMono", 4 },
    { u"DelayReverse", 4 },
    { u"DelayRe201", 4 },
    { u"VintageDelay", 3 },
} };

bool matches(const ParameterKey &key, const QString &dspId, int index)
{
    // The integer is compared first, so most entries are rejected without a string comparison; the
    // QStringView wraps the literal without building a QString.
    return key.index == index && dspId == QStringView(key.dspId);
}

} // namespace

const QList<EffectInfo> &effectCatalogue()
{
    // Built on the first call only. Later calls return the same list, so references handed out
    // stay valid for the life of the process.
    static const QList<EffectInfo> catalogue = buildCatalogue();
    return catalogue;
}

const QHash<QString, EffectInfo> &effectCatalogueByDspId()
{
    static const QHash<QString, EffectInfo> byDspId = [] {
        QHash<QString, EffectInfo> result;
        for (const EffectInfo &info : effectCatalogue()) {
            // Checked only in debug builds. A repeated dspId would otherwise leave the hash
            // holding only the later entry.
            Q_ASSERT(!result.contains(info.dspId));
            result.insert(info.dspId, info);
        }
        return result;
    }();
    return byDspId;
}

const QHash<QString, QString> &effectIdAliases()
{
    // Applied once, not in a chain: canonicalDspId returns the mapped value as it stands.
    static const QHash<QString, QString> aliases {
        { u"DelayMW"_s, u"DelayMono"_s },
        { u"DelayMultiHead"_s, u"DelayMono"_s },
        { u"bias.reve"_s, u"bias.reverb"_s },
    };
    return aliases;
}

const EffectInfo *EffectInfo::lookup(const QString &dspId)
{
    // The pointer refers into the static hash, which is never changed after it is built. An
    // unknown identifier gives null, and so does an aliased one such as "DelayMW", because no
    // alias is applied here.
    const auto &table = effectCatalogueByDspId();
    const auto it = table.constFind(dspId);
    return it == table.constEnd() ? nullptr : &it.value();
}

std::optional<EffectCategory> EffectInfo::categoryForDspId(const QString &dspId)
{
    if (const EffectInfo *info = lookup(dspId))
        return info->category;
    return std::nullopt;
}

QList<EffectInfo> EffectInfo::effects(EffectCategory category)
{
    QList<EffectInfo> result;
    // A linear pass over all 68 entries on every call. The result is a fresh list in catalogue
    // order, so Amp yields the 33 amps from Silver 120 to Insane 6508.
    for (const EffectInfo &info : effectCatalogue()) {
        if (info.category == category)
            result.append(info);
    }
    return result;
}

std::optional<std::pair<QString, QString>> EffectInfo::switchLabels(const QString &dspId, int index)
{
    // Six entries, so a linear search is used and the first match wins. Example: ("SABdriver", 3)
    // gives ("LP", "HP"), while ("SABdriver", 2) matches nothing and gives no value.
    for (const SwitchEntry &entry : switchEntries) {
        if (matches(entry.key, dspId, index))
            return std::pair { QString::fromUtf16(entry.first), QString::fromUtf16(entry.second) };
    }
    return std::nullopt;
}

bool EffectInfo::isDelayToggleParameter(const QString &dspId, int index)
{
    // Example: ("VintageDelay", 3) is true, while ("VintageDelay", 4) and ("DelayMono", 3) are
    // false.
    for (const ParameterKey &key : delayToggleParameters) {
        if (matches(key, dspId, index))
            return true;
    }
    return false;
}

QString EffectInfo::canonicalDspId(const QString &dspId, const std::optional<QString> &wireDspId)
{
    const auto &aliases = effectIdAliases();
    // The wire identifier is tried first and is used only when it is an alias: wire "bias.reve"
    // gives "bias.reverb" whatever dspId is.
    if (wireDspId) {
        const auto it = aliases.constFind(*wireDspId);
        if (it != aliases.constEnd())
            return it.value();
    }
    // Otherwise dspId itself goes through the table: "DelayMW" becomes "DelayMono". An identifier
    // with no alias, such as "Phaser", comes back unchanged whatever the wire identifier was.
    const auto it = aliases.constFind(dspId);
    return it != aliases.constEnd() ? it.value() : dspId;
}
