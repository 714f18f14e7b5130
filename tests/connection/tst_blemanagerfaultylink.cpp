// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Tone sends and reads that tell the truth on a faulty link, against
// simulated amps on virtual time: a send is over only when the amp is seen to
// hold the tone (in every field its reply carries, not only the name and
// chain, and on a model whose reply leaves fields out only once every block
// was acknowledged), a send is named failed only after the amp was read, the
// board follows the amp after a failed send until the amp's reports agree
// (and a send the amp took late is done after all), a change the amp reports
// just after a send (a preset chosen on the amp among them) is read again, a
// late reply to a read older than the send's read back changes nothing, a
// read that goes quiet is asked again, and a preset switch acknowledged late
// makes the amp's tone be read again, whole.
#include "BLEManagerFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "SoakJudge.h"
#include "ToneSendHelpers.h"
#include "Zozav2ToneUploader.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(SimulatedFault)

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;

namespace {

const QString ampId = u"C0:FF:EE:00:00:2A"_s;

qsizetype toneRequests(const SimulatedAmp &amp)
{
    return amp.received(0x02, 0x01).size();
}

SimulatedFault lost(SimulatedFault::Direction direction, quint8 cmd, quint8 sub, int skip, int count)
{
    SimulatedFault fault;
    fault.kind = SimulatedFault::Kind::lose;
    fault.direction = direction;
    fault.cmd = cmd;
    fault.sub = sub;
    fault.skip = skip;
    fault.count = count;
    return fault;
}

// The amp's tone with another name and another effect in the modulation
// position: what a read shows even where it is merged with the board.
ZozavTonePayload withOtherModulation(const ZozavTonePayload &base, const QString &name)
{
    ZozavTonePayload tone = base;
    tone.meta.name = name;
    ZozavTonePayload::Effect &modulation = tone.sigpath[4];
    modulation.dspId = modulation.dspId == u"Phaser"_s ? u"Flanger"_s : u"Phaser"_s;
    modulation.params.clear();
    for (qsizetype i = 0; i < EffectInfo::lookup(modulation.dspId)->params.size(); ++i)
        modulation.params.append({ i, 0.25f });
    return tone;
}

} // namespace

class TestBLEManagerFaultyLink : public QObject
{
    Q_OBJECT

private slots:
    void aToneBlockLostOnTheWayIsSentAgain_data();
    void aToneBlockLostOnTheWayIsSentAgain();
    void aLostBlockOfAToneLikeTheAmpsIsSentAgain_data();
    void aLostBlockOfAToneLikeTheAmpsIsSentAgain();
    void aSendIsNamedFailedOnlyOnceTheAmpIsReadWithoutIt_data();
    void aSendIsNamedFailedOnlyOnceTheAmpIsReadWithoutIt();
    void theBoardFollowsTheAmpAfterAFailedSend();
    void aSendTheAmpTakesAfterItsFailureIsSentAfterAll();
    void aZozav2SwitchGoesOnceWhereTheReadShowsIt_data();
    void aZozav2SwitchGoesOnceWhereTheReadShowsIt();
    void aZozav2BlockLostBehindACopiedAcknowledgementIsSentAgain_data();
    void aZozav2BlockLostBehindACopiedAcknowledgementIsSentAgain();
    void aChangeReportedJustAfterASendIsReadAgain_data();
    void aChangeReportedJustAfterASendIsReadAgain();
    void aPresetChosenOnTheAmpAndReportedLateIsReadAgain_data();
    void aPresetChosenOnTheAmpAndReportedLateIsReadAgain();
    void aCopyOfAnOldReplyComingLateChangesNothing();
    void aLateReplyToAnOlderReadChangesNothing_data();
    void aLateReplyToAnOlderReadChangesNothing();
    void aReadThatGoesQuietIsAskedAgain_data();
    void aReadThatGoesQuietIsAskedAgain();
    void aSwitchAcknowledgedLateIsReadAgainWhole_data();
    void aSwitchAcknowledgedLateIsReadAgainWhole();
};

void TestBLEManagerFaultyLink::aToneBlockLostOnTheWayIsSentAgain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("everyAttempt");
    for (const QString &model : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        QTest::addRow("%s, the first attempt", qPrintable(model)) << model << false;
        QTest::addRow("%s, every attempt", qPrintable(model)) << model << true;
    }
}

void TestBLEManagerFaultyLink::aToneBlockLostOnTheWayIsSentAgain()
{
    QFETCH(QString, name);
    QFETCH(bool, everyAttempt);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload before = amp->currentTone();
    // The second block of the upload never reaches the amp (of every
    // attempt: every block but the first): the preset switch is taken and
    // acknowledged all the same, and the amp keeps its tone.
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x01, 1, everyAttempt ? -1 : 1));

    const ZozavTonePayload tone = variantTone(before, u"Whole Or Not"_s, 0.375f);
    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(40.0);

    QVERIFY(f.manager->state().transfer.isIdle());
    QVERIFY(f.manager->isSettled());
    const AmpToneModel *model = f.manager->ampToneModel();
    if (everyAttempt) {
        QCOMPARE(f.manager->lastErrorText(), Zozav2ToneUploader::sendFailedText());
        const auto failed = f.log.named(u"transfer"_s, u"upload_failed"_s);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst().fields.value(u"reason"_s), u"mismatch"_s);
        // The board shows what the amp holds, and names no tone.
        QVERIFY(sameChain(amp->currentTone(), before));
        QVERIFY(chainHoldsTone(model->effectSlots(), before));
        QCOMPARE(model->toneName(), before.meta.name);
        QVERIFY(!f.manager->currentTone());
        QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Desynced);
        QCOMPARE(f.manager->consecutiveCleanOps(), 0);
        // A new link starts healthy.
        QSignalSpy healthChanged(f.manager.get(), &ZozavBLEManager::connectionHealthChanged);
        f.manager->disconnect();
        QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Healthy);
        QCOMPARE(healthChanged.size(), 1);
    } else {
        QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
        const auto retries = f.log.named(u"transfer"_s, u"upload_retry"_s);
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.constFirst().fields.value(u"reason"_s), u"mismatch"_s);
        QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
        QVERIFY(sameChain(amp->currentTone(), tone));
        QVERIFY(chainHoldsTone(model->effectSlots(), tone));
        QCOMPARE(model->toneName(), tone.meta.name);
        QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    }
}

void TestBLEManagerFaultyLink::aLostBlockOfAToneLikeTheAmpsIsSentAgain_data()
{
    // The amp's own tone with only what the model's reply shows besides the
    // name and chain changed: the tempo, a level, a text.
    // The Zozav 2's reply carries no tempo, levels or description: there
    // only the missing acknowledgement of the lost block shows it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    const QString mismatch = u"mismatch"_s;
    QTest::newRow("Zozav GO, tempo") << u"Zozav GO"_s << u"bpm"_s << mismatch;
    QTest::newRow("Zozav 40, tempo") << u"Zozav 40"_s << u"bpm"_s << mismatch;
    QTest::newRow("Zozav 40, extra gain") << u"Zozav 40"_s << u"extraGain"_s << mismatch;
    QTest::newRow("Zozav GO, description") << u"Zozav GO"_s << u"description"_s << mismatch;
    QTest::newRow("Zozav 2, id") << u"Zozav 2"_s << u"id"_s << mismatch;
    QTest::newRow("Zozav 2, tempo") << u"Zozav 2"_s << u"bpm"_s << u"unacknowledged"_s;
    QTest::newRow("Zozav 2, description") << u"Zozav 2"_s << u"description"_s << u"unacknowledged"_s;
}

void TestBLEManagerFaultyLink::aLostBlockOfAToneLikeTheAmpsIsSentAgain()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(QString, reason);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    ZozavTonePayload tone = amp->currentTone();
    if (change == u"bpm"_s)
        tone.bpm = 96.0f;
    else if (change == u"extraGain"_s)
        tone.loudness = tone.extraGain = 0.25f;
    else if (change == u"description"_s)
        tone.meta.description = u"Edited"_s;
    else
        tone.meta.id = u"shared-tone"_s;
    // The second block of the first attempt never reaches the amp, which
    // keeps its tone: the same name and chain as the one sent.
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x01, 1, 1));

    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(40.0);

    QVERIFY(f.manager->state().transfer.isIdle());
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    // Where the Zozav 2's reply shows nothing of the change, a second
    // attempt acknowledged in full confirms the first.
    const bool confirming = name == u"Zozav 2"_s && change != u"id"_s;
    const auto retries = f.log.named(u"transfer"_s, u"upload_retry"_s);
    QCOMPARE(retries.size(), confirming ? 2 : 1);
    QCOMPARE(retries.constFirst().fields.value(u"reason"_s), reason);
    if (confirming)
        QCOMPARE(retries.constLast().fields.value(u"reason"_s), u"confirming"_s);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    const ZozavTonePayload &held = amp->currentTone();
    QCOMPARE(held.bpm, tone.bpm);
    QCOMPARE(held.loudness, tone.loudness);
    QCOMPARE(held.extraGain, tone.extraGain);
    QCOMPARE(held.meta.description, tone.meta.description);
    QCOMPARE(held.meta.id, tone.meta.id);
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
}

void TestBLEManagerFaultyLink::aSendIsNamedFailedOnlyOnceTheAmpIsReadWithoutIt_data()
{
    // Every attempt's time runs out though the amp took the tone: its
    // acknowledgements of the preset switch are lost, or the read of every
    // attempt is.
    QTest::addColumn<QString>("name");
    QTest::addColumn<SimulatedFault>("fault");
    QTest::addColumn<int>("attempts");
    const SimulatedFault switchAcks = lost(SimulatedFault::Direction::toApp, 0x04, 0x38, 0, -1);
    QTest::newRow("Zozav GO, switch acknowledgements lost") << u"Zozav GO"_s << switchAcks << 2;
    QTest::newRow("Zozav 40, switch acknowledgements lost") << u"Zozav 40"_s << switchAcks << 3;
    QTest::newRow("Zozav 40, reads lost")
        << u"Zozav 40"_s << lost(SimulatedFault::Direction::toAmp, 0x02, 0x01, 0, 3) << 3;
}

void TestBLEManagerFaultyLink::aSendIsNamedFailedOnlyOnceTheAmpIsReadWithoutIt()
{
    QFETCH(QString, name);
    QFETCH(SimulatedFault, fault);
    QFETCH(int, attempts);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    amp->faults().add(fault);
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Taken Quietly"_s, 0.375f);
    const ToneReference reference = savedReference(tone);
    const qsizetype uploads = amp->received(0x01, 0x38).size();

    f.manager->sendTone(tone, reference);
    f.run(40.0);

    // Every attempt went out, and then the amp was read: it holds the tone.
    QCOMPARE(amp->received(0x01, 0x38).size(), uploads + attempts);
    QVERIFY(sameChain(amp->currentTone(), tone));
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_retry"_s).size(), attempts - 1);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_final_read"_s).size(), 1);
    QVERIFY(f.log.named(u"transfer"_s, u"upload_failed"_s).isEmpty());
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(model->toneName(), tone.meta.name);
    QVERIFY(f.manager->isSettled());

    // The same faults with the amp keeping its own tone: the read shows it,
    // and the send fails.
    amp->faults().clear();
    const ZozavTonePayload kept = amp->currentTone();
    fault.skip = 0;
    amp->faults().add(fault);
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x38, 0, -1));
    f.manager->sendTone(variantTone(kept, u"Never Taken"_s, 0.625f), std::nullopt);
    f.run(40.0);
    QCOMPARE(f.manager->lastErrorText(), Zozav2ToneUploader::sendFailedText());
    const auto failed = f.log.named(u"transfer"_s, u"upload_failed"_s);
    QCOMPARE(failed.size(), 1);
    QVERIFY(sameChain(amp->currentTone(), kept));
    QVERIFY(chainHoldsTone(model->effectSlots(), kept));
    QCOMPARE(model->toneName(), kept.meta.name);
}

void TestBLEManagerFaultyLink::theBoardFollowsTheAmpAfterAFailedSend()
{
    // The Zozav GO: the first attempt's preset switch is lost; the second
    // attempt's is held back on the way past the read that shows the amp
    // without the tone, so the send fails; it lands then, and its
    // acknowledgement is lost.  Nothing tells of the switch but reading
    // the amp again.
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav GO"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload before = amp->currentTone();
    const ZozavTonePayload tone = withOtherModulation(before, u"Landed Late"_s);
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x38, 0, 1));
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x01,
        .sub = 0x38,
        .delay = 6.6 });
    amp->faults().add(lost(SimulatedFault::Direction::toApp, 0x04, 0x38, 0, 1));

    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(12.6);
    // Failed: the amp was read, twice, and still held its tone.
    QCOMPARE(f.manager->lastErrorText(), Zozav2ToneUploader::sendFailedText());
    QVERIFY(sameChain(amp->currentTone(), before));
    const AmpToneModel *model = f.manager->ampToneModel();
    QCOMPARE(model->toneName(), before.meta.name);
    QVERIFY(!f.manager->currentTone());

    // The amp is read until it reports the same tone a few times running:
    // the board shows the tone the amp took late, which is the tone sent,
    // so the send is done after all.
    f.run(20.0);
    QVERIFY(sameChain(amp->currentTone(), tone));
    QVERIFY(f.manager->isSettled());
    QCOMPARE(model->toneName(), tone.meta.name);
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    // Then the reads stop.
    const qsizetype requests = toneRequests(*amp);
    f.run(30.0);
    QCOMPARE(toneRequests(*amp), requests);
}

void TestBLEManagerFaultyLink::aSendTheAmpTakesAfterItsFailureIsSentAfterAll()
{
    // The Zozav 40: the preset switch of the first two attempts is lost; the
    // third one is held back on the way until the read before the failure,
    // so the amp takes it just after answering that read with its old tone.
    // Every acknowledgement of a switch is lost.  The send is named failed,
    // and the reads that follow show the amp holding the tone sent.
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x38, 0, 2));
    amp->faults().add({ .kind = SimulatedFault::Kind::reorder,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x01,
        .sub = 0x38 });
    amp->faults().add(lost(SimulatedFault::Direction::toApp, 0x04, 0x38, 0, -1));
    const ZozavTonePayload before = amp->currentTone();
    const ZozavTonePayload tone = withOtherModulation(before, u"Taken After All"_s);
    const ToneReference reference = savedReference(tone);

    f.manager->sendTone(tone, reference);
    f.run(30.0);

    const auto failed = f.log.named(u"transfer"_s, u"upload_failed"_s);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.constFirst().fields.value(u"reason"_s), u"mismatch"_s);
    QVERIFY(sameChain(amp->currentTone(), tone));
    QVERIFY(f.manager->isSettled());
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(model->toneName(), tone.meta.name);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_taken_late"_s).size(), 1);
}

void TestBLEManagerFaultyLink::aZozav2SwitchGoesOnceWhereTheReadShowsIt_data()
{
    // The Zozav 2 acknowledges no preset switch, and each switch may reload
    // the amp's preset, audibly.  The amp is read before the switch: where
    // its tone reads apart from the tone sent, one switch goes, and one more
    // only where the read after it shows the amp without the tone (then the
    // whole tone goes again).  Its reply leaves the tempo out: where the
    // tone differs from the amp's only there, no read shows a lost switch,
    // and the switch goes three times (the tone itself twice).  "stale": the
    // amp changed to the tone's chain without telling, so that only the read
    // before the switch shows that.  Switches lost on the way, from the
    // first.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("lostSwitches");
    QTest::addColumn<int>("switchWrites");
    QTest::addColumn<int>("retries");
    QTest::newRow("another chain, none lost") << u"chain"_s << 0 << 1 << 0;
    QTest::newRow("another chain, the first lost") << u"chain"_s << 1 << 2 << 0;
    QTest::newRow("another chain, the first two lost") << u"chain"_s << 2 << 3 << 1;
    QTest::newRow("another tempo only, none lost") << u"tempo"_s << 0 << 6 << 1;
    QTest::newRow("another tempo only, all but the last lost") << u"tempo"_s << 5 << 6 << 1;
    QTest::newRow("the chain taken unseen, two lost") << u"stale"_s << 2 << 3 << 0;
}

void TestBLEManagerFaultyLink::aZozav2SwitchGoesOnceWhereTheReadShowsIt()
{
    QFETCH(QString, change);
    QFETCH(int, lostSwitches);
    QFETCH(int, switchWrites);
    QFETCH(int, retries);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 2"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    ZozavTonePayload tone = change == u"tempo"_s
        ? amp->currentTone()
        : withOtherModulation(amp->currentTone(), u"Switched Once"_s);
    tone.bpm = 96.0f;
    if (change == u"stale"_s) {
        ZozavTonePayload unseen = tone;
        unseen.bpm = 120.0f;
        amp->setCurrentTone(unseen);
    }
    if (lostSwitches > 0)
        amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x38, 0, lostSwitches));

    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(30.0);

    QCOMPARE(amp->received(0x01, 0x38).size(), switchWrites);
    QCOMPARE(amp->currentTone().meta.name, tone.meta.name);
    QVERIFY(sameChain(amp->currentTone(), tone));
    QCOMPARE(amp->currentTone().bpm, tone.bpm);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_retry"_s).size(), retries);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
}

void TestBLEManagerFaultyLink::aZozav2BlockLostBehindACopiedAcknowledgementIsSentAgain_data()
{
    // Whether an effect is switched on the board just before the send, and
    // whether the amp is read while the switch is on its way: the amp's
    // tone as last read is then no longer known, and such a read, which
    // does not show the board, makes it no better known.
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("readBeforeItLands");
    QTest::newRow("the tone as read") << false << false;
    QTest::newRow("an effect switched on the board") << true << false;
    QTest::newRow("a read before the switch reaches the amp") << true << true;
}

void TestBLEManagerFaultyLink::aZozav2BlockLostBehindACopiedAcknowledgementIsSentAgain()
{
    // The amp's tone with only its description changed, which the Zozav 2's
    // reply leaves out.  The third block reaches the amp twice, and one of
    // its two acknowledgements comes late, while the fourth block is out;
    // the fourth is lost.  Every block of the attempt seems acknowledged in
    // its time, and the read shows the amp's name and chain either way.
    QFETCH(bool, switched);
    QFETCH(bool, readBeforeItLands);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 2"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    if (switched) {
        amp->faults().add({ .kind = SimulatedFault::Kind::delay,
            .direction = SimulatedFault::Direction::toAmp,
            .cmd = 0x01,
            .sub = 0x15,
            .delay = readBeforeItLands ? 1.0 : 0.01 });
        const ZozavTonePayload::Effect &effect = amp->currentTone().sigpath.at(2);
        f.manager->setEffectActive(effect.dspId, !effect.active);
        f.run(0.05);
        if (readBeforeItLands) {
            f.manager->sendToneRequest();
            f.run(1.5);
        }
    }
    ZozavTonePayload tone = amp->currentTone();
    tone.meta.description = QString(200, u'd');
    amp->faults().add({ .kind = SimulatedFault::Kind::duplicate,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x01,
        .sub = 0x01,
        .skip = 2 });
    amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x01, 0x01, 2, 1));
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toApp,
        .cmd = 0x04,
        .sub = 0x01,
        .skip = 3,
        .delay = 0.3 });

    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(30.0);

    QCOMPARE(amp->currentTone().meta.description, tone.meta.description);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
}

void TestBLEManagerFaultyLink::aChangeReportedJustAfterASendIsReadAgain_data()
{
    // What the board changes just before the send: a value (every model
    // reports it back) or an effect (the Zozav GO reports it back, and the
    // board then names no tone).
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("swap");
    QTest::newRow("Zozav 2, a value") << u"Zozav 2"_s << false;
    QTest::newRow("Zozav GO, a value") << u"Zozav GO"_s << false;
    QTest::newRow("Zozav 40, a value") << u"Zozav 40"_s << false;
    QTest::newRow("Zozav GO, an effect") << u"Zozav GO"_s << true;
}

void TestBLEManagerFaultyLink::aChangeReportedJustAfterASendIsReadAgain()
{
    // A change made on the board just before a send is held back on the way
    // until the send's first block, so the amp makes it on its old tone,
    // which the upload then replaces; the amp's report of the change comes
    // after the read that confirmed the send.  The board takes the report,
    // and only reading the amp again shows that the amp holds the tone sent.
    QFETCH(QString, name);
    QFETCH(bool, swap);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload before = amp->currentTone();
    const quint8 sub = swap ? 0x06 : 0x04;
    const quint8 reportSub = swap ? 0x06 : 0x37;
    amp->faults().add({ .kind = SimulatedFault::Kind::reorder,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x01,
        .sub = sub });
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toApp,
        .cmd = amp->behaviour().ackCommand,
        .sub = reportSub,
        .delay = 2.0 });
    const qsizetype edits = amp->received(0x01, sub).size();
    if (swap) {
        const QString other = withOtherModulation(before, QString()).sigpath.at(4).dspId;
        f.manager->replaceEffect(before.sigpath.at(4).dspId, other, QList<float>(3, 0.125f));
    } else {
        f.manager->setParameter(before.sigpath.at(3).dspId, 0, 0.125f);
    }
    f.run(0.05);

    ZozavTonePayload tone = before;
    tone.meta.name = u"Reported Late"_s;
    tone.meta.id = u"reported-late"_s;
    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(20.0);

    QCOMPARE(amp->received(0x01, sub).size(), edits + 1);
    QCOMPARE(amp->sent(amp->behaviour().ackCommand, reportSub).size(), 1);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QVERIFY(f.manager->isSettled());
    QVERIFY(sameChain(amp->currentTone(), tone));
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(model->toneName(), tone.meta.name);
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
}

void TestBLEManagerFaultyLink::aPresetChosenOnTheAmpAndReportedLateIsReadAgain_data()
{
    // Whether the player picks the preset just before the send (the send's
    // switch then replaces it) or once the send is over.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("beforeTheSwitch");
    for (const QString &model : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        QTest::addRow("%s, before the switch", qPrintable(model)) << model << true;
        QTest::addRow("%s, after the send", qPrintable(model)) << model << false;
    }
}

void TestBLEManagerFaultyLink::aPresetChosenOnTheAmpAndReportedLateIsReadAgain()
{
    // The amp's report of the preset comes 1.5 s late: after the read that
    // confirmed the send where the player picked it before the switch.
    QFETCH(QString, name);
    QFETCH(bool, beforeTheSwitch);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload before = amp->currentTone();
    const ZozavTonePayload tone = variantTone(before, u"Sent Past A Preset"_s, 0.375f);
    const ZozavTonePayload preset = withOtherModulation(before, u"Picked On The Amp"_s);
    const ToneReference reference = savedReference(tone);
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toApp,
        .cmd = 0x03,
        .sub = 0x38,
        .delay = 1.5 });

    if (beforeTheSwitch)
        amp->choosePreset(preset);
    f.manager->sendTone(tone, reference);
    f.run(1.4);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    if (!beforeTheSwitch)
        amp->choosePreset(preset);
    f.run(10.0);

    const ZozavTonePayload &held = beforeTheSwitch ? tone : preset;
    QVERIFY(sameChain(amp->currentTone(), held));
    QVERIFY(f.manager->isSettled());
    const AmpToneModel *model = f.manager->ampToneModel();
    const std::optional<QString> boardDiffers
        = SoakJudge::boardDifference(model->toneName(), model->effectSlots(), amp->currentTone());
    QVERIFY2(!boardDiffers, qPrintable(boardDiffers.value_or(QString())));
    QCOMPARE(f.manager->currentTone(),
        beforeTheSwitch ? std::optional<ToneReference>(reference) : std::optional<ToneReference>());
    QVERIFY(f.manager->lastErrorText().isEmpty());
}

void TestBLEManagerFaultyLink::aCopyOfAnOldReplyComingLateChangesNothing()
{
    // The Zozav 40: the first block of the first attempt comes late, so the
    // amp takes the switch without the tone.  The read that shows it reaches
    // the amp twice, and the second reply comes after the next attempt was
    // confirmed, showing the amp's old tone.
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    // One read so far: as many blocks as one reply takes.
    QCOMPARE(toneRequests(*amp), 1);
    const int replyBlocks = int(amp->sent(0x03, 0x01).size());
    const ZozavTonePayload tone = withOtherModulation(amp->currentTone(), u"Copied Reply"_s);
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x01,
        .sub = 0x01,
        .delay = 0.5 });
    amp->faults().add({ .kind = SimulatedFault::Kind::duplicate,
        .direction = SimulatedFault::Direction::toAmp,
        .cmd = 0x02,
        .sub = 0x01 });
    amp->faults().add({ .kind = SimulatedFault::Kind::delay,
        .direction = SimulatedFault::Direction::toApp,
        .cmd = 0x03,
        .sub = 0x01,
        .skip = replyBlocks,
        .count = replyBlocks,
        .delay = 1.5 });

    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(20.0);

    QCOMPARE(f.log.named(u"transfer"_s, u"upload_retry"_s).size(), 1);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QVERIFY(sameChain(amp->currentTone(), tone));
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(model->toneName(), tone.meta.name);
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
}

void TestBLEManagerFaultyLink::aLateReplyToAnOlderReadChangesNothing_data()
{
    // How late the amp answers the old read: after the send's confirmation,
    // which on the Zozav 2 waits for every block's acknowledgement.
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("lateness");
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << 4.0;
    QTest::newRow("Zozav GO") << u"Zozav GO"_s << 2.7;
    QTest::newRow("Zozav 40") << u"Zozav 40"_s << 2.7;
}

void TestBLEManagerFaultyLink::aLateReplyToAnOlderReadChangesNothing()
{
    // A read goes out to an amp slow to answer; more than 2 s later a send
    // starts, its read back is answered at once and confirms it, and only
    // then comes the reply to the old read, showing the amp's former tone.
    QFETCH(QString, name);
    QFETCH(double, lateness);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(2.05);
    const ZozavTonePayload before = amp->currentTone();
    const qsizetype requests = toneRequests(*amp);
    amp->behaviour().responseDelay = lateness;
    f.manager->sendToneRequest();
    f.run(0.01);
    QCOMPARE(toneRequests(*amp), requests + 1);
    amp->behaviour().responseDelay = 0.0;

    f.run(2.09);
    const ZozavTonePayload tone = variantTone(before, u"Newer Than The Read"_s, 0.375f);
    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    // Confirmed just before the old read's reply is due.
    f.run(lateness - 2.2);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));

    f.run(10.0);
    QVERIFY(f.manager->isSettled());
    QVERIFY(sameChain(amp->currentTone(), tone));
    const std::optional<QString> boardDiffers
        = SoakJudge::boardDifference(model->toneName(), model->effectSlots(), amp->currentTone());
    QVERIFY2(!boardDiffers, qPrintable(boardDiffers.value_or(QString())));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    QVERIFY(f.manager->lastErrorText().isEmpty());
}

void TestBLEManagerFaultyLink::aReadThatGoesQuietIsAskedAgain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("requestLost"); // else the reply's first chunk
    QTest::newRow("Zozav 2, first chunk of the reply lost") << u"Zozav 2"_s << false;
    QTest::newRow("Zozav GO, first chunk of the reply lost") << u"Zozav GO"_s << false;
    QTest::newRow("Zozav 40, the request lost") << u"Zozav 40"_s << true;
}

void TestBLEManagerFaultyLink::aReadThatGoesQuietIsAskedAgain()
{
    QFETCH(QString, name);
    QFETCH(bool, requestLost);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload changed = withOtherModulation(amp->currentTone(), u"Changed Quietly"_s);
    amp->setCurrentTone(changed);
    if (requestLost)
        amp->faults().add(lost(SimulatedFault::Direction::toAmp, 0x02, 0x01, 0, 1));
    else
        amp->faults().add(lost(SimulatedFault::Direction::toApp, 0x03, 0x01, 0, 1));
    const qsizetype requests = toneRequests(*amp);

    f.manager->scheduleToneRefresh(0.0);
    f.run(0.05);
    QCOMPARE(f.readUnderWay(), !requestLost);
    f.run(4.9);
    QVERIFY(f.manager->state().transfer.isRefreshing());
    QCOMPARE(toneRequests(*amp), requests + 1);

    // Quiet for the stale timeout: dropped and asked again.
    f.run(0.6);
    QCOMPARE(toneRequests(*amp), requests + 2);
    QVERIFY(f.manager->state().transfer.isIdle());
    QVERIFY(!f.readUnderWay());
    QCOMPARE(f.manager->ampToneModel()->toneName(), changed.meta.name);
    QCOMPARE(f.manager->ampToneModel()->effectSlots().at(4).canonicalDspId(), changed.sigpath.at(4).dspId);
    if (!requestLost) {
        const auto resets = f.log.named(u"decoder"_s, u"reassembly_reset"_s);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(resets.constFirst().fields.value(u"reason"_s), u"stale"_s);
    }
    f.run(10.0);
    QCOMPARE(toneRequests(*amp), requests + 2);
}

void TestBLEManagerFaultyLink::aSwitchAcknowledgedLateIsReadAgainWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("duringReadBack"); // else after the send is over
    QTest::newRow("Zozav 2, after the send") << u"Zozav 2"_s << false;
    QTest::newRow("Zozav GO, after the send") << u"Zozav GO"_s << false;
    QTest::newRow("Zozav 40, after the send") << u"Zozav 40"_s << false;
    QTest::newRow("Zozav 40, while the read back is answered") << u"Zozav 40"_s << true;
}

void TestBLEManagerFaultyLink::aSwitchAcknowledgedLateIsReadAgainWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, duringReadBack);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Sent"_s, 0.375f);
    // The same effects as the tone sent, other switches and values.
    const ZozavTonePayload switched = variantTone(tone, u"Switched"_s, 0.625f);
    const ToneReference reference = savedReference(tone);

    // The amp answers 0.2 s late, so that its acknowledgement can come
    // between the read back's request and its reply.
    amp->behaviour().responseDelay = duringReadBack ? 0.2 : 0.0;
    const qsizetype requests = toneRequests(*amp);
    f.manager->sendTone(tone, reference);
    if (duringReadBack) {
        // The read back is asked for, its reply not in yet.
        f.run(0.5);
        QCOMPARE(toneRequests(*amp), requests + 1);
        QVERIFY(f.log.named(u"transfer"_s, u"upload_confirmed"_s).isEmpty());
    } else {
        f.run(5.0);
        QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
        QVERIFY(chainHoldsTone(f.manager->ampToneModel()->effectSlots(), tone));
    }

    // The amp moves to another tone and acknowledges a preset switch that
    // no upload waits for.
    amp->setCurrentTone(switched);
    amp->sendMessage(0x04, 0x38, {});
    f.run(2.52);
    const AmpToneModel *model = f.manager->ampToneModel();
    if (duringReadBack) {
        // The read back answered from before the switch no longer counts:
        // the read after the switch shows another tone, and the tone is
        // sent again.
        f.run(5.0);
        QCOMPARE(f.log.named(u"transfer"_s, u"upload_retry"_s).size(), 1);
        QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
        QVERIFY(sameChain(amp->currentTone(), tone));
        QVERIFY(chainHoldsTone(model->effectSlots(), tone));
        QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
    } else {
        QVERIFY(chainHoldsTone(model->effectSlots(), switched));
        QCOMPARE(model->toneName(), switched.meta.name);
    }
    QVERIFY(f.manager->state().transfer.isIdle());
    QVERIFY(f.manager->lastErrorText().isEmpty());
}

QTEST_GUILESS_MAIN(TestBLEManagerFaultyLink)
#include "tst_blemanagerfaultylink.moc"
