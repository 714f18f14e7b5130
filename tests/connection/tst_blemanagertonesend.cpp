// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Tone sends from the application against simulated amps of each model on
// virtual time: a whole send to its end, the queue of one, replies made
// obsolete by a send, tones the format cannot carry, the "Disable Noise
// Gate" option, the board's single edits and the display summary.
#include "BLEManagerFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyReader.h"
#include "SimulatedPeripheral.h"
#include "ToneSendHelpers.h"
#include "ZozavMessageEncoder.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;

namespace {

const QString ampId = u"C0:FF:EE:00:00:07"_s;
const QString noiseGate = u"bias.noisegate"_s;

// The parameter messages the amp received, as (effect, index, value).
struct ParamWrite
{
    QString dspId;
    int index = 0;
    float value = 0;
};

QList<ParamWrite> parameterWrites(const SimulatedAmp &amp)
{
    QList<ParamWrite> writes;
    for (const SimulatedFrame &frame : amp.received(0x01, 0x04)) {
        SimulatedBodyReader reader(frame.body);
        const auto dspId = reader.shortString();
        const auto index = reader.byte();
        const auto value = reader.float32();
        if (dspId && index && value)
            writes.append({ *dspId, *index, *value });
    }
    return writes;
}

// The sequence byte of the manager's next single command: the one after the
// last single command the amp received (tone blocks are numbered apart).
quint8 nextCommandSequence(const SimulatedAmp &amp)
{
    const QList<SimulatedFrame> frames = amp.received();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (it->cmd != 0x01 || it->sub != 0x01)
            return ZozavMessageEncoder::nextSequence(it->sequence);
    }
    return 1;
}

const ZozavTonePayload::Effect *effectOf(const ZozavTonePayload &tone, const QString &dspId)
{
    for (const auto &effect : tone.sigpath) {
        if (effect.dspId == dspId)
            return &effect;
    }
    return nullptr;
}

} // namespace

class TestBLEManagerToneSend : public QObject
{
    Q_OBJECT

private slots:
    void aSendEndsIdleWithTheToneInTheModelAndOnTheAmp_data() { addModelRows(); }
    void aSendEndsIdleWithTheToneInTheModelAndOnTheAmp();
    void aSendToASlowZozav2IsDoneOnceTheAmpIsRead_data();
    void aSendToASlowZozav2IsDoneOnceTheAmpIsRead();
    void aSendUnderBackPressureResumesWhenTheLinkTakesWritesAgain_data() { addModelRows(); }
    void aSendUnderBackPressureResumesWhenTheLinkTakesWritesAgain();
    void duringAnUploadASecondSendWaitsAndAThirdIsDropped_data() { addModelRows(); }
    void duringAnUploadASecondSendWaitsAndAThirdIsDropped();
    void aSendMakesTheReplyAwaitedObsoleteAndOnlyThatOne_data();
    void aSendMakesTheReplyAwaitedObsoleteAndOnlyThatOne();
    void aToneTheFormatCannotCarryChangesNothingButTheError_data();
    void aToneTheFormatCannotCarryChangesNothingButTheError();
    void sendsWithoutALinkOrWithoutAReference();
    void theNoiseGateOptionReachesTonesAndEdits_data() { addModelRows(); }
    void theNoiseGateOptionReachesTonesAndEdits();
    void boardEditsReachTheAmp_data() { addModelRows(); }
    void boardEditsReachTheAmp();
    void theDisplaySummaryNotifiesOnlyRealChanges();
};

void TestBLEManagerToneSend::aSendEndsIdleWithTheToneInTheModelAndOnTheAmp()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    QList<ToneReference> told;
    f.manager->setOnToneSent([&](const ToneReference &reference) { told.append(reference); });
    f.run(3.0);

    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Glass Lead"_s, 0.375f);
    const ToneReference reference = cloudReference(tone);
    f.manager->sendTone(tone, reference);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QCOMPARE(f.manager->currentTone(), reference);
    QCOMPARE(f.manager->ampDisplayState().name, u"Sending…"_s);
    QCOMPARE(f.manager->ampDisplayState().image, std::optional<ToneImage>(reference.image));
    QCOMPARE(told.size(), 1);

    f.run(4.0);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.constFirst().id, reference.id);

    // On the amp...
    QCOMPARE(amp->currentTone().meta.name, tone.meta.name);
    QVERIFY(sameChain(amp->currentTone(), tone));
    // ...and in the model, as the undo baseline.
    const AmpToneModel *model = f.manager->ampToneModel();
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    QCOMPARE(model->toneName(), tone.meta.name);
    QCOMPARE(model->baselineSlots(), model->effectSlots());
    QCOMPARE(model->baselineToneName(), tone.meta.name);
    QVERIFY(!model->hasUnsavedChanges());
    QCOMPARE(f.manager->state().amp, AmpViewState::Loaded);

    const AmpDisplayState shown = f.manager->ampDisplayState();
    QCOMPARE(shown.name, reference.name);
    QCOMPARE(shown.image, std::optional<ToneImage>(reference.image));
    QCOMPARE(shown.creatorName, std::optional<QString>(u"Ada"_s));
    QVERIFY(!shown.ampInfo);

    QVERIFY(f.manager->lastErrorText().isEmpty());
    QVERIFY(f.manager->isSettled());
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_started"_s).size(), 1);
    QVERIFY(f.log.named(u"transfer"_s, u"upload_failed"_s).isEmpty());
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));
}

void TestBLEManagerToneSend::aSendToASlowZozav2IsDoneOnceTheAmpIsRead_data()
{
    // How late the amp answers every message, on a clean link: past the
    // wait for a block's acknowledgement, so each block goes before the
    // one before it is acknowledged, and (at 2 s) the last ones come after
    // the last block's wait too.
    QTest::addColumn<double>("responseDelay");
    QTest::newRow("0.6 s") << 0.6;
    QTest::newRow("1.0 s") << 1.0;
    QTest::newRow("2.0 s") << 2.0;
}

void TestBLEManagerToneSend::aSendToASlowZozav2IsDoneOnceTheAmpIsRead()
{
    QFETCH(double, responseDelay);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 2"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    amp->behaviour().responseDelay = responseDelay;

    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Slow Answer"_s, 0.375f);
    const ToneReference reference = savedReference(tone);
    f.manager->sendTone(tone, reference);
    f.run(30.0);

    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(amp->currentTone().meta.name, tone.meta.name);
    QVERIFY(sameChain(amp->currentTone(), tone));
    // The first attempt is the one the amp's read confirms.
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_retry"_s).size(), 0);
    QVERIFY(f.log.named(u"transfer"_s, u"upload_failed"_s).isEmpty());
    QVERIFY2(f.manager->lastErrorText().isEmpty(), qPrintable(f.manager->lastErrorText()));
    QCOMPARE(f.manager->currentTone(), std::optional<ToneReference>(reference));
}

void TestBLEManagerToneSend::aSendUnderBackPressureResumesWhenTheLinkTakesWritesAgain()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, name);
    SimulatedAmp *amp = peripheral->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    // One write in the air at a time, each leaving the link 50 ms later; the
    // amp has each piece at once and acknowledges while the link is still busy.
    peripheral->setMaximumWriteLength(182);
    peripheral->setBackPressure(1, 0.05);
    peripheral->clearRecords();

    ZozavTonePayload tone = variantTone(amp->currentTone(), u"Pressed"_s, 0.4375f);
    tone.meta.description = QString(200, u'd');
    const double sentAt = f.clock.elapsed();
    f.manager->sendTone(tone, savedReference(tone));
    double endedAt = 0;
    while (f.clock.elapsed() - sentAt < 10.0 && !f.manager->state().transfer.isIdle()) {
        f.run(0.01);
        endedAt = f.clock.elapsed();
    }
    f.run(2.0);

    QVERIFY(f.manager->state().transfer.isIdle());
    QVERIFY2(endedAt - sentAt < 3.0, qPrintable(QString::number(endedAt - sentAt)));
    QVERIFY(f.log.named(u"transfer"_s, u"upload_retry"_s).isEmpty());
    QVERIFY(peripheral->readyToSendReports() > 0);
    QVERIFY2(peripheral->violations().isEmpty(), qPrintable(peripheral->violations().join(u'\n')));
    QCOMPARE(amp->currentTone().meta.name, tone.meta.name);
    QVERIFY(sameChain(amp->currentTone(), tone));
    QVERIFY(chainHoldsTone(f.manager->ampToneModel()->effectSlots(), tone));
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));
    if (name == u"Zozav 2"_s) {
        // Every block was acknowledged; none waited for the acknowledgement timeout.
        const qsizetype blocks = f.log.named(u"transfer"_s, u"chunk_sent"_s).size();
        QVERIFY(blocks >= 3);
        QCOMPARE(f.log.named(u"transfer"_s, u"chunk_acknowledged"_s).size(), blocks);
    }
}

void TestBLEManagerToneSend::duringAnUploadASecondSendWaitsAndAThirdIsDropped()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    QStringList told;
    f.manager->setOnToneSent([&](const ToneReference &reference) { told.append(reference.name); });
    f.run(3.0);

    const ZozavTonePayload first = variantTone(amp->currentTone(), u"First"_s, 0.25f);
    const ZozavTonePayload second = variantTone(amp->currentTone(), u"Second"_s, 0.5f);
    const ZozavTonePayload third = variantTone(amp->currentTone(), u"Third"_s, 0.75f);
    f.manager->sendTone(first, savedReference(first));
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    f.manager->sendTone(second, savedReference(second));
    f.manager->sendTone(third, savedReference(third));

    QCOMPARE(told, QStringList { u"First"_s });
    QCOMPARE(f.manager->currentTone()->name, u"First"_s);

    f.run(8.0);
    QCOMPARE(told, (QStringList { u"First"_s, u"Second"_s }));
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_started"_s).size(), 2);
    // One preset switch for each: read before it, the amp holds another tone.
    QCOMPARE(amp->received(0x01, 0x38).size(), 2);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(amp->currentTone().meta.name, u"Second"_s);
    QVERIFY(sameChain(amp->currentTone(), second));
    QCOMPARE(f.manager->ampToneModel()->toneName(), u"Second"_s);
    QVERIFY(chainHoldsTone(f.manager->ampToneModel()->effectSlots(), second));
    QCOMPARE(f.manager->currentTone()->name, u"Second"_s);
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));
}

void TestBLEManagerToneSend::aSendMakesTheReplyAwaitedObsoleteAndOnlyThatOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replyArrives");
    for (const QString &name : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        QTest::addRow("%s, held back", qPrintable(name)) << name << true;
        QTest::addRow("%s, lost", qPrintable(name)) << name << false;
    }
}

void TestBLEManagerToneSend::aSendMakesTheReplyAwaitedObsoleteAndOnlyThatOne()
{
    QFETCH(QString, name);
    QFETCH(bool, replyArrives);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    const qsizetype chunksPerReply = amp->sent(0x03, 0x01).size();
    QVERIFY(chunksPerReply > 1);

    // The reply to the next tone request, carrying the tone the amp holds
    // now, is held back on the link (or lost there).
    SimulatedFault hold;
    hold.kind = replyArrives ? SimulatedFault::Kind::delay : SimulatedFault::Kind::lose;
    hold.direction = SimulatedFault::Direction::toApp;
    hold.cmd = 0x03;
    hold.sub = 0x01;
    hold.count = int(chunksPerReply);
    hold.delay = 4.0;
    amp->faults().add(hold);
    const quint8 held = nextCommandSequence(*amp);
    f.manager->sendToneRequest();
    f.run(1.0);
    QCOMPARE(amp->received(0x02, 0x01).constLast().sequence, held);

    // A send one second later goes at once and makes that reply obsolete.
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Sent Over"_s, 0.625f);
    f.manager->sendTone(tone, savedReference(tone));
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QCOMPARE(f.log.named(u"transfer"_s, u"upload_started"_s).size(), 1);

    const qsizetype parsedBefore = f.log.named(u"decoder"_s, u"preset_parsed"_s).size();
    f.run(6.0);
    QVERIFY(f.manager->state().transfer.isIdle());
    // The old tone's reply changed nothing; the replies after the send loaded.
    const AmpToneModel *model = f.manager->ampToneModel();
    QCOMPARE(model->toneName(), tone.meta.name);
    QVERIFY(chainHoldsTone(model->effectSlots(), tone));
    // A Zozav 2 is also read before the preset switch, for the upload alone.
    const qsizetype readsBeforeSwitch = name == u"Zozav 2"_s ? 1 : 0;
    const qsizetype readsAfterSend = amp->received(0x02, 0x01).size() - 2 - readsBeforeSwitch;
    QCOMPARE(f.log.named(u"decoder"_s, u"preset_parsed"_s).size(), parsedBefore + readsAfterSend);

    ZozavTonePayload later = amp->currentTone();
    later.meta.name = u"Later"_s;
    amp->setCurrentTone(later);
    if (replyArrives) {
        // Another reply to the old request, come after the read back was
        // answered, is older than what the board shows: it changes nothing.
        amp->sendToneReply(held);
        f.run(0.5);
        QCOMPARE(model->toneName(), tone.meta.name);
    }
    // A later request with the same sequence byte is answered normally: the
    // manager's counter comes round to the byte again, with requests whose
    // replies are lost; the one that carries it is answered.
    SimulatedFault unanswered = hold;
    unanswered.kind = SimulatedFault::Kind::lose;
    unanswered.count = -1;
    amp->faults().add(unanswered);
    for (int i = 0; i < 0x80 && nextCommandSequence(*amp) != held; ++i) {
        f.manager->sendToneRequest();
        f.run(0.01);
    }
    amp->faults().clear();
    f.manager->sendToneRequest();
    f.run(0.01);
    QCOMPARE(amp->received(0x02, 0x01).constLast().sequence, held);
    f.run(0.5);
    QCOMPARE(model->toneName(), u"Later"_s);
}

void TestBLEManagerToneSend::aToneTheFormatCannotCarryChangesNothingButTheError_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("identifier longer than 255 bytes") << u"identifier"_s;
    QTest::newRow("parameter index above 110") << u"index"_s;
}

void TestBLEManagerToneSend::aToneTheFormatCannotCarryChangesNothingButTheError()
{
    QFETCH(QString, fault);
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    SimulatedAmp *amp = peripheral->amp();
    QVERIFY(f.connectTo(ampId));
    int told = 0;
    f.manager->setOnToneSent([&](const ToneReference &) { ++told; });
    f.run(3.0);

    ZozavTonePayload refused = variantTone(amp->currentTone(), u"Refused"_s, 0.5f);
    if (fault == u"identifier"_s)
        refused.sigpath[1].dspId = QString(256, u'x');
    else
        refused.sigpath[1].params.append({ 111, 0.5f });
    const ManagerState before = f.manager->state();
    const qsizetype writes = peripheral->writes().size();
    const ZozavTonePayload onAmp = amp->currentTone();
    QSignalSpy errorChanged(f.manager.get(), &ZozavBLEManager::lastErrorChanged);

    const QRegularExpression refusal(u"^Tone not sent: "_s);
    QTest::ignoreMessage(QtWarningMsg, refusal);
    f.manager->sendTone(refused, cloudReference(refused));
    QCOMPARE(f.manager->lastErrorText(), u"This tone cannot be sent to the amp"_s);
    QCOMPARE(errorChanged.size(), 1);
    QCOMPARE(f.manager->state(), before);
    QVERIFY(!f.manager->currentTone());
    QCOMPARE(told, 0);
    f.run(15.0);
    QCOMPARE(peripheral->writes().size(), writes);
    QCOMPARE(amp->currentTone(), onAmp);
    QVERIFY(f.log.named(u"transfer"_s, u"upload_started"_s).isEmpty());
    QCOMPARE(f.manager->lastErrorText(), u"This tone cannot be sent to the amp"_s);

    // During an upload it does not take the waiting place either.
    const ZozavTonePayload good = variantTone(amp->currentTone(), u"Good"_s, 0.25f);
    const ZozavTonePayload next = variantTone(amp->currentTone(), u"Next"_s, 0.75f);
    f.manager->sendTone(good, std::nullopt);
    QTest::ignoreMessage(QtWarningMsg, refusal);
    f.manager->sendTone(refused, std::nullopt);
    f.manager->sendTone(next, std::nullopt);
    f.run(4.0);
    QCOMPARE(amp->currentTone().meta.name, u"Next"_s);
}

void TestBLEManagerToneSend::sendsWithoutALinkOrWithoutAReference()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav GO"_s)->amp();
    int told = 0;
    f.manager->setOnToneSent([&](const ToneReference &) { ++told; });
    const ZozavTonePayload tone = variantTone(amp->currentTone(), u"Nowhere"_s, 0.5f);

    // No link: nothing at all.
    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    f.manager->sendTone(tone, cloudReference(tone));
    QCOMPARE(stateChanged.size(), 0);
    QVERIFY(!f.manager->currentTone());
    QCOMPARE(told, 0);
    QVERIFY(f.manager->lastErrorText().isEmpty());
    QVERIFY(f.log.named(u"transfer"_s, u"upload_started"_s).isEmpty());

    // "Undo Changes": no reference, no tone id, nobody told.
    QVERIFY(f.connectTo(ampId));
    f.manager->setCurrentTone(cloudReference(tone));
    f.manager->sendTone(tone, std::nullopt);
    QVERIFY(!f.manager->currentTone());
    QCOMPARE(told, 0);
    QCOMPARE(f.manager->state().transfer, ToneTransferState::sending(std::nullopt));
    f.run(3.0);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(f.manager->ampDisplayState().name, u"Nowhere"_s);

    // A saved tone carries its id into the transfer.
    const ToneReference saved = savedReference(tone);
    f.manager->sendTone(tone, saved);
    QCOMPARE(f.manager->state().transfer, ToneTransferState::sending(saved.userToneId));
    QCOMPARE(told, 1);
}

void TestBLEManagerToneSend::theNoiseGateOptionReachesTonesAndEdits()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    QSettings().setValue(u"disableNoiseGate"_s, true);

    ZozavTonePayload tone = variantTone(amp->currentTone(), u"Quiet"_s, 0.5f);
    ZozavTonePayload::Effect &gate = tone.sigpath[0];
    QCOMPARE(gate.dspId, noiseGate);
    gate.active = true;
    gate.params = { { 2, 0.2f }, { 0, 0.4f }, { 1, 0.6f } };
    f.manager->sendTone(tone, savedReference(tone));
    // The tone as given is remembered for restoring, ordered by index.
    QCOMPARE(f.manager->savedNoiseGateParams(), std::optional<QList<float>>({ 0.4f, 0.6f, 0.2f }));
    f.run(4.0);
    QVERIFY(f.manager->state().transfer.isIdle());

    // The amp received the gate's first two values as 0.0, the third as given.
    const QList<float> onAmp { 0.0f, 0.0f, 0.2f };
    QCOMPARE(valuesOf(*effectOf(amp->currentTone(), noiseGate)), onAmp);
    QVERIFY(effectOf(amp->currentTone(), noiseGate)->active);
    QCOMPARE(f.manager->ampToneModel()->effectSlots().at(0).params, onAmp);
    QCOMPARE(valuesOf(amp->currentTone().sigpath.at(3)), valuesOf(tone.sigpath.at(3)));
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));

    // Single edits: the first two values go out as 0.0, the others as moved.
    amp->clearRecords();
    f.manager->setParameter(noiseGate, 1, 0.7f);
    f.manager->setParameter(noiseGate, 2, 0.3f);
    f.run(0.5);
    const QList<ParamWrite> writes = parameterWrites(*amp);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).dspId, noiseGate);
    QCOMPARE(writes.at(0).index, 1);
    QCOMPARE(writes.at(0).value, 0.0f);
    QCOMPARE(writes.at(1).index, 2);
    QCOMPARE(writes.at(1).value, 0.3f);
    QCOMPARE(f.manager->ampToneModel()->effectSlots().at(0).params, (QList<float> { 0.0f, 0.0f, 0.3f }));

    // A tone without a noise gate forgets the values; with the option off
    // nothing is remembered or changed.
    ZozavTonePayload gateless = variantTone(amp->currentTone(), u"Gateless"_s, 0.5f);
    gateless.sigpath[0] = { true, u"Compressor"_s, { { 0, 0.5f }, { 1, 0.5f } } };
    f.manager->sendTone(gateless, std::nullopt);
    QVERIFY(!f.manager->savedNoiseGateParams());
    QVERIFY(!QSettings().contains(u"disableNoiseGate.savedParams"_s));
    f.run(4.0);
    QSettings().setValue(u"disableNoiseGate"_s, false);
    f.manager->sendTone(tone, std::nullopt);
    QVERIFY(!QSettings().contains(u"disableNoiseGate.savedParams"_s));
    f.run(4.0);
    QCOMPARE(valuesOf(*effectOf(amp->currentTone(), noiseGate)), (QList<float> { 0.4f, 0.6f, 0.2f }));
}

void TestBLEManagerToneSend::boardEditsReachTheAmp()
{
    QFETCH(QString, name);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(3.0);
    AmpToneModel *model = f.manager->ampToneModel();
    const QList<AmpToneModel::EffectSlot> before = model->effectSlots();

    // On or off.
    const QString switched = before.at(4).dspId;
    const bool active = !before.at(4).active;
    f.manager->setEffectActive(switched, active);
    QCOMPARE(model->effectSlots().at(4).active, active);
    f.run(0.1);
    QCOMPARE(amp->received(0x01, 0x15).size(), 1);
    QCOMPARE(effectOf(amp->currentTone(), switched)->active, active);

    // A swap with the board's values changes the model at once.
    const QString oldDrive = before.at(2).dspId;
    const QString newDrive = oldDrive == u"Overdrive"_s ? u"KlonCentaurSilver"_s : u"Overdrive"_s;
    f.manager->replaceEffect(oldDrive, newDrive, QList<float> { 0.5f, 0.5f, 0.5f });
    QCOMPARE(model->effectSlots().at(2).dspId, newDrive);
    QCOMPARE(model->effectSlots().at(2).params, (QList<float> { 0.5f, 0.5f, 0.5f }));
    QCOMPARE(model->effectSlots().at(2).active, before.at(2).active);
    f.run(0.1);
    QCOMPARE(amp->received(0x01, 0x06).size(), 1);
    QVERIFY(effectOf(amp->currentTone(), newDrive));

    // Without values only the amp is told.
    const QList<AmpToneModel::EffectSlot> held = model->effectSlots();
    const QString oldDelay = held.at(5).dspId;
    f.manager->replaceEffect(
        oldDelay, u"DelayEchoFilt"_s == oldDelay ? u"VintageDelay"_s : u"DelayEchoFilt"_s, std::nullopt);
    QCOMPARE(model->effectSlots(), held);
    f.run(0.1);
    QCOMPARE(amp->received(0x01, 0x06).size(), 2);
    QVERIFY(!effectOf(amp->currentTone(), oldDelay));
    // Every edit body ended as this amp model expects.
    QVERIFY2(amp->issues().isEmpty(), qPrintable(amp->issues().join(u'\n')));
}

void TestBLEManagerToneSend::theDisplaySummaryNotifiesOnlyRealChanges()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QCOMPARE(f.manager->ampDisplayState().name, u"No tone"_s);
    QVERIFY(f.connectTo(ampId));
    QCOMPARE(f.manager->ampDisplayState().name, amp->currentTone().meta.name);
    QVERIFY(f.manager->ampDisplayState().ampInfo);

    QSignalSpy changed(f.manager.get(), &ZozavBLEManager::ampDisplayStateChanged);
    QSignalSpy toneChanged(f.manager.get(), &ZozavBLEManager::currentToneChanged);
    ToneReference reference = savedReference(amp->currentTone());
    reference.name = u"My Lead"_s;
    f.manager->setCurrentTone(reference);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.manager->ampDisplayState().name, u"My Lead"_s);
    f.manager->setCurrentTone(reference);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(toneChanged.size(), 1);

    // Renamed under the same id: the reference is kept and shown, though
    // observers of the reference alone hear nothing.
    reference.name = u"My Lead II"_s;
    f.manager->setCurrentTone(reference);
    QCOMPARE(toneChanged.size(), 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.manager->ampDisplayState().name, u"My Lead II"_s);

    f.manager->setCurrentTone(std::nullopt);
    f.manager->ampToneModel()->setToneName(u"Edited"_s);
    QCOMPARE(f.manager->ampDisplayState().name, u"Edited"_s);
    QCOMPARE(changed.size(), 4);
}

QTEST_GUILESS_MAIN(TestBLEManagerToneSend)
#include "tst_blemanagertonesend.moc"
