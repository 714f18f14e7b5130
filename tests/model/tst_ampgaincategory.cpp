// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpGainCategory.h"
#include "EffectInfo.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<AmpGainCategory>)
Q_DECLARE_METATYPE(AmpGainCategory)

class TestAmpGainCategory : public QObject
{
    Q_OBJECT

private slots:
    void allCasesInDeclarationOrder();
    void rawValues_data();
    void rawValues();
    void listSizes();
    void everyAmpHasExactlyOneCategory();
    void categoryForAmpId_data();
    void categoryForAmpId();
    void categoryForAmpIdList_data();
    void categoryForAmpIdList();
    void displayTexts_data();
    void displayTexts();
};

// allCases must yield the five categories in declaration order. Their raw values are the camelCase
// keys checked here.
void TestAmpGainCategory::allCasesInDeclarationOrder()
{
    QStringList raws;
    for (const AmpGainCategory category : AmpGainCategory::allCases())
        raws << category.rawValue();
    QCOMPARE(raws, (QStringList { u"clean"_s, u"crunch"_s, u"highGain"_s, u"acoustic"_s, u"bass"_s }));
}

// fromRawValue matches exactly: a change of case, padding or an empty string gives no category.
void TestAmpGainCategory::rawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<AmpGainCategory>>("expected");
    QTest::newRow("clean") << u"clean"_s << std::optional(AmpGainCategory(AmpGainCategory::Clean));
    QTest::newRow("crunch") << u"crunch"_s << std::optional(AmpGainCategory(AmpGainCategory::Crunch));
    QTest::newRow("highGain") << u"highGain"_s << std::optional(AmpGainCategory(AmpGainCategory::HighGain));
    QTest::newRow("acoustic") << u"acoustic"_s << std::optional(AmpGainCategory(AmpGainCategory::Acoustic));
    QTest::newRow("bass") << u"bass"_s << std::optional(AmpGainCategory(AmpGainCategory::Bass));
    QTest::newRow("capital first letter") << u"HighGain"_s << std::optional<AmpGainCategory>();
    QTest::newRow("all lower case") << u"highgain"_s << std::optional<AmpGainCategory>();
    QTest::newRow("padded") << u"clean "_s << std::optional<AmpGainCategory>();
    QTest::newRow("empty") << QString() << std::optional<AmpGainCategory>();
}

void TestAmpGainCategory::rawValues()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<AmpGainCategory>, expected);
    const auto parsed = AmpGainCategory::fromRawValue(raw);
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(*parsed, *expected);
        // Parsing and then printing must give back the same text.
        QCOMPARE(parsed->rawValue(), raw);
        // A category hashes like its raw string under the same seed, 3 here.
        QCOMPARE(qHash(*parsed, 3), qHash(raw, 3));
    }
}

// The list sizes add up to 5+11+9+4+4 = 33, the size checked in everyAmpHasExactlyOneCategory. The
// first and last entries pin the order of each list.
void TestAmpGainCategory::listSizes()
{
    const QList<std::pair<AmpGainCategory, int>> expected {
        { AmpGainCategory::Clean, 5 },
        { AmpGainCategory::Crunch, 11 },
        { AmpGainCategory::HighGain, 9 },
        { AmpGainCategory::Acoustic, 4 },
        { AmpGainCategory::Bass, 4 },
    };
    for (const auto &[category, size] : expected)
        QCOMPARE(AmpGainCategory::ampIds(category).size(), size);
    QCOMPARE(AmpGainCategory::ampIds(AmpGainCategory::Clean).first(), u"RolandJC120"_s);
    QCOMPARE(AmpGainCategory::ampIds(AmpGainCategory::Crunch).last(), u"YJM100"_s);
    QCOMPARE(AmpGainCategory::ampIds(AmpGainCategory::HighGain).last(), u"6505Plus"_s);
    QCOMPARE(AmpGainCategory::ampIds(AmpGainCategory::Bass),
        (QStringList { u"GK800"_s, u"Sunny3000"_s, u"W600"_s, u"Hammer500"_s }));
}

void TestAmpGainCategory::everyAmpHasExactlyOneCategory()
{
    // The gain lists hold exactly the catalogue's amps, each once.
    QSet<QString> catalogueAmps;
    for (const EffectInfo &info : EffectInfo::effects(EffectCategory::Amp))
        catalogueAmps.insert(info.dspId);

    QSet<QString> listed;
    for (const AmpGainCategory category : AmpGainCategory::allCases()) {
        for (const QString &ampId : AmpGainCategory::ampIds(category)) {
            // An id repeated within a list or across lists fails here, with that id as the
            // message.
            QVERIFY2(!listed.contains(ampId), qPrintable(ampId));
            listed.insert(ampId);
            // The reverse lookup must agree with the list each id came from.
            QCOMPARE(AmpGainCategory::categoryForAmpId(ampId), category);
        }
    }
    // Set equality with the catalogue's amps means no catalogue amp lacks a category and no listed
    // id is outside the catalogue.
    QCOMPARE(listed, catalogueAmps);
    // 33 matches the list sizes in listSizes, so the lookup table holds one entry for each listed
    // id.
    QCOMPARE(AmpGainCategory::categoryByAmpId().size(), 33);

    // Checks the opposite direction: no non-amp effect anywhere in the catalogue resolves to a
    // category.
    for (const EffectInfo &info : effectCatalogue()) {
        if (info.category != EffectCategory::Amp)
            QVERIFY2(!AmpGainCategory::categoryForAmpId(info.dspId), qPrintable(info.dspId));
    }
}

// Lookup is exact: "twin" and "EVH " both fail, while "AC Boost", with its inner space, succeeds.
void TestAmpGainCategory::categoryForAmpId_data()
{
    QTest::addColumn<QString>("ampId");
    QTest::addColumn<std::optional<AmpGainCategory>>("expected");
    const std::optional<AmpGainCategory> none;
    QTest::newRow("Twin") << u"Twin"_s << std::optional(AmpGainCategory(AmpGainCategory::Clean));
    QTest::newRow("EVH") << u"EVH"_s << std::optional(AmpGainCategory(AmpGainCategory::HighGain));
    QTest::newRow("AC Boost") << u"AC Boost"_s << std::optional(AmpGainCategory(AmpGainCategory::Crunch));
    QTest::newRow("Acoustic") << u"Acoustic"_s << std::optional(AmpGainCategory(AmpGainCategory::Acoustic));
    QTest::newRow("Hammer500") << u"Hammer500"_s << std::optional(AmpGainCategory(AmpGainCategory::Bass));
    QTest::newRow("lower case") << u"twin"_s << none;
    QTest::newRow("noise gate") << u"bias.noisegate"_s << none;
    QTest::newRow("trailing space") << u"EVH "_s << none;
    QTest::newRow("empty") << QString() << none;
}

void TestAmpGainCategory::categoryForAmpId()
{
    QFETCH(QString, ampId);
    QFETCH(std::optional<AmpGainCategory>, expected);
    QCOMPARE(AmpGainCategory::categoryForAmpId(ampId), expected);
}

// The rows show that the list is split on commas, empty pieces are skipped, and the category of
// the first piece that resolves is returned.
void TestAmpGainCategory::categoryForAmpIdList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<std::optional<AmpGainCategory>>("expected");
    const std::optional<AmpGainCategory> none;
    QTest::newRow("amp among effects")
        << u"LA2AComp,Booster,Plexi,Flanger"_s << std::optional(AmpGainCategory(AmpGainCategory::Crunch));
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("empty pieces") << u",,Sunny3000,"_s
                                  << std::optional(AmpGainCategory(AmpGainCategory::Bass));
    // Pieces are not trimmed, so "Twin " misses and the result comes from Plexi (Crunch) instead
    // of Twin (Clean).
    QTest::newRow("untrimmed piece") << u"Twin ,Plexi"_s
                                     << std::optional(AmpGainCategory(AmpGainCategory::Crunch));
    // bias.noisegate has no category, and Bogner comes next and gives HighGain, so the later Twin
    // is ignored.
    QTest::newRow("first found wins")
        << u"bias.noisegate,Bogner,Twin"_s << std::optional(AmpGainCategory(AmpGainCategory::HighGain));
    // A list with no amp, or with only commas, yields no category.
    QTest::newRow("no amp") << u"LA2AComp,Booster,Flanger"_s << none;
    QTest::newRow("commas only") << u",,,"_s << none;
    // Because only commas split the list, "AC Boost" stays whole and is found.
    QTest::newRow("space inside id") << u"Booster,AC Boost"_s
                                     << std::optional(AmpGainCategory(AmpGainCategory::Crunch));
}

void TestAmpGainCategory::categoryForAmpIdList()
{
    QFETCH(QString, list);
    QFETCH(std::optional<AmpGainCategory>, expected);
    QCOMPARE(AmpGainCategory::categoryForAmpIdList(list), expected);
}

// Each category maps to one fixed label and one image name. The labels differ from the raw values,
// for example "High Gain" against "highGain".
void TestAmpGainCategory::displayTexts_data()
{
    QTest::addColumn<AmpGainCategory>("category");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("systemImage");
    QTest::newRow("clean") << AmpGainCategory(AmpGainCategory::Clean) << u"Clean"_s << u"waveform"_s;
    QTest::newRow("crunch") << AmpGainCategory(AmpGainCategory::Crunch) << u"Crunch"_s << u"guitars"_s;
    QTest::newRow("highGain") << AmpGainCategory(AmpGainCategory::HighGain) << u"High Gain"_s
                              << u"bolt.fill"_s;
    QTest::newRow("acoustic") << AmpGainCategory(AmpGainCategory::Acoustic) << u"Acoustic"_s
                              << u"guitars.fill"_s;
    QTest::newRow("bass") << AmpGainCategory(AmpGainCategory::Bass) << u"Bass"_s << u"speaker.wave.3.fill"_s;
}

void TestAmpGainCategory::displayTexts()
{
    QFETCH(AmpGainCategory, category);
    QFETCH(QString, displayName);
    QFETCH(QString, systemImage);
    QCOMPARE(category.displayName(), displayName);
    QCOMPARE(category.systemImage(), systemImage);
}

QTEST_GUILESS_MAIN(TestAmpGainCategory)
#include "tst_ampgaincategory.moc"
