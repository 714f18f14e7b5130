// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole tone sends, reading them back, and a parameter edit, over the
// application's real Bluetooth stack against the BlueZ stand-in.  Each test
// function (and row) runs in a process of its own.
#include "BluezStackFixture.h"
#include "ToneSendHelpers.h"
#include "ZozavMessageDecoder.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;

namespace {

// The timeout for every QTRY_ wait and for sendAndWait, shared with the other BlueZ tests through
// the fixture.
constexpr int waitMs = BluezStackFixture::waitMs;

// Searches the tone's signal path for the effect with this DSP id; the pointer points into tone
// and is only valid while tone lives, and it is null when no effect matches.
const ZozavTonePayload::Effect *effectOf(const ZozavTonePayload &tone, const QString &dspId)
{
    for (const ZozavTonePayload::Effect &effect : tone.sigpath) {
        if (effect.dspId == dspId)
            return &effect;
    }
    return nullptr;
}

} // namespace

class TestBluezSend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // The rows come from addModelRows and give a name column that the test reads with QFETCH.
    void aWholeToneReachesTheAmpAndReadsBack_data() { addModelRows(); }
    void aWholeToneReachesTheAmpAndReadsBack();
    void aParameterEditReachesTheAmp();
    void aLostChunkAcknowledgementIsRecovered();
    void aWholeToneGoesOutInPiecesOfTheLinksMtu_data();
    void aWholeToneGoesOutInPiecesOfTheLinksMtu();
    void aRefusedWriteFailsTheAttemptOfASend_data();
    void aRefusedWriteFailsTheAttemptOfASend();
    void aRefusedWriteOutsideASendIsShown();

private:
    // Sends a tone and reports whether the manager then became ready, settled and showing that
    // tone's name within the fixture's wait.
    bool sendAndWait(const ZozavTonePayload &tone, const ToneReference &reference);

    BluezStackFixture f;
};

void TestBluezSend::initTestCase()
{
    QVERIFY2(f.start(), qPrintable(f.standIn.errorString()));
}

void TestBluezSend::cleanupTestCase()
{
    f.manager.reset();
    QCoreApplication::processEvents();
    const std::optional<int> code = f.standIn.stop();
    QVERIFY2(code == 0, f.standIn.errorOutput().constData());
}

bool TestBluezSend::sendAndWait(const ZozavTonePayload &tone, const ToneReference &reference)
{
    f.manager->sendTone(tone, reference);
    // All three conditions must hold together, so a manager still busy with the send, or one still
    // showing the old tone, keeps the wait going.
    return BluezStackFixture::waitFor([&] {
        return f.isReady() && f.manager->isSettled()
            && f.manager->ampToneModel()->toneName() == tone.meta.name;
    });
}

void TestBluezSend::aWholeToneReachesTheAmpAndReadsBack()
{
    QFETCH(QString, name);
    const QString address = BluezStackFixture::address(name);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    QList<ToneReference> told;
    // Collects every reference reported as sent, so the test can check there was exactly one, and
    // that it was this send's reference.
    f.manager->setOnToneSent([&](const ToneReference &reference) { told.append(reference); });

    const auto stored = f.ampTone(address);
    QVERIFY(stored);
    // Makes a copy of the amp's own tone with a new name and the value 0.375 (see variantTone), so
    // the amp's chain and model stay valid.
    const ZozavTonePayload tone = variantTone(*stored, u"Stand-in Lead"_s, 0.375f);
    const ToneReference reference = cloudReference(tone);
    QVERIFY(sendAndWait(tone, reference));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().id, reference.id);
    QVERIFY(chainHoldsTone(f.manager->ampToneModel()->effectSlots(), tone));
    QCOMPARE(f.manager->lastErrorText(), QString());
    const auto onAmp = f.ampTone(address);
    QVERIFY(onAmp);
    QCOMPARE(onAmp->meta.name, tone.meta.name);
    QVERIFY(sameChain(*onAmp, tone));
    QCOMPARE(f.standIn.issues(address), QStringList());

    // A new start of the application reads the tone back from the amp.
    f.manager.reset();
    QVERIFY(f.makeManager());
    // The remembered amp is reconnected without a scan, and its tone is then read back from the
    // amp into the model.
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->ampToneModel()->toneName(), tone.meta.name);
    QVERIFY(chainHoldsTone(f.manager->ampToneModel()->effectSlots(), tone));
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezSend::aParameterEditReachesTheAmp()
{
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    // Uses the fourth effect slot's DSP id, so the loaded tone must have at least four slots.
    const QString dspId = f.manager->ampToneModel()->effectSlots().at(3).dspId;
    const float value = 0.8125f;
    const int cleanBefore = f.manager->consecutiveCleanOps();

    f.manager->setParameter(dspId, 1, value);
    QCOMPARE(f.manager->ampToneModel()->effectSlots().at(3).params.value(1), value);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto tone = f.ampTone(address);
            const ZozavTonePayload::Effect *effect = tone ? effectOf(*tone, dspId) : nullptr;
            return effect && valuesOf(*effect).value(1) == value;
        }(),
        waitMs);
    // The sender reads the amp back and finds the value there.
    QTRY_VERIFY_WITH_TIMEOUT(f.manager->consecutiveCleanOps() > cleanBefore, waitMs);
    QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Healthy);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezSend::aLostChunkAcknowledgementIsRecovered()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    // The amp's acknowledgement of the first tone chunk never arrives.
    QVERIFY2(
        f.standIn.addFault(address, u"lose"_s, u"to-app"_s, 0x04, 0x01), qPrintable(f.standIn.errorString()));

    const auto stored = f.ampTone(address);
    QVERIFY(stored);
    const ZozavTonePayload tone = variantTone(*stored, u"Through The Gap"_s, 0.625f);
    // Despite the lost acknowledgement, the send completes, the amp holds the whole chain, and no
    // error is shown.
    QVERIFY(sendAndWait(tone, savedReference(tone)));
    const auto onAmp = f.ampTone(address);
    QVERIFY(onAmp);
    QVERIFY(sameChain(*onAmp, tone));
    QCOMPARE(f.manager->lastErrorText(), QString());
}

void TestBluezSend::aWholeToneGoesOutInPiecesOfTheLinksMtu_data()
{
    QTest::addColumn<int>("mtu");
    QTest::newRow("23") << 23;
    QTest::newRow("185") << 185;
}

void TestBluezSend::aWholeToneGoesOutInPiecesOfTheLinksMtu()
{
    QFETCH(int, mtu);
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    // The MTU is set before the manager exists, and the records are cleared after connecting, so
    // only the tone send's writes are counted.
    QVERIFY(f.standIn.setMtu(address, mtu));
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    QVERIFY(f.standIn.clearRecords(address));

    const auto stored = f.ampTone(address);
    QVERIFY(stored);
    const ZozavTonePayload tone = variantTone(*stored, u"Wide Link"_s, 0.25f);
    QVERIFY(sendAndWait(tone, savedReference(tone)));
    const auto onAmp = f.ampTone(address);
    QVERIFY(onAmp);
    QVERIFY(sameChain(*onAmp, tone));

    // Every piece as long as the link carries, and none longer.
    int longest = 0;
    // Takes the longest FFC1 write from field 3 of its record; a refused write anywhere fails the
    // test.
    for (const QString &request : f.standIn.requests(address)) {
        if (!request.startsWith(u"WriteValue FFC1"_s))
            continue;
        QVERIFY2(!request.endsWith(u"refused"_s), qPrintable(request));
        longest = std::max(longest, request.section(u' ', 3, 3).toInt());
    }
    // At MTU 23 the pieces must reach exactly 20 bytes; at 185 they must be longer than 20 and at
    // most 182, the MTU minus 3.
    QVERIFY2(
        mtu == 23 ? longest == 20 : longest > 20 && longest <= mtu - 3, qPrintable(QString::number(longest)));
    QCOMPARE(f.manager->lastErrorText(), QString());
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezSend::aRefusedWriteFailsTheAttemptOfASend_data()
{
    QTest::addColumn<int>("refused"); // consecutive writes bluetoothd refuses
    QTest::newRow("one write") << 1;
    // However many of one attempt's writes are lost, that attempt failed once.
    QTest::newRow("five writes") << 5;
}

void TestBluezSend::aRefusedWriteFailsTheAttemptOfASend()
{
    QFETCH(int, refused);
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    QVERIFY(f.standIn.clearRecords(address));

    // bluetoothd refuses that many writes in a row, starting with the next one after the records
    // were cleared.
    QVERIFY(f.standIn.refuseWrites(address, refused));
    const auto stored = f.ampTone(address);
    QVERIFY(stored);
    const ZozavTonePayload tone = variantTone(*stored, u"Second Try"_s, 0.5f);
    QVERIFY(sendAndWait(tone, savedReference(tone)));
    const auto onAmp = f.ampTone(address);
    QVERIFY(onAmp);
    QVERIFY(sameChain(*onAmp, tone));
    // Exactly as many writes were refused as the row asked for, and the send still ended with the
    // tone on the amp.
    QCOMPARE(f.standIn.requests(address).filter(u"refused"_s).size(), refused);

    // The attempt that lost bytes failed at once, and once.
    QStringList reasons;
    // Gathers the reason of each logged upload retry: the first must be write_refused, and only
    // one retry may give that reason, even when five writes were refused.
    for (const auto &retry : f.log.named(u"transfer"_s, u"upload_retry"_s))
        reasons.append(retry.fields.value(u"reason"_s));
    QVERIFY2(reasons.value(0) == u"write_refused"_s && reasons.count(u"write_refused"_s) == 1,
        qPrintable(reasons.join(u", ")));
    // The retried send succeeded, so no error is shown to the user.
    QCOMPARE(f.manager->lastErrorText(), QString());
}

void TestBluezSend::aRefusedWriteOutsideASendIsShown()
{
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    QCOMPARE(f.manager->lastErrorText(), QString());

    // A parameter edit whose write is refused shows the error text, and logs no upload retry,
    // since no tone send is under way.
    QVERIFY(f.standIn.refuseWrites(address, 1));
    const QString dspId = f.manager->ampToneModel()->effectSlots().at(3).dspId;
    f.manager->setParameter(dspId, 1, 0.6875f);
    QTRY_COMPARE_WITH_TIMEOUT(f.manager->lastErrorText(), u"Writing the characteristic failed"_s, waitMs);
    QVERIFY(f.log.named(u"transfer"_s, u"upload_retry"_s).isEmpty());
}

QTEST_MAIN(TestBluezSend)
#include "tst_bluezsend.moc"
