// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectInfo.h"

#include <QSet>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Checks the static effect catalogue: category raw names and slot order, per-category counts,
// entries by position, exact id lookup, the alias table, canonical id resolution, switch labels
// and delay toggles.
class TestEffectCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void categoryRawValues_data();
    void categoryRawValues();
    void categoryFromUnknownText();
    void catalogueCountsPerCategory();
    void catalogueIsGroupedInSlotOrder();
    void identifiersAreUniqueAndIndexed();
    void sampleEntries_data();
    void sampleEntries();
    void ampEntriesShareOneParameterList();
    void effectsOfCategory();
    void lookupIsExactAndAppliesNoAlias_data();
    void lookupIsExactAndAppliesNoAlias();
    void categoryForDspId();
    void aliases();
    void canonicalDspId_data();
    void canonicalDspId();
    void switchLabels_data();
    void switchLabels();
    void switchParametersExistInTheCatalogue();
    void delayToggleParameters_data();
    void delayToggleParameters();
};

// One row per category. The slot number is both the category's slotIndex and its position in
// allCases, running from 0 to 6.
void TestEffectCatalogue::categoryRawValues_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("raw");
    QTest::newRow("noisegate") << 0 << u"noisegate"_s;
    QTest::newRow("comp") << 1 << u"comp"_s;
    QTest::newRow("drive") << 2 << u"drive"_s;
    QTest::newRow("amp") << 3 << u"amp"_s;
    QTest::newRow("mod") << 4 << u"mod"_s;
    QTest::newRow("delay") << 5 << u"delay"_s;
    QTest::newRow("reverb") << 6 << u"reverb"_s;
}

void TestEffectCatalogue::categoryRawValues()
{
    QFETCH(int, slot);
    QFETCH(QString, raw);
    // Indexing allCases by slot only works because allCases lists the categories in slot order.
    const EffectCategory category = EffectCategory::allCases()[std::size_t(slot)];
    QCOMPARE(category.slotIndex(), slot);
    QCOMPARE(category.rawValue(), raw);
    const auto parsed = EffectCategory::fromRawValue(raw);
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, category);
    // A category must hash like its raw text with the same seed. For example, Amp hashed with seed
    // 7 equals "amp" hashed with seed 7, so categories and their raw strings agree as hash keys.
    QCOMPARE(qHash(category, 7), qHash(raw, 7));
}

void TestEffectCatalogue::categoryFromUnknownText()
{
    // fromRawValue is an exact match. A capital letter, a leading space, a longer name or an empty
    // string all give no category.
    QVERIFY(!EffectCategory::fromRawValue(u"Amp"_s));
    QVERIFY(!EffectCategory::fromRawValue(u" amp"_s));
    QVERIFY(!EffectCategory::fromRawValue(u"modulation"_s));
    QVERIFY(!EffectCategory::fromRawValue(QString()));
}

void TestEffectCatalogue::catalogueCountsPerCategory()
{
    // The counts add up to 1+5+10+33+12+6+1 = 68, which is the catalogue size checked next.
    const QList<std::pair<EffectCategory, int>> expected {
        { EffectCategory::NoiseGate, 1 },
        { EffectCategory::Comp, 5 },
        { EffectCategory::Drive, 10 },
        { EffectCategory::Amp, 33 },
        { EffectCategory::Mod, 12 },
        { EffectCategory::Delay, 6 },
        { EffectCategory::Reverb, 1 },
    };
    QCOMPARE(effectCatalogue().size(), 68);
    for (const auto &[category, count] : expected) {
        int found = 0;
        // Counts the entries of one category by scanning the whole catalogue, so entries misfiled
        // under another category change the totals.
        for (const EffectInfo &info : effectCatalogue())
            found += info.category == category ? 1 : 0;
        QVERIFY2(found == count, qPrintable(category.rawValue()));
    }
}

void TestEffectCatalogue::catalogueIsGroupedInSlotOrder()
{
    // Slot numbers may never fall as the scan proceeds. This means each category's entries are
    // contiguous and the groups appear in slot order from noisegate to reverb.
    int lastSlot = 0;
    for (const EffectInfo &info : effectCatalogue()) {
        QVERIFY2(info.category.slotIndex() >= lastSlot, qPrintable(info.dspId));
        lastSlot = info.category.slotIndex();
    }
    QCOMPARE(effectCatalogue().first().dspId, u"bias.noisegate"_s);
    QCOMPARE(effectCatalogue().last().dspId, u"bias.reverb"_s);
}

void TestEffectCatalogue::identifiersAreUniqueAndIndexed()
{
    QSet<QString> seen;
    for (const EffectInfo &info : effectCatalogue()) {
        QVERIFY2(!seen.contains(info.dspId), qPrintable(info.dspId));
        seen.insert(info.dspId);
        QVERIFY(!info.name.isEmpty());
        QVERIFY(!info.params.isEmpty());
        // lookup must return an entry equal to the catalogue's own. An index of 68 ids then shows
        // that no id was dropped or merged.
        const EffectInfo *found = EffectInfo::lookup(info.dspId);
        QVERIFY(found);
        QCOMPARE(*found, info);
    }
    QCOMPARE(effectCatalogueByDspId().size(), 68);
}

// Positions follow from the counts: noise gate 0, comps 1 to 5, drives 6 to 15, amps 16 to 48,
// mods 49 to 60, delays 61 to 66 and reverb 67. For example, "first amp" sits at 16 because 1+5+10
// entries come before it.
void TestEffectCatalogue::sampleEntries_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("params");

    // All 33 amps share this five-name list, so amp rows reuse it.
    const QStringList ampParams { u"Gain"_s, u"Treble"_s, u"Mid"_s, u"Bass"_s, u"Master"_s };
    QTest::newRow("noise gate") << 0 << u"bias.noisegate"_s << u"Noisegate"_s << u"noisegate"_s
                                << QStringList { u"Threshold"_s, u"Decay"_s };
    QTest::newRow("first comp") << 1 << u"LA2AComp"_s << u"LA Comp"_s << u"comp"_s
                                << QStringList { u"Limit/Compress"_s, u"Gain"_s, u"Peak Reduction"_s };
    QTest::newRow("optical comp") << 5 << u"BBEOpticalComp"_s << u"Optical Comp"_s << u"comp"_s
                                  << QStringList { u"Volume"_s, u"Comp"_s, u"Pad"_s };
    QTest::newRow("booster") << 6 << u"Booster"_s << u"Booster"_s << u"drive"_s << QStringList { u"Gain"_s };
    QTest::newRow("bassmaster") << 13 << u"MaestroBassmaster"_s << u"Bassmaster"_s << u"drive"_s
                                << QStringList { u"Brass Vol"_s, u"Sensitivity"_s, u"Bass Vol"_s };
    QTest::newRow("sab driver") << 14 << u"SABdriver"_s << u"SAB Driver"_s << u"drive"_s
                                << QStringList { u"Volume"_s, u"Tone"_s, u"Drive"_s, u"HP/LP"_s };
    QTest::newRow("clone drive") << 15 << u"KlonCentaurSilver"_s << u"Clone Drive"_s << u"drive"_s
                                 << QStringList { u"Output"_s, u"Treble"_s, u"Gain"_s };
    QTest::newRow("first amp") << 16 << u"RolandJC120"_s << u"Silver 120"_s << u"amp"_s << ampParams;
    // Ids may start with a digit or contain spaces. Both are stored and compared as plain text.
    QTest::newRow("digit first") << 19 << u"94MatchDCV2"_s << u"Match DC"_s << u"amp"_s << ampParams;
    QTest::newRow("space in id") << 21 << u"AC Boost"_s << u"AC Boost"_s << u"amp"_s << ampParams;
    QTest::newRow("bogner") << 28 << u"Bogner"_s << u"RB 101"_s << u"amp"_s << ampParams;
    QTest::newRow("evh") << 34 << u"EVH"_s << u"Insane"_s << u"amp"_s << ampParams;
    QTest::newRow("gk800") << 42 << u"GK800"_s << u"RB-800"_s << u"amp"_s << ampParams;
    QTest::newRow("last amp") << 48 << u"6505Plus"_s << u"Insane 6508"_s << u"amp"_s << ampParams;
    QTest::newRow("chorus") << 50 << u"ChorusAnalog"_s << u"Digital Chorus"_s << u"mod"_s
                            << QStringList { u"E.Level"_s, u"Rate"_s, u"Depth"_s, u"Tone"_s };
    QTest::newRow("tremolator") << 57 << u"Tremolator"_s << u"Tremolator"_s << u"mod"_s
                                << QStringList { u"Depth"_s, u"Speed"_s, u"BPM"_s };
    QTest::newRow("guitar eq") << 59 << u"GuitarEQ6"_s << u"Guitar EQ"_s << u"mod"_s
                               << QStringList { u"100"_s, u"200"_s, u"400"_s, u"800"_s, u"1.6K"_s, u"3.2K"_s,
                                      u"Level"_s };
    QTest::newRow("bass eq") << 60 << u"BassEQ6"_s << u"Bass EQ"_s << u"mod"_s
                             << QStringList { u"50"_s, u"120"_s, u"400"_s, u"800"_s, u"4.5K"_s, u"10K"_s,
                                    u"Level"_s };
    QTest::newRow("digital delay") << 61 << u"DelayMono"_s << u"Digital Delay"_s << u"delay"_s
                                   << QStringList { u"E.Level"_s, u"F.Back"_s, u"D.Time"_s, u"Mode"_s,
                                          u"BPM"_s };
    QTest::newRow("vintage delay") << 63 << u"VintageDelay"_s << u"Vintage Delay"_s << u"delay"_s
                                   << QStringList { u"Repeat Rate"_s, u"Intensity"_s, u"Echo"_s, u"BPM"_s };
    QTest::newRow("multi head") << 65 << u"DelayMultiHead"_s << u"Multi Head"_s << u"delay"_s
                                << QStringList { u"Repeat Rate"_s, u"Intensity"_s, u"Echo Vol"_s,
                                       u"Mode Selector"_s, u"BPM"_s };
    QTest::newRow("echo tape") << 66 << u"DelayRe201"_s << u"Echo Tape"_s << u"delay"_s
                               << QStringList { u"Sustain"_s, u"Volume"_s, u"Tone"_s,
                                      QString::fromUtf8("Short\xE2\x86\x92Long"), u"BPM"_s };
    QTest::newRow("reverb") << 67 << u"bias.reverb"_s << u"Reverb"_s << u"reverb"_s
                            << QStringList { u"Level"_s, u"Damping"_s, u"Low Cut"_s, u"High Cut"_s,
                                   u"Dwell"_s, u"Time"_s, u"Size"_s };
}

void TestEffectCatalogue::sampleEntries()
{
    QFETCH(int, position);
    QFETCH(QString, dspId);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QStringList, params);

    // at() is used because the positions were derived from the counts above. A reordering of the
    // catalogue fails here.
    const EffectInfo &info = effectCatalogue().at(position);
    QCOMPARE(info.dspId, dspId);
    QCOMPARE(info.name, name);
    QCOMPARE(info.category.rawValue(), category);
    QCOMPARE(info.params, params);
}

void TestEffectCatalogue::ampEntriesShareOneParameterList()
{
    const QStringList ampParams { u"Gain"_s, u"Treble"_s, u"Mid"_s, u"Bass"_s, u"Master"_s };
    // Every amp must carry exactly this list.
    for (const EffectInfo &info : EffectInfo::effects(EffectCategory::Amp))
        QCOMPARE(info.params, ampParams);
    // No other category uses five parameters named like an amp.
    for (const EffectInfo &info : effectCatalogue()) {
        // The reverse check: no non-amp entry has this exact list, so the list alone identifies an
        // amp.
        if (info.category != EffectCategory::Amp)
            QVERIFY2(info.params != ampParams, qPrintable(info.dspId));
    }
}

void TestEffectCatalogue::effectsOfCategory()
{
    // effects() keeps catalogue order, so the first and last amps match positions 16 and 48 in
    // sampleEntries.
    const QList<EffectInfo> amps = EffectInfo::effects(EffectCategory::Amp);
    QCOMPARE(amps.size(), 33);
    QCOMPARE(amps.first().dspId, u"RolandJC120"_s);
    QCOMPARE(amps.last().dspId, u"6505Plus"_s);

    const QList<EffectInfo> reverbs = EffectInfo::effects(EffectCategory::Reverb);
    QCOMPARE(reverbs.size(), 1);
    QCOMPARE(reverbs.first().dspId, u"bias.reverb"_s);

    QStringList delays;
    for (const EffectInfo &info : EffectInfo::effects(EffectCategory::Delay))
        delays << info.dspId;
    // The delay order here matches positions 61 to 66, with DelayMono at 61, VintageDelay at 63,
    // DelayMultiHead at 65 and DelayRe201 at 66.
    QCOMPARE(delays,
        (QStringList { u"DelayMono"_s, u"DelayEchoFilt"_s, u"VintageDelay"_s, u"DelayReverse"_s,
            u"DelayMultiHead"_s, u"DelayRe201"_s }));

    QStringList comps;
    for (const EffectInfo &info : EffectInfo::effects(EffectCategory::Comp))
        comps << info.dspId;
    QCOMPARE(comps,
        (QStringList { u"LA2AComp"_s, u"BlueComp"_s, u"Compressor"_s, u"BassComp"_s, u"BBEOpticalComp"_s }));
}

// lookup never goes through effectIdAliases. DelayMultiHead is found as its own entry even though
// it is also an alias key, while alias-only ids, other cases and trailing spaces are not found.
void TestEffectCatalogue::lookupIsExactAndAppliesNoAlias_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<QString>("name"); // empty: not found
    QTest::newRow("amp with a space") << u"AC Boost"_s << u"AC Boost"_s;
    QTest::newRow("alias that is also an entry") << u"DelayMultiHead"_s << u"Multi Head"_s;
    QTest::newRow("alias only") << u"DelayMW"_s << QString();
    QTest::newRow("reverb alias") << u"bias.reve"_s << QString();
    QTest::newRow("lower case") << u"delaymono"_s << QString();
    QTest::newRow("trailing space") << u"Twin "_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestEffectCatalogue::lookupIsExactAndAppliesNoAlias()
{
    QFETCH(QString, dspId);
    QFETCH(QString, name);
    const EffectInfo *info = EffectInfo::lookup(dspId);
    // In a not-found row, categoryForDspId must also return nothing, since it relies on the same
    // exact lookup.
    if (name.isEmpty()) {
        QVERIFY(!info);
        QVERIFY(!EffectInfo::categoryForDspId(dspId));
    } else {
        QVERIFY(info);
        QCOMPARE(info->name, name);
    }
}

void TestEffectCatalogue::categoryForDspId()
{
    // Each category comes from the exact entry. "DelayMultiHead" gives Delay through its own
    // entry, while the alias-only "DelayMW" gives none.
    QCOMPARE(EffectInfo::categoryForDspId(u"Booster"_s), EffectCategory::Drive);
    QCOMPARE(EffectInfo::categoryForDspId(u"AC Boost"_s), EffectCategory::Amp);
    QCOMPARE(EffectInfo::categoryForDspId(u"bias.noisegate"_s), EffectCategory::NoiseGate);
    QCOMPARE(EffectInfo::categoryForDspId(u"DelayMultiHead"_s), EffectCategory::Delay);
    QVERIFY(!EffectInfo::categoryForDspId(u"DelayMW"_s));
}

void TestEffectCatalogue::aliases()
{
    // Exactly three aliases exist. DelayMultiHead maps to DelayMono even though it also names a
    // separate catalogue entry.
    const QHash<QString, QString> expected {
        { u"DelayMW"_s, u"DelayMono"_s },
        { u"DelayMultiHead"_s, u"DelayMono"_s },
        { u"bias.reve"_s, u"bias.reverb"_s },
    };
    QCOMPARE(effectIdAliases(), expected);
}

// When the wire id is an alias, its target wins, even over an unrelated dspId: Plexi with wire
// bias.reve gives bias.reverb. A wire id that is no alias is ignored, so Twin stays Twin. Without
// a wire id, an aliased dspId maps to its target and any other id is kept, in any case.
void TestEffectCatalogue::canonicalDspId_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<std::optional<QString>>("wireDspId");
    QTest::addColumn<QString>("expected");
    const std::optional<QString> none;
    QTest::newRow("alias without wire id") << u"DelayMW"_s << none << u"DelayMono"_s;
    QTest::newRow("aliased wire id") << u"DelayMono"_s << std::optional(u"DelayMW"_s) << u"DelayMono"_s;
    QTest::newRow("reverb wire alias")
        << u"bias.reverb"_s << std::optional(u"bias.reve"_s) << u"bias.reverb"_s;
    QTest::newRow("wire id not an alias") << u"Twin"_s << std::optional(u"Plexi"_s) << u"Twin"_s;
    QTest::newRow("multi head is an alias") << u"DelayMultiHead"_s << none << u"DelayMono"_s;
    QTest::newRow("wire alias wins over dsp id")
        << u"Plexi"_s << std::optional(u"bias.reve"_s) << u"bias.reverb"_s;
    QTest::newRow("plain id") << u"Plexi"_s << none << u"Plexi"_s;
    QTest::newRow("unknown id kept") << u"NotAnEffect"_s << none << u"NotAnEffect"_s;
    QTest::newRow("case matters") << u"delaymw"_s << std::optional(u"DELAYMW"_s) << u"delaymw"_s;
}

void TestEffectCatalogue::canonicalDspId()
{
    QFETCH(QString, dspId);
    QFETCH(std::optional<QString>, wireDspId);
    QFETCH(QString, expected);
    QCOMPARE(EffectInfo::canonicalDspId(dspId, wireDspId), expected);
}

// The two label columns hold the pair for a two-position control, and an empty first label means
// none is expected. Labels exist only at the listed index, in exact case, and never at a negative
// index.
void TestEffectCatalogue::switchLabels_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("first"); // empty: no labels
    QTest::addColumn<QString>("second");
    QTest::newRow("optical comp pad") << u"BBEOpticalComp"_s << 2 << u"Off"_s << u"On"_s;
    QTest::newRow("sab driver filter") << u"SABdriver"_s << 3 << u"LP"_s << u"HP"_s;
    QTest::newRow("la comp mode") << u"LA2AComp"_s << 0 << u"Compress"_s << u"Limit"_s;
    QTest::newRow("cloner range") << u"Cloner"_s << 2 << u"Low"_s << u"High"_s;
    QTest::newRow("univibe mode") << u"UniVibe"_s << 2 << u"Vibrato"_s << u"Chorus"_s;
    QTest::newRow("tremolator bpm") << u"Tremolator"_s << 2 << u"Off"_s << u"On"_s;
    QTest::newRow("la comp gain") << u"LA2AComp"_s << 1 << QString() << QString();
    QTest::newRow("sab driver tone") << u"SABdriver"_s << 1 << QString() << QString();
    QTest::newRow("amp") << u"Twin"_s << 0 << QString() << QString();
    QTest::newRow("case matters") << u"cloner"_s << 2 << QString() << QString();
    QTest::newRow("negative index") << u"Cloner"_s << -1 << QString() << QString();
}

void TestEffectCatalogue::switchLabels()
{
    QFETCH(QString, dspId);
    QFETCH(int, index);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // switchLabels yields an optional pair, whose first and second members are compared
    // separately.
    const auto labels = EffectInfo::switchLabels(dspId, index);
    if (first.isEmpty()) {
        QVERIFY(!labels);
    } else {
        QVERIFY(labels);
        QCOMPARE(labels->first, first);
        QCOMPARE(labels->second, second);
    }
}

void TestEffectCatalogue::switchParametersExistInTheCatalogue()
{
    int switches = 0;
    int toggles = 0;
    for (const EffectInfo &info : effectCatalogue()) {
        // Scans two indexes past each parameter list, so a switch or toggle defined beyond the
        // real parameters triggers the range check.
        for (int index = 0; index < info.params.size() + 2; ++index) {
            const bool hasSwitch = EffectInfo::switchLabels(info.dspId, index).has_value();
            const bool isToggle = EffectInfo::isDelayToggleParameter(info.dspId, index);
            if (hasSwitch || isToggle)
                QVERIFY2(index < info.params.size(), qPrintable(info.dspId));
            switches += hasSwitch ? 1 : 0;
            toggles += isToggle ? 1 : 0;
        }
    }
    // Six switches and four toggles match the labelled rows of switchLabels_data and the true rows
    // of delayToggleParameters_data, so those rows list every one.
    QCOMPARE(switches, 6);
    QCOMPARE(toggles, 4);
}

void TestEffectCatalogue::delayToggleParameters_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("inverted");
    // The index points at the BPM parameter. DelayMono's list is E.Level, F.Back, D.Time, Mode,
    // BPM, so BPM is index 4, while VintageDelay's shorter list puts BPM at index 3.
    QTest::newRow("digital delay bpm") << u"DelayMono"_s << 4 << true;
    QTest::newRow("reverse delay bpm") << u"DelayReverse"_s << 4 << true;
    QTest::newRow("echo tape bpm") << u"DelayRe201"_s << 4 << true;
    QTest::newRow("vintage delay bpm") << u"VintageDelay"_s << 3 << true;
    QTest::newRow("vintage delay index 4") << u"VintageDelay"_s << 4 << false;
    QTest::newRow("delay echo") << u"DelayEchoFilt"_s << 4 << false;
    // DelayMultiHead also has BPM at index 4, yet it is not a toggle, and the alias DelayMW is not
    // resolved to DelayMono.
    QTest::newRow("multi head") << u"DelayMultiHead"_s << 4 << false;
    QTest::newRow("other index") << u"DelayMono"_s << 3 << false;
    QTest::newRow("alias not applied") << u"DelayMW"_s << 4 << false;
}

void TestEffectCatalogue::delayToggleParameters()
{
    QFETCH(QString, dspId);
    QFETCH(int, index);
    QFETCH(bool, inverted);
    QCOMPARE(EffectInfo::isDelayToggleParameter(dspId, index), inverted);
}

// The catalogue needs no GUI, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestEffectCatalogue)
#include "tst_effectcatalogue.moc"
