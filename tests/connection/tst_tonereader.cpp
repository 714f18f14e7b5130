// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone reads on their own, on virtual time, with a recording write path:
// when a read goes out, waits or looks again, which replies count, reads
// that go quiet, the retry timer's ticks and the quiet line a waiting send
// must pass.
#include "AmpToneModel.h"
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "RecordingAmpWriter.h"
#include "SimulatedFrameWriter.h"
#include "ZozavMessageDecoder.h"
#include "ZozavToneReader.h"
#include "ZozavWaitingSend.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

class FakeWaitingSend final : public ZozavWaitingSend
{
public:
    bool waiting = false;
    int offers = 0;

    bool hasWaitingSend() const override { return waiting; }
    void offerWaitingSend() override { ++offers; }
};

struct Fixture
{
    ManualClock clock;
    ManagerStatus status;
    ZozavMessageDecoder decoder { clock };
    RecordingAmpWriter writer;
    AmpToneModel model;
    ZozavToneReader reader { clock, status, decoder, writer, model };
    FakeWaitingSend waiting;

    Fixture() { reader.setWaitingSend(&waiting); }

    void connect()
    {
        status.applyConnection(ZozavBLEConnectionEvent::connectRequested(u"Zozav 40"_s));
        status.applyConnection(ZozavBLEConnectionEvent::peripheralConnected(u"Zozav 40"_s));
        status.applyConnection(ZozavBLEConnectionEvent::characteristicsReady());
    }

    // The blocks of a tone reply of `chunks` chunks carrying `sequence`.
    static QList<QByteArray> reply(quint8 sequence, int chunks = 3)
    {
        return SimulatedFrameWriter::multiChunkMessage(
            sequence, 0x03, 0x01, QByteArray(chunks * 100, '\x41'), 100);
    }

    // One notification, handled as the manager's router does for a tone reader.
    void notify(const QByteArray &block)
    {
        reader.noteNotification();
        const bool wasReassembling = decoder.isReassembling();
        decoder.append(block);
        for (const ZozavCommand &command : decoder.takePendingMessages()) {
            if (command.cmd == 0x03 && command.sub == 0x01)
                replies.append(reader.acceptReply(command.sequence));
        }
        reader.notificationHandled(wasReassembling);
    }

    void run(double seconds) { clock.advance(seconds); }

    // Whether each tone reply that arrived counted.
    QList<bool> replies;
};

} // namespace

class TestToneReader : public QObject
{
    Q_OBJECT

private slots:
    void aReadRunsOnceAtTheEarliestTimeAsked_data();
    void aReadRunsOnceAtTheEarliestTimeAsked();
    void aReadWaitsForTheReplyInFlight();
    void aReadLooksAgainWhileAnUploadAwaitsItsAcknowledgement();
    void aReplyMadeObsoleteBySendIsDroppedOnce();
    void aCopyOfAReplyTakenIsDropped();
    void aReplyToAnOlderRequestCountsOnlyBeforeANewerOne_data();
    void aReplyToAnOlderRequestCountsOnlyBeforeANewerOne();
    void aStaleMultiChunkReadIsAbandoned_data();
    void aStaleMultiChunkReadIsAbandoned();
    void anUnansweredRequestIsAskedAgainOrGivesWay_data();
    void anUnansweredRequestIsAskedAgainOrGivesWay();
    void theRetryTimerGivesUp_data();
    void theRetryTimerGivesUp();
    void theRetryTimerStopsWithATone();
    void aWaitingSendWaitsForAQuietLine();
};

void TestToneReader::aReadRunsOnceAtTheEarliestTimeAsked_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("later, then sooner") << 2.0 << 0.25;
    QTest::newRow("sooner, then later") << 0.25 << 2.0;
}

void TestToneReader::aReadRunsOnceAtTheEarliestTimeAsked()
{
    QFETCH(double, first);
    QFETCH(double, second);
    Fixture f;
    f.connect();
    QSignalSpy stateChanged(&f.status, &ManagerStatus::stateChanged);
    f.reader.scheduleToneRefresh(first);
    f.reader.scheduleToneRefresh(second);
    // The state machine hears of the read once: a later request adds nothing.
    QVERIFY(f.status.state().transfer.isRefreshing());
    QCOMPARE(stateChanged.size(), 1);
    f.run(0.24);
    QCOMPARE(f.writer.toneRequests(), 0);
    f.run(0.02);
    QCOMPARE(f.writer.toneRequests(), 1);
    f.run(3.0);
    QCOMPARE(f.writer.toneRequests(), 1);
}

void TestToneReader::aReadWaitsForTheReplyInFlight()
{
    Fixture f;
    f.connect();
    f.reader.sendToneRequest();
    const quint8 sequence = f.writer.commands.constLast().sequence;
    f.run(1.0);

    // Within 2 s of the request and before any reply: it waits.
    f.reader.requestCurrentTone();
    QVERIFY(f.reader.isRefreshParked());
    f.run(0.5);
    QCOMPARE(f.writer.toneRequests(), 1);

    // A read under way holds it too, until its last chunk.
    const QList<QByteArray> blocks = Fixture::reply(sequence);
    f.notify(blocks.at(0));
    f.notify(blocks.at(1));
    f.run(1.0);
    QCOMPARE(f.writer.toneRequests(), 1);
    f.notify(blocks.at(2));
    QCOMPARE(f.replies, QList<bool> { true });
    QCOMPARE(f.writer.toneRequests(), 2);
    QVERIFY(!f.reader.isRefreshParked());

    // A reply ends the wait for one: the next read goes at once.
    f.notify(Fixture::reply(f.writer.commands.constLast().sequence, 1).constFirst());
    f.reader.requestCurrentTone();
    QCOMPARE(f.writer.toneRequests(), 3);
}

void TestToneReader::aReadLooksAgainWhileAnUploadAwaitsItsAcknowledgement()
{
    Fixture f;
    f.connect();
    f.status.apply(ZozavBLEManagerEvent::toneSendStarted(std::nullopt));
    f.status.apply(ZozavBLEManagerEvent::toneSendDispatched());
    QVERIFY(f.status.state().transfer.isAwaitingPresetAck());

    f.reader.scheduleToneRefresh(0.0);
    f.run(0.05);
    for (int i = 0; i < 10; ++i) {
        f.run(0.1);
        QVERIFY(f.reader.scheduledToneRefreshAt());
        QVERIFY(*f.reader.scheduledToneRefreshAt() - f.clock.elapsed() <= 0.1);
    }
    QCOMPARE(f.writer.toneRequests(), 0);

    f.status.apply(ZozavBLEManagerEvent::toneSendPresetAckReceived());
    f.run(0.1);
    QCOMPARE(f.writer.toneRequests(), 1);
    QVERIFY(!f.reader.scheduledToneRefreshAt());
}

void TestToneReader::aReplyMadeObsoleteBySendIsDroppedOnce()
{
    Fixture f;
    f.connect();
    f.reader.sendToneRequest();
    const quint8 held = *f.reader.pendingToneRefreshSequence();
    QCOMPARE(held, f.writer.commands.constLast().sequence);

    // A send 1 s later: that request's reply would show the old tone.
    f.run(1.0);
    f.reader.giveWayToSend();
    QVERIFY(f.reader.invalidatedToneRefreshSequences().contains(held));
    QVERIFY(!f.reader.pendingToneRefreshSequence());
    QVERIFY(!f.reader.acceptReply(held));
    // Dropped once: the number is free again.
    QVERIFY(f.reader.acceptReply(held));

    // A reply with another number leaves the pending request waiting.
    f.reader.sendToneRequest();
    const quint8 pending = *f.reader.pendingToneRefreshSequence();
    QVERIFY(f.reader.acceptReply(ZozavMessageEncoder::nextSequence(pending)));
    QCOMPARE(f.reader.pendingToneRefreshSequence(), std::optional<quint8>(pending));
    QVERIFY(f.reader.acceptReply(pending));
    QVERIFY(!f.reader.pendingToneRefreshSequence());

    // Made obsolete and never answered: a new request with the same number
    // is answered normally.
    f.reader.sendToneRequest();
    const quint8 lost = *f.reader.pendingToneRefreshSequence();
    f.reader.giveWayToSend();
    while (f.writer.nextSequence() != lost)
        f.writer.sendCommand(0x02, 0x1A, QByteArray::fromHex("01120001"), true);
    f.reader.sendToneRequest();
    QVERIFY(f.reader.invalidatedToneRefreshSequences().isEmpty());
    QVERIFY(f.reader.acceptReply(lost));

    // A send long after the request leaves it as it is.
    f.run(2.5);
    f.reader.sendToneRequest();
    f.run(2.1);
    f.reader.giveWayToSend();
    QVERIFY(f.reader.invalidatedToneRefreshSequences().isEmpty());
    QVERIFY(f.reader.pendingToneRefreshSequence());
}

void TestToneReader::aCopyOfAReplyTakenIsDropped()
{
    // A reply that reaches the application twice: the copy, perhaps late,
    // shows the amp as it was then.
    Fixture f;
    f.connect();
    f.reader.sendToneRequest();
    const quint8 first = *f.reader.pendingToneRefreshSequence();
    QVERIFY(f.reader.acceptReply(first));
    QVERIFY(!f.reader.acceptReply(first));
    f.reader.sendToneRequest();
    const quint8 second = *f.reader.pendingToneRefreshSequence();
    QVERIFY(!f.reader.acceptReply(first));
    QVERIFY(f.reader.acceptReply(second));

    // A request that uses the number again is answered normally.
    while (f.writer.nextSequence() != first)
        f.writer.sendCommand(0x02, 0x1A, QByteArray::fromHex("01120001"), true);
    f.reader.sendToneRequest();
    QVERIFY(f.reader.acceptReply(first));
    QVERIFY(!f.reader.pendingToneRefreshSequence());
}

void TestToneReader::aReplyToAnOlderRequestCountsOnlyBeforeANewerOne_data()
{
    // Two requests out, the second 2.5 s after the first; which replies come
    // (0 the first request's, 1 the second's), in the order they come, and
    // whether each counts.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<bool>>("counted");
    QTest::newRow("in turn") << QList<int> { 0, 1 } << QList<bool> { true, true };
    QTest::newRow("out of turn") << QList<int> { 1, 0 } << QList<bool> { true, false };
    // Until the newer request is answered the older reply is the amp's
    // latest word; the newer one is still awaited.
    QTest::newRow("the older alone") << QList<int> { 0 } << QList<bool> { true };
    QTest::newRow("the newer alone") << QList<int> { 1 } << QList<bool> { true };
}

void TestToneReader::aReplyToAnOlderRequestCountsOnlyBeforeANewerOne()
{
    QFETCH(QList<int>, answers);
    QFETCH(QList<bool>, counted);
    Fixture f;
    f.connect();
    QList<quint8> requests;
    for (int i = 0; i < 2; ++i) {
        f.reader.sendToneRequest();
        requests.append(*f.reader.pendingToneRefreshSequence());
        f.run(2.5);
    }
    QList<bool> taken;
    for (const int answer : std::as_const(answers))
        taken.append(f.reader.acceptReply(requests.at(answer)));
    QCOMPARE(taken, counted);
    QCOMPARE(f.reader.pendingToneRefreshSequence().has_value(), !answers.contains(1));
}

void TestToneReader::aStaleMultiChunkReadIsAbandoned_data()
{
    QTest::addColumn<double>("quiet");
    QTest::addColumn<bool>("stale");
    QTest::newRow("4.9 s") << 4.9 << false;
    QTest::newRow("5.1 s") << 5.1 << true;
}

void TestToneReader::aStaleMultiChunkReadIsAbandoned()
{
    QFETCH(double, quiet);
    QFETCH(bool, stale);
    Fixture f;
    f.connect();
    f.reader.sendToneRequest();
    f.notify(Fixture::reply(f.writer.commands.constLast().sequence).constFirst());
    f.run(quiet);

    f.reader.requestCurrentTone();
    QCOMPARE(f.writer.toneRequests(), stale ? 2 : 1);
    QCOMPARE(f.decoder.isReassembling(), !stale);
    QCOMPARE(f.reader.isRefreshParked(), !stale);
    QCOMPARE(f.reader.lastStaleReassemblyResetAt().has_value(), stale);
}

void TestToneReader::anUnansweredRequestIsAskedAgainOrGivesWay_data()
{
    QTest::addColumn<bool>("sendWaits");
    QTest::addColumn<bool>("chunkArrives");
    QTest::newRow("request unanswered") << false << false;
    QTest::newRow("request unanswered, a send waits") << true << false;
    QTest::newRow("reply cut off") << false << true;
    QTest::newRow("reply cut off, a send waits") << true << true;
}

void TestToneReader::anUnansweredRequestIsAskedAgainOrGivesWay()
{
    QFETCH(bool, sendWaits);
    QFETCH(bool, chunkArrives);
    Fixture f;
    f.connect();
    f.reader.sendToneRequest();
    if (chunkArrives) {
        f.run(1.0);
        f.notify(Fixture::reply(f.writer.commands.constLast().sequence).constFirst());
    }
    // A read asked for meanwhile waits behind it.
    f.reader.scheduleToneRefresh(0.5);
    f.run(1.0);
    QVERIFY(f.reader.isRefreshParked());
    f.waiting.waiting = sendWaits;

    // Looked at 5.25 s after the request or the last chunk.
    const double lookedAt = chunkArrives ? 6.25 : 5.25;
    f.run(lookedAt - f.clock.elapsed() - 0.01);
    QCOMPARE(f.writer.toneRequests(), 1);
    QCOMPARE(f.waiting.offers, 0);
    f.run(0.02);
    QCOMPARE(f.writer.toneRequests(), sendWaits ? 1 : 2);
    QCOMPARE(f.waiting.offers, sendWaits ? 1 : 0);
    QVERIFY(!f.reader.isRefreshParked());
    if (!sendWaits)
        QVERIFY(!f.decoder.isReassembling());
}

void TestToneReader::theRetryTimerGivesUp_data()
{
    QTest::addColumn<bool>("dataArrives");
    QTest::addColumn<int>("lastTick");
    QTest::addColumn<int>("requests");
    // One request on every tick whose last request is 2 s old.
    QTest::newRow("silent amp") << false << 10 << 5;
    QTest::newRow("data but no tone") << true << 31 << 15;
}

void TestToneReader::theRetryTimerGivesUp()
{
    QFETCH(bool, dataArrives);
    QFETCH(int, lastTick);
    QFETCH(int, requests);
    Fixture f;
    f.connect();
    QSignalSpy silent(&f.reader, &ZozavToneReader::ampStaysSilent);
    f.reader.startToneRetryTimer();
    if (dataArrives)
        f.reader.noteNotification();
    f.run(lastTick - 0.5);
    QCOMPARE(silent.size(), 0);
    QVERIFY(f.reader.isToneRetryTimerRunning());
    QCOMPARE(f.writer.toneRequests(), requests);
    f.run(1.0);
    QCOMPARE(silent.size(), 1);
    QVERIFY(!f.reader.isToneRetryTimerRunning());

    // The link is reset then: nothing more is asked, not even the request
    // left unanswered.
    f.reader.reset();
    QVERIFY(!f.reader.hasReceivedAnyData());
    QVERIFY(f.reader.isIdle());
    f.run(30.0);
    QCOMPARE(f.writer.toneRequests(), requests);
}

void TestToneReader::theRetryTimerStopsWithATone()
{
    Fixture f;
    f.status.applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(u"Zozav 40"_s));
    QSignalSpy silent(&f.reader, &ZozavToneReader::ampStaysSilent);
    f.reader.startToneRetryTimer();
    // Still asking while the remembered amp is awaited.
    f.run(2.5);
    QCOMPARE(f.writer.toneRequests(), 1);
    AmpToneModel::EffectSlot amp;
    amp.dspId = u"Twin"_s;
    amp.params = { 0.5f };
    f.model.load(u"Loaded"_s, { amp }, true);
    f.run(1.0);
    QVERIFY(!f.reader.isToneRetryTimerRunning());
    f.run(1.0);

    // Connecting (not yet connected) stops it too.
    f.model.reset();
    f.reader.startToneRetryTimer();
    f.status.applyConnection(ZozavBLEConnectionEvent::connectRequested(u"Zozav 40"_s));
    f.run(1.0);
    QVERIFY(!f.reader.isToneRetryTimerRunning());
    // (the request left unanswered is looked at 5.25 s after it, at 6.25 s)
    f.run(0.5);
    QCOMPARE(f.writer.toneRequests(), 1);
    QCOMPARE(silent.size(), 0);
}

void TestToneReader::aWaitingSendWaitsForAQuietLine()
{
    Fixture f;
    f.connect();
    // No read was ever abandoned: the line counts as quiet.
    f.reader.noteNotification();
    QVERIFY(f.reader.canDispatchDeferred());

    f.reader.sendToneRequest();
    f.notify(Fixture::reply(f.writer.commands.constLast().sequence).constFirst());
    f.run(5.1);
    QVERIFY(f.reader.holdsSendBack() == false); // stale: abandoned, holds nothing back
    QCOMPARE(f.reader.lastStaleReassemblyResetAt(), std::optional<double>(f.clock.elapsed()));
    // 0.4 s after the abandoned read ...
    QVERIFY(!f.reader.canDispatchDeferred());
    f.run(0.39);
    QVERIFY(!f.reader.canDispatchDeferred());
    f.run(0.02);
    QVERIFY(f.reader.canDispatchDeferred());
    // ... and 0.4 s after the last notification since.
    f.reader.noteNotification();
    f.run(0.39);
    QVERIFY(!f.reader.canDispatchDeferred());
    f.run(0.02);
    QVERIFY(f.reader.canDispatchDeferred());
}

QTEST_GUILESS_MAIN(TestToneReader)
#include "tst_tonereader.moc"
