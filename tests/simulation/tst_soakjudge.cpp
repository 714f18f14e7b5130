// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The soak's own judge: the tone sent as the simulated amp stores it, and a
// difference in any one field, number bits included, between that tone, the
// amp and the board.
#include "SimulatedAmp.h"
#include "SoakJudge.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Slot = AmpToneModel::EffectSlot;

// ZozavGO's default tone with both levels present (loudness 0.5, extra gain 0.25), so that
// stored() keeps both as they are and the difference rows start from a tone in which every level
// field can be changed.
ZozavTonePayload base()
{
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::ZozavGO);
    tone.loudness = 0.5f;
    tone.extraGain = 0.25f;
    return tone;
}

// The board showing `tone` as a read of the amp would.
QList<Slot> boardOf(const ZozavTonePayload &tone)
{
    // One slot per effect, in sigpath order, with the parameter values in their listed order; the
    // wire id is left empty.
    QList<Slot> chain;
    for (const auto &effect : tone.sigpath) {
        QList<float> values;
        for (const auto &param : effect.params)
            values.append(param.value);
        chain.append(Slot { effect.dspId, std::nullopt, effect.active, values });
    }
    return chain;
}

} // namespace

class TestSoakJudge : public QObject
{
    Q_OBJECT

private slots:
    void theToneIsStoredAsTheAmpReadsIt();
    void everyFieldCounts_data();
    void everyFieldCounts();
    void theBoardIsComparedByBits();
};

// The name is 2 + 127 × 2 = 256 UTF-8 bytes; the stored name keeps 2 + 126 × 2 = 254, so the last
// é goes whole rather than being cut in half.
void TestSoakJudge::theToneIsStoredAsTheAmpReadsIt()
{
    ZozavTonePayload sent;
    sent.meta.name = u"ab"_s + QString(127, u'é'); // 256 bytes: the last character goes
    sent.extraGain = 0.75f;
    sent.sigpath = { { true, u"DelayMW"_s, { { 1, 0.5f } } } };

    // The sent tone sets no tempo, yet the stored one has 120.
    const ZozavTonePayload stored = SoakJudge::stored(sent);
    QCOMPARE(stored.meta.name, u"ab"_s + QString(126, u'é'));
    QCOMPARE(stored.bpm, std::optional<float>(120.0f));
    // The levels are read in order: an extra gain alone is the loudness.
    QCOMPARE(stored.loudness, std::optional<float>(0.75f));
    QCOMPARE(stored.extraGain, std::optional<float>());
    // The one sent effect grows into a chain of seven: the delay comes first under the name
    // DelayMono, with the catalogue's five values, unsent value 0 read as 0 and value 1 keeping
    // 0.5, and the chain ends in an inactive noise gate with two values.
    QCOMPARE(stored.sigpath.size(), 7);
    const ZozavTonePayload::Effect &delay = stored.sigpath.first();
    QCOMPARE(delay.dspId, u"DelayMono"_s);
    QCOMPARE(delay.params.size(), 5); // the catalogue's count
    QCOMPARE(delay.params.at(0).value, 0.0f);
    QCOMPARE(delay.params.at(1).value, 0.5f);
    const ZozavTonePayload::Effect &filler = stored.sigpath.last();
    QCOMPARE(filler.dspId, u"bias.noisegate"_s);
    QVERIFY(!filler.active);
    QCOMPARE(filler.params.size(), 2);

    // Both levels stay as they are.
    const ZozavTonePayload both = SoakJudge::stored(base());
    QCOMPARE(both.loudness, std::optional<float>(0.5f));
    QCOMPARE(both.extraGain, std::optional<float>(0.25f));
}

void TestSoakJudge::everyFieldCounts_data()
{
    QTest::addColumn<ZozavTonePayload>("expected");
    QTest::addColumn<ZozavTonePayload>("held");
    // Each row changes one field of the stored base tone; the expected text names the field and
    // the held value, with strings quoted.
    QTest::addColumn<QString>("difference"); // its start; empty: none

    const ZozavTonePayload tone = SoakJudge::stored(base());
    QTest::newRow("the same tone") << tone << tone << QString();
    ZozavTonePayload bpm = tone;
    bpm.bpm = 121.0f;
    QTest::newRow("tempo") << tone << bpm << u"bpm 121"_s;
    ZozavTonePayload noLoudness = tone;
    noLoudness.loudness.reset();
    QTest::newRow("no loudness") << tone << noLoudness << u"loudness none"_s;
    ZozavTonePayload gain = tone;
    gain.extraGain = 0.5f;
    QTest::newRow("extra gain") << tone << gain << u"extra gain 0.5"_s;
    ZozavTonePayload description = tone;
    description.meta.description = u"Another"_s;
    QTest::newRow("description") << tone << description << u"description \"Another\""_s;
    ZozavTonePayload id = tone;
    id.meta.id = u"another-id"_s;
    QTest::newRow("id") << tone << id << u"id \"another-id\""_s;
    ZozavTonePayload icon = tone;
    icon.meta.icon = u"icon.png"_s;
    QTest::newRow("icon") << tone << icon << u"icon \"icon.png\""_s;
    // 0.0f and -0.0f compare equal as floats, so only a comparison by bits tells them apart; the
    // text gives the held value and its bits first, then the expected ones.
    ZozavTonePayload zero = tone;
    zero.sigpath[3].params[1].value = 0.0f;
    ZozavTonePayload negativeZero = zero;
    negativeZero.sigpath[3].params[1].value = -0.0f;
    QTest::newRow("a value's bits") << zero << negativeZero
                                    << u"effect 3 (Plexi) value 1: 0 (80000000), not 0 (00000000)"_s;
    // Dropping the last value of effect 5 is reported as a count, 4 values against 5.
    ZozavTonePayload fewer = tone;
    fewer.sigpath[5].params.removeLast();
    QTest::newRow("a value fewer") << tone << fewer << u"effect 5 (DelayEchoFilt): 4 values, not 5"_s;
}

// An empty expected difference means toneDifference must find none; otherwise what it finds must
// begin with the row's text, and a failure prints what was found, or "none".
void TestSoakJudge::everyFieldCounts()
{
    QFETCH(ZozavTonePayload, expected);
    QFETCH(ZozavTonePayload, held);
    QFETCH(QString, difference);
    const std::optional<QString> found = SoakJudge::toneDifference(expected, held);
    if (difference.isEmpty())
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    else
        QVERIFY2(found && found->startsWith(difference), qPrintable(found.value_or(u"none"_s)));
}

void TestSoakJudge::theBoardIsComparedByBits()
{
    // è is two UTF-8 bytes, so the amp's read of "Crème" gives "Cr  me" with two spaces; that and
    // the full name both pass, while "Creme" differs.
    ZozavTonePayload held = base();
    held.meta.name = u"Crème"_s;
    const QList<Slot> board = boardOf(held);
    // A read shows each byte outside printable ASCII as a space.
    QCOMPARE(SoakJudge::boardDifference(u"Cr  me"_s, board, held), std::nullopt);
    QCOMPARE(SoakJudge::boardDifference(u"Crème"_s, board, held), std::nullopt);
    QVERIFY(SoakJudge::boardDifference(u"Creme"_s, board, held));

    QList<Slot> moved = board;
    // std::nextafter moves the value by the smallest step toward 1.0, and even that is reported.
    moved[6].params[2] = std::nextafter(moved[6].params[2], 1.0f);
    const std::optional<QString> found = SoakJudge::boardDifference(held.meta.name, moved, held);
    QVERIFY2(found && found->startsWith(u"effect 6 (bias.reverb) on the board value 2"_s),
        qPrintable(found.value_or(u"none"_s)));
    QList<Slot> off = board;
    // A flipped on/off state counts, and so does a board one slot short, since first(6) drops the
    // seventh slot.
    off[2].active = !off[2].active;
    QVERIFY(SoakJudge::boardDifference(held.meta.name, off, held));
    QVERIFY(SoakJudge::boardDifference(held.meta.name, board.first(6), held));
}

QTEST_GUILESS_MAIN(TestSoakJudge)
#include "tst_soakjudge.moc"
