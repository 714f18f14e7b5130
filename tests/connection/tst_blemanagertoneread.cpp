// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keeping the live model in step with the amp, against simulated amps on
// virtual time: the tone-read retry timer and its give-up ticks, presets
// chosen on the amp, parked and re-armed refreshes, stale multi-chunk reads,
// the quiet line before a waiting tone send, replies during a send, and the
// first tone's noise-gate rule.
#include "BLEManagerFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyReader.h"
#include "SimulatedFrameWriter.h"
#include "SimulatedPeripheral.h"
#include "ToneSendHelpers.h"
#include "ZozavMessageEncoder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;

namespace {

// Drives the Bluetooth manager's tone reads and tone sends against simulated amps on the fixture's
// virtual clock. Each slot connects to ampId and injects faults or amp-side actions: lost or
// delayed replies, presets chosen on the amp, knob turns, withheld acknowledgements. It advances
// time with run() in steps sized to land just before and just after each timing rule. Progress is
// read from the amp's record of received and sent frames (counted by toneRequests), from the
// fixture's log entries, and from the manager's transfer state and live tone model.
// loseLastChunkOfNextReply builds the half-finished reads that the stale-read tests need.
const QString ampId = u"C0:FF:EE:00:00:11"_s;

// Counts the frames the amp received with cmd 0x02 and sub 0x01, the frames sendToneRequest
// produces; tests compare the count before and after a step.
qsizetype toneRequests(const SimulatedAmp &amp)
{
    return amp.received(0x02, 0x01).size();
}

// Loses the last chunk of the amp's next tone reply, so that the read stops
// half-way.
void loseLastChunkOfNextReply(SimulatedAmp &amp, int chunksPerReply)
{
    // skip lets the first chunksPerReply - 1 reply chunks through and count drops just the next
    // one. For a three-chunk reply, skip 2 loses the third. Only cmd 0x03, sub 0x01 traffic toward
    // the app is touched.
    amp.faults().add({ .kind = SimulatedFault::Kind::lose,
        .direction = SimulatedFault::Direction::toApp,
        .cmd = 0x03,
        .sub = 0x01,
        .skip = chunksPerReply - 1,
        .count = 1 });
}

} // namespace

class TestBLEManagerToneRead : public QObject
{
    Q_OBJECT

private slots:
    void anAmpWithoutAToneIsReconnectedWhenTheRetriesRunOut_data();
    void anAmpWithoutAToneIsReconnectedWhenTheRetriesRunOut();
    void retryTicksDuringAHealthyReadSendNothing();
    void aPresetChosenOnTheAmpIsReadWholeAsANewBaseline_data();
    void aPresetChosenOnTheAmpIsReadWholeAsANewBaseline();
    void aRefreshParkedBehindARequestResumesAtTheEndOfTheRead();
    void anyReplyEndsTheReplyWindow_data();
    void anyReplyEndsTheReplyWindow();
    void aRefreshWaitsForThePresetSwitchAcknowledgement();
    void aStaleReadIsAbandonedAfterFiveSeconds_data();
    void aStaleReadIsAbandonedAfterFiveSeconds();
    void aWaitingSendWaitsForAQuietLineAfterAStaleRead();
    void aSendWaitingBehindAReadThatStopsStillGoesOut();
    void repliesDuringASendFollowTheAmpModel_data();
    void repliesDuringASendFollowTheAmpModel();
    void theFirstToneKeepsTheNoiseGateOff_data() { addModelRows(); }
    void theFirstToneKeepsTheNoiseGateOff();
    void anUnreadableReplyIsLoggedAndChangesNothing();
};

void TestBLEManagerToneRead::anAmpWithoutAToneIsReconnectedWhenTheRetriesRunOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sendsData");
    QTest::addColumn<int>("lastTick");
    for (const QString &name : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        // A silent amp is reset on tick 10; one that sends other data but never a tone is reset on
        // tick 31.
        QTest::addRow("%s, silent", qPrintable(name)) << name << false << 10;
        QTest::addRow("%s, data but no tone", qPrintable(name)) << name << true << 31;
    }
}

void TestBLEManagerToneRead::anAmpWithoutAToneIsReconnectedWhenTheRetriesRunOut()
{
    QFETCH(QString, name);
    QFETCH(bool, sendsData);
    QFETCH(int, lastTick);
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, name);
    SimulatedFault silence;
    silence.kind = SimulatedFault::Kind::lose;
    silence.direction = SimulatedFault::Direction::toApp;
    // With cmd and sub set, only tone replies are lost, so other data still reaches the manager
    // and hasReceivedAnyData turns true.
    if (sendsData) {
        silence.cmd = 0x03;
        silence.sub = 0x01;
    }
    silence.count = -1;
    peripheral->amp()->faults().add(silence);
    f.manager->startScanning();
    f.run();
    f.manager->connect(*f.device(ampId));
    f.run(0.1);
    QVERIFY(f.manager->state().connection.isConnected());
    const QString connectCall = u"connect %1"_s.arg(ampId);

    // 0.1 + lastTick - 0.2 puts the clock 0.1 s before the last tick.
    f.run(lastTick - 0.2);
    QCOMPARE(f.manager->hasReceivedAnyData(), sendsData);
    QCOMPARE(f.central->calls().count(connectCall), 1);
    // Asked again whenever the last request's window had passed.
    QVERIFY(toneRequests(*peripheral->amp()) >= lastTick / 2);

    // 0.4 s more crosses the last tick.
    f.run(0.4);
    QCOMPARE(f.central->calls().count(u"cancel %1"_s.arg(ampId)), 1);
    QCOMPARE(f.central->calls().count(connectCall), 2);
    // The link was reset and set up anew, and the amp is asked again.
    QCOMPARE(f.log.named(u"connection"_s, u"ready"_s).size(), 2);
    // The reset link starts with an empty chain, which the new readiness read then refills.
    QVERIFY(f.manager->ampToneModel()->effectSlots().isEmpty());
    const qsizetype requests = toneRequests(*peripheral->amp());
    f.run(4.0);
    QVERIFY(toneRequests(*peripheral->amp()) > requests);
}

void TestBLEManagerToneRead::retryTicksDuringAHealthyReadSendNothing()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    // The three-chunk reply spans 3 s, so retry ticks fall while the read is still under way.
    amp->behaviour().replyChunkInterval = 1.5; // the reply's three chunks take 3 s
    f.manager->startScanning();
    f.run();
    f.manager->connect(*f.device(ampId));
    f.run(2.6);
    QVERIFY(f.readUnderWay());
    // At 2.6 s the read is still under way, and only the readiness request has gone out.
    QCOMPARE(toneRequests(*amp), 1);

    f.run(1.0);
    QVERIFY(f.manager->ampToneModel()->isToneLoaded());
    f.run(3.0);
    // Three more seconds still show one request: ticks during and after a healthy read send
    // nothing.
    QCOMPARE(toneRequests(*amp), 1);
}

void TestBLEManagerToneRead::aPresetChosenOnTheAmpIsReadWholeAsANewBaseline_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("justRead");
    for (const QString &name : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        QTest::addRow("%s, long after a read", qPrintable(name)) << name << false;
        // justRead adds a read answered shortly before the preset is chosen.
        QTest::addRow("%s, within 2 s of an answered read", qPrintable(name)) << name << true;
    }
}

void TestBLEManagerToneRead::aPresetChosenOnTheAmpIsReadWholeAsANewBaseline()
{
    QFETCH(QString, name);
    QFETCH(bool, justRead);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload sent = variantTone(amp->currentTone(), u"Sent Lead"_s, 0.25f);
    f.manager->sendTone(sent, cloudReference(sent));
    f.run(4.0);
    QVERIFY(f.manager->state().transfer.isIdle());
    AmpToneModel *model = f.manager->ampToneModel();
    // An edit held here only: a merge would keep it.
    model->setParameter(model->effectSlots().at(3).dspId, 0, 0.0625f);
    if (justRead) {
        f.manager->sendToneRequest();
        f.run(0.2);
        // The extra read is answered and the model still shows the sent tone.
        QCOMPARE(model->toneName(), u"Sent Lead"_s);
    } else {
        f.run(3.0);
    }

    // The same effects in the same places, with the preset's own values.
    const ZozavTonePayload preset = variantTone(amp->currentTone(), u"Stored 7"_s, 0.875f);
    const qsizetype requests = toneRequests(*amp);
    amp->choosePreset(preset);
    f.run(0.01);
    // Choosing a preset on the amp clears the current tone reference at once.
    QVERIFY(!f.manager->currentTone());
    f.run(0.23);
    QCOMPARE(toneRequests(*amp), requests);
    f.run(0.03);
    // No request by 0.24 s, one by 0.27 s, in both rows: an answered read just before does not
    // hold back this one.
    QCOMPARE(toneRequests(*amp), requests + 1);
    f.run(0.5);

    QVERIFY(chainHoldsTone(model->effectSlots(), preset));
    QCOMPARE(model->toneName(), u"Stored 7"_s);
    // Baseline and live slots match and nothing is unsaved: the preset became the new baseline and
    // the local edit is gone.
    QCOMPARE(model->baselineSlots(), model->effectSlots());
    QCOMPARE(model->baselineToneName(), u"Stored 7"_s);
    QVERIFY(!model->hasUnsavedChanges());
    const AmpDisplayState shown = f.manager->ampDisplayState();
    QCOMPARE(shown.name, u"Stored 7"_s);
    QCOMPARE(shown.image, model->ampImage());
    // The display shows the preset's name and the model's image and amp info, but no creator name.
    QVERIFY(!shown.creatorName);
    QCOMPARE(shown.ampInfo, model->ampInfo());
    QVERIFY(shown.ampInfo);
}

void TestBLEManagerToneRead::aRefreshParkedBehindARequestResumesAtTheEndOfTheRead()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    SimulatedFault late;
    late.kind = SimulatedFault::Kind::delay;
    late.direction = SimulatedFault::Direction::toApp;
    late.cmd = 0x03;
    late.sub = 0x01;
    // Delays as many tone-reply chunks as the last reply had, so the whole next reply arrives 1.5
    // s late.
    late.count = int(amp->sent(0x03, 0x01).size());
    late.delay = 1.5;
    amp->faults().add(late);
    f.manager->sendToneRequest();
    f.run(1.0);
    const qsizetype requests = toneRequests(*amp);

    // One second after the request, no read under way: nothing is sent.
    f.manager->scheduleToneRefresh(0.0);
    f.run(0.4);
    QCOMPARE(toneRequests(*amp), requests);

    // The end of the late reply's read sends the parked one.
    f.run(0.2);
    QCOMPARE(toneRequests(*amp), requests + 1);
    f.run(3.0);
    // Exactly one parked read goes out; nothing further follows in the next 3 s.
    QCOMPARE(toneRequests(*amp), requests + 1);
    QVERIFY(!f.readUnderWay());
}

void TestBLEManagerToneRead::anyReplyEndsTheReplyWindow_data()
{
    QTest::addColumn<bool>("matching");
    QTest::newRow("the reply to the request") << true;
    QTest::newRow("a reply with another number") << false;
}

void TestBLEManagerToneRead::anyReplyEndsTheReplyWindow()
{
    QFETCH(bool, matching);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav GO"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    // The request goes out; the amp never hears it.
    amp->faults().add({ .kind = SimulatedFault::Kind::lose,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x02,
        .sub = 0x01 });
    // The request at readiness was the only single command so far.
    const quint8 pending = ZozavMessageEncoder::nextSequence(amp->received(0x02, 0x01).constLast().sequence);
    f.manager->sendToneRequest();
    f.run(0.3);

    // The next sequence after pending, with the same wrap as the manager's counter: 0x3E is
    // followed by 0x01.
    const quint8 other = pending == 0x3E ? 0x01 : quint8(pending + 1);
    // The amp answers the lost request with pending in one row and with other in the other.
    amp->sendToneReply(matching ? pending : other);
    f.run(0.1);

    // A read asked for within the request's 2 s goes out at once.
    const qsizetype requests = toneRequests(*amp);
    f.manager->scheduleToneRefresh(0.25);
    f.run(0.3);
    // Still within the request's 2 s, the new read goes out within 0.3 s in both rows, so any
    // reply closes the window.
    QCOMPARE(toneRequests(*amp), requests + 1);
}

void TestBLEManagerToneRead::aRefreshWaitsForThePresetSwitchAcknowledgement()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    // The switch acknowledgement is withheld, so the send stops in awaiting-ack.
    amp->behaviour().acksPresetSwitch = false;
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Unacknowledged"_s, 0.5f);
    f.manager->sendTone(tone, std::nullopt);
    f.run(0.1);
    QVERIFY(f.manager->state().transfer.isAwaitingPresetAck());
    const qsizetype requests = toneRequests(*amp);

    f.manager->scheduleToneRefresh(0.0);
    f.run(1.05);
    // A read asked for with no delay is held for 1.05 s while the send waits for the
    // acknowledgement.
    QCOMPARE(toneRequests(*amp), requests);

    // The acknowledgement ends the send; the re-armed read then goes out.
    amp->sendMessage(0x04, 0x38, {});
    f.run(0.02);
    QVERIFY(!f.manager->state().transfer.isTransferInFlight());
    f.run(0.1);
    // Once the acknowledgement ends the send, the held read goes out within about 0.12 s, and only
    // once.
    QCOMPARE(toneRequests(*amp), requests + 1);
    f.run(1.0);
    QCOMPARE(toneRequests(*amp), requests + 1);
    QCOMPARE(f.manager->ampToneModel()->toneName(), u"Unacknowledged"_s);
}

void TestBLEManagerToneRead::aStaleReadIsAbandonedAfterFiveSeconds_data()
{
    QTest::addColumn<double>("quiet");
    QTest::addColumn<bool>("stale");
    // The read has been quiet for 4.9 or 5.1 s; only beyond 5 s is it dropped.
    QTest::newRow("4.9 s") << 4.9 << false;
    QTest::newRow("5.1 s") << 5.1 << true;
}

void TestBLEManagerToneRead::aStaleReadIsAbandonedAfterFiveSeconds()
{
    QFETCH(double, quiet);
    QFETCH(bool, stale);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 2"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    // The next reply loses its final chunk, so its read never completes on its own.
    loseLastChunkOfNextReply(*amp, int(amp->sent(0x03, 0x01).size()));
    f.manager->sendToneRequest();
    f.run(0.01);
    QVERIFY(f.readUnderWay());
    // 0.01 + (quiet - 0.01) makes the read quiet for exactly quiet seconds.
    f.run(quiet - 0.01);
    const qsizetype requests = toneRequests(*amp);

    // The staleness is judged when the refresh is asked for, so the reset must carry this
    // timestamp.
    const QDateTime askedAt = f.clock.currentDateTime();
    f.manager->scheduleToneRefresh(0.0);
    f.run(0.01);
    // A stale read is dropped and the refresh goes out at once; a fresh one keeps the refresh
    // waiting.
    QCOMPARE(toneRequests(*amp), requests + (stale ? 1 : 0));
    QCOMPARE(f.readUnderWay(), !stale);
    const auto resets = f.log.named(u"decoder"_s, u"reassembly_reset"_s);
    if (stale) {
        QCOMPARE(resets.size(), 1);
        QCOMPARE(resets.constFirst().fields.value(u"reason"_s), u"stale"_s);
        QCOMPARE(resets.constFirst().timestamp, askedAt);
        // The new request's reply loads.
        f.run(0.5);
        QVERIFY(!f.readUnderWay());
        // Two parsed presets: the readiness read and the new request's reply.
        QCOMPARE(f.log.named(u"decoder"_s, u"preset_parsed"_s).size(), 2);
    } else {
        QVERIFY(resets.isEmpty());
    }
}

void TestBLEManagerToneRead::aWaitingSendWaitsForAQuietLineAfterAStaleRead()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    QStringList told;
    f.manager->setOnToneSent([&](const ToneReference &reference) { told.append(reference.name); });
    f.run(3.0);
    const int chunksPerReply = int(amp->sent(0x03, 0x01).size());
    QList<double> startedAt;
    // Replaces the first handler before any send, so every later send is both named and timed.
    f.manager->setOnToneSent([&](const ToneReference &reference) {
        told.append(reference.name);
        startedAt.append(f.clock.elapsed());
    });
    loseLastChunkOfNextReply(*amp, chunksPerReply);
    f.manager->sendToneRequest();
    // Quiet for longer than the stale timeout, not yet looked at.
    f.run(5.1);
    QVERIFY(f.readUnderWay());

    // The stale read is dropped and the tone goes at once.
    const ZozavTonePayload first = variantTone(amp->currentTone(), u"First"_s, 0.25f);
    const ZozavTonePayload second = variantTone(amp->currentTone(), u"Second"_s, 0.5f);
    const QDateTime resetAt = f.clock.currentDateTime();
    f.manager->sendTone(first, savedReference(first));
    // sendTone drops the stale read itself, before returning, and the reset is stamped at resetAt.
    QVERIFY(!f.readUnderWay());
    QCOMPARE(f.log.named(u"decoder"_s, u"reassembly_reset"_s).constLast().timestamp, resetAt);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    // The next waits for the upload, then for 0.4 s of quiet on the line,
    // asking again every 0.1 s; a notification starts the quiet over.
    f.manager->sendTone(second, savedReference(second));
    f.run(0.05);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(told, QStringList { u"First"_s });
    f.run(0.25);
    // A knob turn on the amp sends a notification 0.30 s after the first send, which starts the
    // quiet period over.
    amp->turnKnob(first.sigpath.at(3).dspId, 0, 0.25f);
    f.run(0.3);
    QCOMPARE(told, QStringList { u"First"_s });
    f.run(0.25);
    // Quiet is needed from 0.30 to 0.70 s, and the manager checks every 0.1 s, so Second starts
    // 0.70 to 0.80 s after First. That gives the 0.69 to 0.81 bounds; at 0.60 s it has not gone,
    // by 0.85 s it has.
    QCOMPARE(told, (QStringList { u"First"_s, u"Second"_s }));
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_started"_s).size(), 2);
    const double waited = startedAt.at(1) - startedAt.at(0);
    QVERIFY2(waited >= 0.69 && waited <= 0.81, qPrintable(QString::number(waited)));
    f.run(2.0);
    QCOMPARE(amp->currentTone().meta.name, u"Second"_s);

    // A send made while an older one waits for the quiet line replaces it.
    const ZozavTonePayload third = variantTone(amp->currentTone(), u"Third"_s, 0.75f);
    const ZozavTonePayload waiting = variantTone(amp->currentTone(), u"Waiting"_s, 0.375f);
    const ZozavTonePayload fourth = variantTone(amp->currentTone(), u"Fourth"_s, 0.125f);
    loseLastChunkOfNextReply(*amp, chunksPerReply);
    f.manager->sendToneRequest();
    f.run(5.1);
    f.manager->sendTone(third, savedReference(third));
    // Third goes at once because the stale read is dropped; Waiting stays queued behind Third's
    // upload and the quiet line.
    f.manager->sendTone(waiting, savedReference(waiting));
    f.run(0.1);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(told.constLast(), u"Third"_s);
    QTest::ignoreMessage(QtInfoMsg, "A waiting tone send was replaced by a newer one");
    // Fourth replaces Waiting, which never reaches the handler or the amp.
    f.manager->sendTone(fourth, savedReference(fourth));
    QCOMPARE(told.constLast(), u"Fourth"_s);
    f.run(3.0);
    QCOMPARE(amp->currentTone().meta.name, u"Fourth"_s);
    QCOMPARE(told, (QStringList { u"First"_s, u"Second"_s, u"Third"_s, u"Fourth"_s }));
}

void TestBLEManagerToneRead::aSendWaitingBehindAReadThatStopsStillGoesOut()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav GO"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    loseLastChunkOfNextReply(*amp, int(amp->sent(0x03, 0x01).size()));
    f.manager->sendToneRequest();
    // Half a second into a read that lacks its last chunk.
    f.run(0.5);
    QVERIFY(f.readUnderWay());
    const qsizetype requests = toneRequests(*amp);

    // A read asked for meanwhile waits behind the read that never ends, and
    // so does the tone.
    f.manager->scheduleToneRefresh(0.25);
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Patient"_s, 0.5f);
    f.manager->sendTone(tone, cloudReference(tone));
    // The tone waits too, but the current tone reference is cleared as soon as it is asked for.
    QVERIFY(!f.manager->currentTone());
    f.run(1.0);
    // Five seconds after the last chunk the read is not stale yet.
    f.run(3.5);
    // While the read is not yet stale, neither the tone upload nor the parked read goes out.
    QVERIFY(f.log.named(u"transfer"_s, u"upload_started"_s).isEmpty());
    QCOMPARE(toneRequests(*amp), requests);
    // Once the read counts as stale the waiting tone drops it and goes,
    // without anything else having to look at the read.
    f.run(0.5);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_started"_s).size(), 1);
    QVERIFY(!f.readUnderWay());
    QCOMPARE(f.log.named(u"decoder"_s, u"reassembly_reset"_s).size(), 1);
    // The current tone reference now holds the cloud reference's name.
    QCOMPARE(f.manager->currentTone()->name, cloudReference(tone).name);
    f.run(3.0);
    QCOMPARE(amp->currentTone().meta.name, u"Patient"_s);
    QCOMPARE(f.manager->ampToneModel()->toneName(), u"Patient"_s);
}

void TestBLEManagerToneRead::repliesDuringASendFollowTheAmpModel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    // Only the Zozav GO row loads a tone reply that arrives during a send.
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << false;
    QTest::newRow("Zozav GO") << u"Zozav GO"_s << true;
    QTest::newRow("Zozav 40") << u"Zozav 40"_s << false;
}

void TestBLEManagerToneRead::repliesDuringASendFollowTheAmpModel()
{
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    amp->behaviour().acksPresetSwitch = false;
    // Withholding both the acknowledgement and the live sync replies keeps the send in flight.
    amp->behaviour().answersLiveSync = false;
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Underway"_s, 0.5f);
    f.manager->sendTone(tone, std::nullopt);
    f.run(0.3);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    const QString before = f.manager->ampToneModel()->toneName();
    const qsizetype parsed = f.log.named(u"decoder"_s, u"preset_parsed"_s).size();

    // The amp pushes a tone reply in the middle of the send.
    amp->sendToneReply(0x30);
    f.run(0.05);
    if (loaded) {
        QCOMPARE(f.manager->ampToneModel()->toneName(), u"Underway"_s);
        QVERIFY(f.manager->state().transfer.isIdle());
        // That tone may have left the amp before its switch: the upload is
        // over once a read asked for now shows the tone.
        QVERIFY(f.log.named(u"transfer"_s, u"upload_confirmed"_s).isEmpty());
        // Zozav GO loads the reply and ends the transfer, but does not yet confirm the upload.
        QCOMPARE(f.log.named(u"decoder"_s, u"preset_parsed"_s).size(), parsed + 1);
        const qsizetype requests = toneRequests(*amp);
        f.run(10.0);
        QCOMPARE(toneRequests(*amp), requests + 1);
        QVERIFY(f.manager->isSettled());
        // Within 10 s exactly one more read confirms the upload, with no retry logged.
        QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
        QVERIFY(f.log.named(u"transfer"_s, u"upload_retry"_s).isEmpty());
    } else {
        QCOMPARE(f.manager->ampToneModel()->toneName(), before);
        QVERIFY(f.manager->state().transfer.isTransferInFlight());
        // The other models ignore the reply: the tone name is unchanged, the send stays in flight
        // and nothing is parsed.
        QCOMPARE(f.log.named(u"decoder"_s, u"preset_parsed"_s).size(), parsed);
    }
}

void TestBLEManagerToneRead::theFirstToneKeepsTheNoiseGateOff()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    ZozavTonePayload tone = amp->currentTone();
    // Slot 0 of the amp's tone starts at 0.6 and 0.0, while the disableNoiseGate setting is on
    // before connecting.
    tone.sigpath[0].params = { { 0, 0.6f }, { 1, 0.0f } };
    amp->setCurrentTone(tone);
    QSettings().setValue(u"disableNoiseGate"_s, true);
    QVERIFY(f.connectTo(ampId));
    f.run(0.5);

    const QList<SimulatedFrame> writes = amp->received(0x01, 0x04);
    // Exactly one parameter write follows the first read; its body names bias.noisegate, index 0,
    // value 0.
    QCOMPARE(writes.size(), 1);
    SimulatedBodyReader reader(writes.constFirst().body);
    QCOMPARE(reader.shortString(), std::optional<QString>(u"bias.noisegate"_s));
    QCOMPARE(reader.byte(), std::optional<quint8>(0));
    QCOMPARE(reader.float32(), std::optional<float>(0.0f));
    // The live model and the amp both end with zeros in slot 0.
    QCOMPARE(f.manager->ampToneModel()->effectSlots().at(0).params, (QList<float> { 0.0f, 0.0f }));
    QCOMPARE(valuesOf(amp->currentTone().sigpath.at(0)), (QList<float> { 0.0f, 0.0f }));
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));

    // Later reads are no baseline and leave the values alone.
    f.manager->sendToneRequest();
    f.run(2.0);
    // A later read is no baseline, so no second write is made.
    QCOMPARE(amp->received(0x01, 0x04).size(), 1);
}

void TestBLEManagerToneRead::anUnreadableReplyIsLoggedAndChangesNothing()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const QList<AmpToneModel::EffectSlot> chain = f.manager->ampToneModel()->effectSlots();
    const QString name = f.manager->ampToneModel()->toneName();

    // A body of 2 + 40 = 42 bytes that cannot be parsed as a tone, sent as chunks by
    // multiChunkMessage.
    const QByteArray junk = QByteArray::fromHex("007f") + QByteArray(40, '\x55');
    for (const QByteArray &block : SimulatedFrameWriter::multiChunkMessage(0x21, 0x03, 0x01, junk, 128))
        peripheral->sendNotification(block);
    f.run(0.1);

    const auto parsed = f.log.named(u"decoder"_s, u"preset_parsed"_s);
    // The parse is logged as dropped with no effects, and the chain, name and transfer state stay
    // as they were.
    QCOMPARE(parsed.constLast().fields.value(u"status"_s), u"dropped"_s);
    QCOMPARE(parsed.constLast().fields.value(u"effects"_s), u"0"_s);
    QCOMPARE(f.manager->ampToneModel()->effectSlots(), chain);
    QCOMPARE(f.manager->ampToneModel()->toneName(), name);
    QVERIFY(f.manager->state().transfer.isIdle());
}

QTEST_GUILESS_MAIN(TestBLEManagerToneRead)
#include "tst_blemanagertoneread.moc"
