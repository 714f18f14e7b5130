// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole-tone sends on their own, on virtual time, with a recording write path
// and a fallback amp (everything at once, ended by the preset-switch
// acknowledgement): the queue of one, the line freed at an upload's end, the
// read back that confirms an upload, and a failed send.
#include "SendPartsFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedFrameWriter.h"
#include "SimulatedToneBody.h"
#include "ToneSendHelpers.h"
#include "Zozav2ToneUploader.h"
#include "ZozavSendCoordinator.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;
using DispatchResult = ZozavSendCoordinator::DeferredDispatchResult;

Q_DECLARE_METATYPE(ZozavSendCoordinator::DeferredDispatchResult)

namespace {

struct Fixture : SendPartsFixture
{
    // The names of the tones sent with a reference, in order.
    QStringList told;
    int baselines = 0;
    const ZozavTonePayload base = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);

    Fixture()
    {
        QObject::connect(&sends, &ZozavSendCoordinator::toneSent,
            [this](const ToneReference &reference) { told.append(reference.name); });
        QObject::connect(&sends, &ZozavSendCoordinator::nextToneIsBaseline, [this] { ++baselines; });
    }

    const ZozavAmpStrategy &strategy() const { return amp.strategy(); }

    ZozavTonePayload tone(const QString &name, float value) const { return variantTone(base, name, value); }

    qsizetype presetSwitches() const { return writer.sent(0x01, 0x38).size(); }

    // The amp acknowledges the preset switch, as the router hands it on.
    void acknowledgePresetSwitch()
    {
        status.apply(ZozavBLEManagerEvent::toneSendPresetAckReceived());
        sends.handlePresetSwitchAcknowledged(strategy());
    }

    // The amp answers the last tone request holding `onAmp`, as the tone
    // sync hands the reply on.
    void answerRead(const ZozavTonePayload &onAmp)
    {
        const quint8 sequence = writer.sent(0x02, 0x01).constLast().sequence;
        QVERIFY(reader.acceptReply(sequence));
        const ZozavParsedTone parsed
            = strategy().parse(SimulatedToneBody::compose(onAmp, SimulatedToneBody::Layout::general));
        QVERIFY(parsed.succeeded());
        const std::optional<ZozavSendCoordinator::ReadBack> readBack = sends.takeReadBack(sequence, parsed);
        for (const ZozavBLEManagerEvent &event : ManagerState::payloadEvents(status.state().transfer, true))
            status.apply(event);
        if (readBack)
            sends.settleReadBack(*readBack);
        sends.followAmpTone(sequence, parsed);
        sends.offerDeferredSend();
    }

    // Makes the reads abandon a multi-chunk reply gone quiet, just now.
    void abandonStaleRead()
    {
        decoder.append(SimulatedFrameWriter::multiChunkMessage(0x21, 0x03, 0x01, QByteArray(300, 'x'), 100)
                           .constFirst());
        clock.advance(5.1);
        QVERIFY(!reader.holdsSendBack());
    }
};

} // namespace

class TestSendCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void aSendDuringAnUploadWaitsAndAThirdIsDropped();
    void theFreedLineTakesTheWaitingSendBeforeARead_data();
    void theFreedLineTakesTheWaitingSendBeforeARead();
    void theWaitingSendIsOfferedOnlyWhenTheLinkAndTheLineAllow_data();
    void theWaitingSendIsOfferedOnlyWhenTheLinkAndTheLineAllow();
    void aReadBackConfirmsTheUploadOrSendsItAgain();
    void aFailedSendLeavesTheBoardToShowTheAmp();
    void aChunkAckedUploadResumesWhenTheLinkTakesWrites();
    void theEndOfALinkDropsTheUploadAndTheWaitingSend();
};

void TestSendCoordinator::aSendDuringAnUploadWaitsAndAThirdIsDropped()
{
    Fixture f;
    const ZozavTonePayload first = f.tone(u"First"_s, 0.25f);
    const ZozavTonePayload second = f.tone(u"Second"_s, 0.5f);
    const ZozavTonePayload third = f.tone(u"Third"_s, 0.75f);
    f.sends.sendTone(first, savedReference(first));
    QVERIFY(f.status.state().transfer.isAwaitingPresetAck());
    const qsizetype blocks = f.writer.blocks.size();
    QVERIFY(blocks > 0);
    f.sends.sendTone(second, savedReference(second));
    f.sends.sendTone(third, savedReference(third));
    QCOMPARE(f.writer.blocks.size(), blocks);
    QCOMPARE(f.told, QStringList { u"First"_s });
    QCOMPARE(f.sends.currentTone()->name, u"First"_s);
    QVERIFY(f.sends.hasWaitingSend());
    QVERIFY(!f.sends.isIdle());

    // The first reaches its end: the line is free, and the second goes at
    // once, taking the place of the read that would show the first.
    f.acknowledgePresetSwitch();
    QCOMPARE(f.told, (QStringList { u"First"_s, u"Second"_s }));
    QCOMPARE(f.writer.blocks.size(), 2 * blocks);
    QVERIFY(!f.sends.hasWaitingSend());
    f.acknowledgePresetSwitch();
    f.run(0.3);
    f.answerRead(second);
    QVERIFY(f.sends.isIdle());
    QCOMPARE(f.sends.currentTone()->name, u"Second"_s);
    f.run(10.0);
    QCOMPARE(f.told, (QStringList { u"First"_s, u"Second"_s }));
    QCOMPARE(f.presetSwitches(), 2);
}

void TestSendCoordinator::theFreedLineTakesTheWaitingSendBeforeARead_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("a send waits") << true;
    QTest::newRow("nothing waits") << false;
}

void TestSendCoordinator::theFreedLineTakesTheWaitingSendBeforeARead()
{
    QFETCH(bool, waiting);
    Fixture f;
    const ZozavTonePayload first = f.tone(u"First"_s, 0.25f);
    f.sends.sendTone(first, std::nullopt);
    if (waiting)
        f.sends.sendTone(f.tone(u"Next"_s, 0.5f), std::nullopt);
    f.acknowledgePresetSwitch();
    // The waiting tone takes the place of the read that shows the first.
    QCOMPARE(f.reader.scheduledToneRefreshAt().has_value(), !waiting);
    f.run(1.0);
    QCOMPARE(f.presetSwitches(), waiting ? 2 : 1);
    QCOMPARE(f.writer.toneRequests(), waiting ? 0 : 1);
}

void TestSendCoordinator::theWaitingSendIsOfferedOnlyWhenTheLinkAndTheLineAllow_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("inFlight");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<DispatchResult>("result");
    QTest::addColumn<bool>("stillQueued");
    QTest::newRow("dispatched") << true << false << true << true << DispatchResult::dispatched << false;
    QTest::newRow("blocked") << true << false << true << false << DispatchResult::blocked << true;
    QTest::newRow("nothing queued") << true << false << false << true << DispatchResult::none << false;
    QTest::newRow("not connected") << false << false << true << true << DispatchResult::none << true;
    QTest::newRow("transfer in flight") << true << true << true << true << DispatchResult::none << true;
}

void TestSendCoordinator::theWaitingSendIsOfferedOnlyWhenTheLinkAndTheLineAllow()
{
    QFETCH(bool, connected);
    QFETCH(bool, inFlight);
    QFETCH(bool, queued);
    QFETCH(bool, quiet);
    QFETCH(DispatchResult, result);
    QFETCH(bool, stillQueued);
    Fixture f;
    if (!quiet)
        f.abandonStaleRead();
    if (queued) {
        // Held back by a multi-chunk reply under way, which then ends.
        const QList<QByteArray> reply
            = SimulatedFrameWriter::multiChunkMessage(0x22, 0x03, 0x01, QByteArray(300, 'y'), 100);
        f.decoder.append(reply.at(0));
        const ZozavTonePayload tone = f.tone(u"Queued"_s, 0.5f);
        f.sends.sendTone(tone, savedReference(tone));
        QVERIFY(f.sends.hasWaitingSend());
        f.decoder.append(reply.at(1));
        f.decoder.append(reply.at(2));
        f.decoder.takePendingMessages();
        QVERIFY(!f.decoder.isReassembling());
    }

    QCOMPARE(f.sends.dispatchDeferredIfPossible(connected, inFlight), result);
    QCOMPARE(f.sends.hasWaitingSend(), stillQueued);
    QCOMPARE(f.presetSwitches(), result == DispatchResult::dispatched ? 1 : 0);
    if (result == DispatchResult::blocked) {
        // Tried again every 0.1 s until the line has been quiet for 0.4 s.
        f.run(0.35);
        QVERIFY(f.sends.hasWaitingSend());
        f.run(0.2);
        QVERIFY(!f.sends.hasWaitingSend());
        QCOMPARE(f.told, QStringList { u"Queued"_s });
    }
}

void TestSendCoordinator::aReadBackConfirmsTheUploadOrSendsItAgain()
{
    Fixture f;
    const ZozavTonePayload before = f.base;
    const ZozavTonePayload tone = f.tone(u"Confirmed"_s, 0.375f);
    const ToneReference reference = savedReference(tone);
    QSignalSpy clean(&f.sends, &ZozavSendCoordinator::cleanOperation);
    f.sends.sendTone(tone, reference);
    QCOMPARE(f.baselines, 1);
    f.acknowledgePresetSwitch();
    QVERIFY(!f.status.state().transfer.isTransferInFlight());
    QVERIFY(!f.sends.isIdle());
    // The read back goes out 0.25 s after the acknowledgement.
    f.run(0.24);
    QCOMPARE(f.writer.toneRequests(), 0);
    f.run(0.02);
    QCOMPARE(f.writer.toneRequests(), 1);

    // The amp still holds the old tone: the upload goes out again, and the
    // tone that follows is a new baseline.
    f.sends.setCurrentTone(std::nullopt);
    f.answerRead(before);
    QCOMPARE(f.presetSwitches(), 2);
    QVERIFY(f.status.state().transfer.isAwaitingPresetAck());
    QCOMPARE(f.baselines, 2);
    QCOMPARE(f.logStore.named(u"transfer"_s, u"upload_retry"_s).size(), 1);

    // Now it holds it: the upload is over, the board names it, and a retried
    // upload is no clean operation.
    f.acknowledgePresetSwitch();
    f.run(0.3);
    f.answerRead(tone);
    QVERIFY(f.sends.isIdle());
    QCOMPARE(f.sends.currentTone(), std::optional<ToneReference>(reference));
    QCOMPARE(f.logStore.named(u"transfer"_s, u"upload_confirmed"_s).size(), 1);
    QCOMPARE(clean.size(), 0);
}

void TestSendCoordinator::aFailedSendLeavesTheBoardToShowTheAmp()
{
    Fixture f;
    QSignalSpy desynced(&f.sends, &ZozavSendCoordinator::desynced);
    const ZozavTonePayload tone = f.tone(u"Unanswered"_s, 0.5f);
    const ZozavTonePayload onAmp = f.tone(u"Kept"_s, 0.25f);
    f.sends.sendTone(tone, savedReference(tone));
    // Three attempts of 4 s, none acknowledged: before the send is named
    // failed, the amp is read.
    f.run(12.01);
    QVERIFY(!f.status.lastError());
    QVERIFY(!f.status.state().transfer.isTransferInFlight());
    QCOMPARE(f.writer.toneRequests(), 0);
    f.run(0.25);
    QCOMPARE(f.writer.toneRequests(), 1);
    f.answerRead(onAmp);
    QCOMPARE(f.status.lastError(), std::optional<QString>(Zozav2ToneUploader::sendFailedText()));
    QVERIFY(!f.sends.currentTone());
    QCOMPARE(desynced.size(), 1);
    QCOMPARE(f.presetSwitches(), 3);
    QCOMPARE(f.baselines, 2);
    // The amp's tone is read, whole, after the model's delay for a read
    // after an upload, and again until the replies to three of those reads
    // agree (the reply that failed the send is not one of them).
    QVERIFY(!f.sends.isIdle());
    for (int read = 2; read <= 4; ++read) {
        QVERIFY(!f.sends.isIdle());
        f.run(read == 2 ? 0.25 : 1.0);
        QCOMPARE(f.writer.toneRequests(), read);
        QVERIFY(f.reader.takeWholeRead(f.writer.sent(0x02, 0x01).constLast().sequence));
        f.answerRead(onAmp);
    }
    QVERIFY(f.sends.isIdle());
    f.run(10.0);
    QCOMPARE(f.writer.toneRequests(), 4);
}

void TestSendCoordinator::aChunkAckedUploadResumesWhenTheLinkTakesWrites()
{
    Fixture f;
    f.amp.model = ZozavAmpModel::Zozav2;
    f.writer.ready = false;
    f.sends.sendTone(f.tone(u"Chunked"_s, 0.5f), std::nullopt);
    QVERIFY(f.writer.blocks.isEmpty());
    f.writer.ready = true;
    f.sends.linkTakesWritesAgain();
    QCOMPARE(f.writer.blocks.size(), 1);
    // Waiting for that block's acknowledgement, the next one waits too.
    f.sends.linkTakesWritesAgain();
    QCOMPARE(f.writer.blocks.size(), 1);
    // Acknowledged, the next goes a moment later, and the link's word
    // meanwhile writes nothing more.
    f.sends.handleChunkAck();
    f.sends.linkTakesWritesAgain();
    QCOMPARE(f.writer.blocks.size(), 1);
    f.run(Zozav2ToneUploader::Configuration {}.chunkAckSettleDelay);
    QCOMPARE(f.writer.blocks.size(), 2);

    // Another model's upload is not resumed by the link.
    Fixture other;
    other.writer.ready = false;
    other.sends.sendTone(other.tone(u"Direct"_s, 0.5f), std::nullopt);
    const qsizetype blocks = other.writer.blocks.size();
    other.sends.linkTakesWritesAgain();
    QCOMPARE(other.writer.blocks.size(), blocks);
}

void TestSendCoordinator::theEndOfALinkDropsTheUploadAndTheWaitingSend()
{
    Fixture f;
    f.sends.sendTone(f.tone(u"Dropped"_s, 0.25f), std::nullopt);
    f.sends.sendTone(f.tone(u"Waiting"_s, 0.5f), std::nullopt);
    f.sends.reset();
    f.status.applyConnection(ZozavBLEConnectionEvent::disconnected());
    QVERIFY(f.sends.isIdle());
    QVERIFY(!f.sends.hasWaitingSend());
    const qsizetype writes = f.writer.blocks.size() + f.writer.commands.size();
    f.run(30.0);
    QCOMPARE(f.writer.blocks.size() + f.writer.commands.size(), writes);
    QVERIFY(f.status.lastError().value_or(QString()).isEmpty());

    // Without a link nothing is sent or held.
    f.sends.sendTone(f.tone(u"Nowhere"_s, 0.5f), savedReference(f.tone(u"Nowhere"_s, 0.5f)));
    QVERIFY(f.sends.isIdle());
    QVERIFY(f.told.isEmpty());
}

QTEST_GUILESS_MAIN(TestSendCoordinator)
#include "tst_sendcoordinator.moc"
