// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"
#include "UserTone.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Builds the fixed payload most tests here start from: a tempo, two signal-path entries (the first
// enabled with two parameters, the second disabled with five, indexed 0 to 4) and a meta record
// named "Crunchy". Each call returns a new, equal value, so a test can change its copy and still
// compare against a fresh one.
ZozavTonePayload samplePayload()
{
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    payload.sigpath = {
        { true, u"bias.noisegate"_s, { { 0, 0.5f }, { 1, 0.25f } } },
        { false, u"Plexi"_s, { { 0, 0.7f }, { 1, 0.1f }, { 2, 0.0f }, { 3, 1.0f }, { 4, 0.33f } } },
    };
    payload.meta = { u"Crunchy"_s, QString(), QString(), u"0"_s, u"tone-1"_s };
    return payload;
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data only supplies rows, and the
// slot of the same name without the suffix then runs once per row.
class TestUserTone : public QObject
{
    Q_OBJECT

private slots:
    void newRecordStoresAmpCategory_data();
    void newRecordStoresAmpCategory();
    void newRecordDefaults();
    void recordsWithSameContentAreDistinct();
    void payloadRoundTrips();
    void unencodablePayloadIsNotSaved();
    void setPayloadKeepsOldContentOnFailure();
    void unreadablePayloadGivesNothing_data();
    void unreadablePayloadGivesNothing();
    void gainCategoryFallsBackToClean_data();
    void gainCategoryFallsBackToClean();
};

// Rows pair an amp id with the category string a new record should keep: known amps map to their
// own category, while anything else maps to "clean". That includes a non-amp effect, an unknown
// id, a case-changed id ("plexi" against "Plexi") and a null string.
void TestUserTone::newRecordStoresAmpCategory_data()
{
    QTest::addColumn<QString>("ampDspId");
    QTest::addColumn<QString>("ampCategory");
    QTest::newRow("crunch amp") << u"Plexi"_s << u"crunch"_s;
    QTest::newRow("high gain amp") << u"EVH"_s << u"highGain"_s;
    QTest::newRow("bass amp") << u"GK800"_s << u"bass"_s;
    QTest::newRow("not an amp") << u"bias.reverb"_s << u"clean"_s;
    QTest::newRow("outside the catalogue") << u"NoSuchAmp"_s << u"clean"_s;
    QTest::newRow("case matters") << u"plexi"_s << u"clean"_s;
    QTest::newRow("empty") << QString() << u"clean"_s;
}

// The id is stored as given, so the null QString of the "empty" row comes back unchanged beside
// the "clean" category.
void TestUserTone::newRecordStoresAmpCategory()
{
    QFETCH(QString, ampDspId);
    QFETCH(QString, ampCategory);
    ManualClock clock;
    const Result<UserTone> tone = UserTone::create(u"Tone"_s, samplePayload(), ampDspId, clock);
    QVERIFY(tone);
    QCOMPARE(tone->ampCategory, ampCategory);
    QCOMPARE(tone->ampDspId, ampDspId);
}

// ManualClock makes the creation time predictable, so createdAt can be compared exactly with the
// clock's current time. updatedAt need only not be earlier. "Twin" is expected to give the Clean
// gain category.
void TestUserTone::newRecordDefaults()
{
    ManualClock clock;
    const Result<UserTone> tone = UserTone::create(u"My Tone"_s, samplePayload(), u"Twin"_s, clock);
    QVERIFY(tone);
    QVERIFY(!tone->id.isNull());
    QCOMPARE(tone->name, u"My Tone"_s);
    QVERIFY(!tone->isFavorited);
    QCOMPARE(tone->createdAt, clock.currentDateTime());
    QVERIFY(tone->createdAt <= tone->updatedAt);
    QCOMPARE(tone->gainCategory(), AmpGainCategory::Clean);
}

// Identity comes from the generated id, not from the content: two records built from the same
// name, payload, amp and clock time encode to the same bytes, yet operator== must still report
// them unequal.
void TestUserTone::recordsWithSameContentAreDistinct()
{
    ManualClock clock;
    const Result<UserTone> first = UserTone::create(u"Same"_s, samplePayload(), u"Twin"_s, clock);
    const Result<UserTone> second = UserTone::create(u"Same"_s, samplePayload(), u"Twin"_s, clock);
    QVERIFY(first && second);
    QVERIFY(first->id != second->id);
    QCOMPARE(first->payloadJSON, second->payloadJSON);
    QVERIFY(!(*first == *second));
}

// Decoding the stored JSON must give a payload equal to the one encoded, down to float values such
// as 0.33f and 0.0f.
void TestUserTone::payloadRoundTrips()
{
    ManualClock clock;
    const ZozavTonePayload payload = samplePayload();
    const Result<UserTone> tone = UserTone::create(u"Tone"_s, payload, u"Plexi"_s, clock);
    QVERIFY(tone);
    QVERIFY(!tone->payloadJSON.contains('\n')); // compact form
    const auto decoded = tone->payload();
    QVERIFY(decoded);
    QCOMPARE(*decoded, payload);
}

void TestUserTone::unencodablePayloadIsNotSaved()
{
    // Saving such a tone with empty content would lose it while the save
    // looked done; the caller gets the error instead.
    ManualClock clock;
    ZozavTonePayload payload = samplePayload();
    // JSON has no form for NaN or infinity, so a non-finite tempo cannot be encoded and create
    // must fail with a non-empty message.
    payload.bpm = std::numeric_limits<float>::quiet_NaN();
    const Result<UserTone> tone = UserTone::create(u"Broken"_s, payload, u"Plexi"_s, clock);
    QVERIFY(!tone);
    QVERIFY(!tone.error().isEmpty());

    payload = samplePayload();
    // The non-finite value here sits in the third parameter of the second entry, so the check must
    // reach nested parameter values as well as top-level fields.
    payload.sigpath[1].params[2].value = std::numeric_limits<float>::infinity();
    QVERIFY(!UserTone::create(u"Broken"_s, payload, u"Plexi"_s, clock));
}

// setPayload must change nothing when encoding fails: payloadJSON stays byte-for-byte as it was
// and an error comes back. A later valid payload then replaces the content as usual.
void TestUserTone::setPayloadKeepsOldContentOnFailure()
{
    ManualClock clock;
    Result<UserTone> created = UserTone::create(u"Tone"_s, samplePayload(), u"Plexi"_s, clock);
    QVERIFY(created);
    UserTone tone = *created;
    const QByteArray before = tone.payloadJSON;

    ZozavTonePayload broken = samplePayload();
    broken.loudness = std::numeric_limits<float>::quiet_NaN();
    const Result<void> refused = tone.setPayload(broken);
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
    QCOMPARE(tone.payloadJSON, before);

    ZozavTonePayload changed = samplePayload();
    changed.meta.name = u"Changed"_s;
    QVERIFY(tone.setPayload(changed));
    QCOMPARE(tone.payload()->meta.name, u"Changed"_s);
}

// Each row is bytes that cannot be read as a tone: nothing at all, plain text, an object cut off
// mid-way, a top-level array, and an object without "meta".
void TestUserTone::unreadablePayloadGivesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not json") << QByteArray("this is not a tone");
    QTest::newRow("truncated") << QByteArray(R"({"sigpath": [], "meta": {"name": "x")");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("without meta") << QByteArray(R"({"sigpath": []})");
}

void TestUserTone::unreadablePayloadGivesNothing()
{
    QFETCH(QByteArray, json);
    // A default-constructed record is used, so only the assigned payloadJSON can affect the result
    // of payload().
    UserTone tone;
    tone.payloadJSON = json;
    QVERIFY(!tone.payload());
}

// A stored category string is matched exactly and case-sensitively: "highGain" and "acoustic" map
// to their kinds, while "HighGain", an unknown word or a null string map to Clean. The enum values
// are carried as int.
void TestUserTone::gainCategoryFallsBackToClean_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("highGain") << u"highGain"_s << int(AmpGainCategory::HighGain);
    QTest::newRow("acoustic") << u"acoustic"_s << int(AmpGainCategory::Acoustic);
    QTest::newRow("capitalised") << u"HighGain"_s << int(AmpGainCategory::Clean);
    QTest::newRow("other word") << u"metal"_s << int(AmpGainCategory::Clean);
    QTest::newRow("empty") << QString() << int(AmpGainCategory::Clean);
}

void TestUserTone::gainCategoryFallsBackToClean()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    UserTone tone;
    tone.ampCategory = stored;
    QCOMPARE(int(tone.gainCategory()), expected);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUserTone)
#include "tst_usertone.moc"
