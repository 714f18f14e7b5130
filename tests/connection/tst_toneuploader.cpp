// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"
#include "Zozav2ToneUploader.h"
#include "ZozavAmpStrategy.h"
#include "ZozavAmpWriter.h"
#include "ZozavPayloadPreparer.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using ReadBackResult = Zozav2ToneUploader::ReadBackResult;

namespace {

// The three model strategies are fetched once and shared by every test. Their traces show how they
// differ: Zozav 2 uploads in acknowledged chunks and then does a live-sync handshake, Zozav GO
// sends direct blocks that each wait for an acknowledgement, and the fallback writes every block
// at once.
const ZozavAmpStrategy &zozav2 = ZozavAmpStrategy::forModel(ZozavAmpModel::Zozav2);
const ZozavAmpStrategy &zozavGO = ZozavAmpStrategy::forModel(ZozavAmpModel::ZozavGO);
const ZozavAmpStrategy &fallback = ZozavAmpStrategy::forModel(ZozavAmpModel::Unknown);

// Direct upload with blocks 30 ms apart and the preset switch 80 ms after
// the last, finishing on the preset switch acknowledgement.
ZozavAmpStrategy pacedStrategy()
{
    // Starts from the full fallback strategy and overrides only pacing and retries. In
    // pacedDirectMode the blocks go out at 0.000, 0.030 and 0.060, and the preset switch follows
    // at 0.170, which is 0.060 + 0.030 + 0.080.
    ZozavAmpStrategy paced = ZozavAmpStrategy::FullFallbackStrategy;
    paced.maxToneSendRetries = 1;
    paced.nonChunkedBlockInterval = 0.03;
    paced.nonChunkedPresetSwitchDelay = 0.08;
    paced.ignoresPayloadsWhileSending = false;
    paced.hardwareChangeRefreshDelay = std::nullopt;
    return paced;
}

// Builds a minimal tone with one active Twin slot holding two values and a fixed id, so only the
// name differs between tones. The fake encoder ignores this content. Only the tests that use the
// real encoder depend on it.
ZozavTonePayload tone(const QString &name)
{
    ZozavTonePayload payload;
    payload.meta.name = name;
    payload.meta.id = u"4B0C6D7E-1F2A-4B3C-8D9E-0A1B2C3D4E5F"_s;
    payload.sigpath = { { true, u"Twin"_s, { { 0, 0.5f }, { 1, 0.25f } } } };
    return payload;
}

// An uploader whose every write and signal becomes one line, stamped with
// the clock's time, in `log`.  Tones are "encoded" as `blockCount` short
// blocks.
struct Fixture final : ZozavAmpWriter, ZozavPayloadPreparer
{
    // The clock drives every uploader timer. advance() fires whatever falls due, and
    // pendingCount() tells the tests whether any timer is left scheduled after an upload ends or
    // is cancelled.
    ManualClock clock;
    // Held by pointer so that a test can rebuild the uploader with another configuration, or
    // destroy it to check that its timers go with it.
    std::unique_ptr<Zozav2ToneUploader> uploader;
    QStringList log;
    // The number of blocks the fake encoder returns. Each block is named "block-N", which is seven
    // bytes, so every fake chunk_sent event reads bytes=7.
    int blockCount = 3;
    // Returned by isWritePathReady(). Tests set it false to make the uploader hold its blocks as
    // if the link were busy.
    bool writePathReady = true;
    // Mutable because preparePayloadForSend() is const. It counts one preparation per attempt: a
    // start plus one retry gives 2, and a start plus two retries gives 3.
    mutable int prepared = 0;
    // The shared-sequence flag passed to the encoder for each attempt. Zozav 2 passes true, while
    // Zozav GO and the paced strategy pass false.
    QList<bool> sharedSequenceFlags;
    // The chunk size the uploader asks the encoder for. In the Zozav 2 upload it is 128.
    QList<int> chunkSizes;
    // Every block written, as written.
    QList<QByteArray> written;

    // fakeEncoder swaps in a block list of known size. confirmsByReadBack makes an upload wait for
    // the amp's tone to be read back before it ends. configure edits the configuration last, so it
    // can undo the zero settle delay set below.
    explicit Fixture(bool fakeEncoder = true, bool confirmsByReadBack = false,
        const std::function<void(Zozav2ToneUploader::Configuration &)> &configure = {})
    {
        // Built fresh here, so every field not set below keeps the uploader's own default.
        Zozav2ToneUploader::Configuration configuration;
        configuration.confirmsByReadBack = confirmsByReadBack;
        // The block after an acknowledgement goes at once, so that the
        // traces show the rest plainly; the pause has tests of its own.
        configuration.chunkAckSettleDelay = 0;
        // Runs after the settle delay is set, so a test's own configuration wins.
        if (configure)
            configure(configuration);
        // The fixture serves as both the writer and the payload preparer, so every write and every
        // preparation lands in this object's log and counters.
        uploader = std::make_unique<Zozav2ToneUploader>(clock, *this, *this, configuration);
        Zozav2ToneUploader *u = uploader.get();
        // Each signal becomes one line in the log. The expected traces in the tests are therefore
        // the exact sequence and timing of the uploader's writes and signals.
        QObject::connect(u, &Zozav2ToneUploader::transition,
            [this](const ZozavBLEManagerEvent &event) { add(event.description()); });
        QObject::connect(u, &Zozav2ToneUploader::readBeforeSwitch, [this] { add(u"read before switch"_s); });
        QObject::connect(u, &Zozav2ToneUploader::scheduleRefresh,
            [this](double delay) { add(u"refresh "_s + QString::number(delay)); });
        QObject::connect(u, &Zozav2ToneUploader::readyForNext, [this](std::optional<double> readAfter) {
            add(readAfter ? u"next, else refresh "_s + QString::number(*readAfter) : u"next"_s);
        });
        QObject::connect(u, &Zozav2ToneUploader::desynced, [this] { add(u"desynced"_s); });
        QObject::connect(u, &Zozav2ToneUploader::cleanOperation, [this] { add(u"clean op"_s); });
        QObject::connect(u, &Zozav2ToneUploader::resending, [this] { add(u"resend"_s); });
        QObject::connect(
            u, &Zozav2ToneUploader::failed, [this](const QString &text) { add(u"error "_s + text); });
        // Fields are joined in the container's own iteration order. The expected lines (bytes,
        // mode, remaining; reason, retries) depend on that order.
        QObject::connect(u, &Zozav2ToneUploader::event,
            [this](const QString &name, const Zozav2ToneUploader::Fields &fields) {
                QStringList parts { u"event "_s + name };
                for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                    parts << it.key() + u'=' + it.value();
                add(parts.join(u' '));
            });
        // Only the fake encoder records the shared flag and chunk size. With the real encoder both
        // lists stay empty, and blocks carry real bytes.
        if (fakeEncoder) {
            uploader->setBlockEncoder([this](const ZozavTonePayload &, bool shared, int chunkSize) {
                sharedSequenceFlags << shared;
                chunkSizes << chunkSize;
                QList<QByteArray> blocks;
                for (int i = 0; i < blockCount; ++i)
                    blocks << "block-" + QByteArray::number(i);
                return std::optional(blocks);
            });
        }
    }

    // --- ZozavAmpWriter ---
    void writeToAmp(const QByteArray &block) override
    {
        // Kept byte for byte so that the encoder tests can inspect header bytes of every block
        // written.
        written << block;
        // Fake blocks are logged by name and real blocks by size, which keeps real-encoder traces
        // readable.
        add(u"send "_s
            + (block.startsWith("block") ? QString::fromLatin1(block) : QString::number(block.size())));
    }
    // The two commands the tests look for are matched exactly and given names. A change in
    // command, subcommand, data or raw flag falls through to the numeric line, so any such change
    // breaks the traces visibly.
    void sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw) override
    {
        if (cmd == 0x01 && sub == 0x38 && data == QByteArray::fromHex("007f") && !raw)
            add(u"preset switch"_s);
        else if (cmd == 0x02 && sub == 0x1A && data == QByteArray::fromHex("01120001") && raw)
            add(u"live sync"_s);
        else
            add(u"command %1 %2 %3%4"_s.arg(cmd).arg(sub).arg(
                QString::fromLatin1(data.toHex()), raw ? u" raw"_s : QString()));
    }
    // Fixed at 1. The tests in ownEncoderNumbersUploadsOnItsOwn show the real encoder counting its
    // own sequence, independent of this value.
    quint8 nextSequence() const override { return 1; }
    bool isWritePathReady() const override { return writePathReady; }

    // --- ZozavPayloadPreparer ---
    ZozavTonePayload preparePayloadForSend(const ZozavTonePayload &payload) const override
    {
        // Passes the payload through unchanged. Only the count matters.
        ++prepared;
        return payload;
    }

    // Stamps each line with the clock time to three decimals, so an event at 0.65 s reads "0.650".
    // Traces therefore also pin down timing.
    void add(const QString &line) { log << QString::number(clock.elapsed(), 'f', 3) + u' ' + line; }

    // Starts an upload with no tone id, using the given strategy and a tone built by tone().
    void start(const ZozavAmpStrategy &strategy, const QString &name = u"New tone"_s)
    {
        uploader->startUpload(tone(name), std::nullopt, strategy);
    }

    // The log so far; the log starts again empty.
    QStringList take()
    {
        // Copies and then clears the log, so each take() returns only what happened since the last
        // one. Tests use it to skip setup lines.
        const QStringList lines = log;
        log.clear();
        return lines;
    }
};

// The error text expected for timeout and mismatch failures. The unencodable failure in
// toneTheFormatCannotCarryFailsAtOnce has its own text.
const QString failedText = u"Tone send failed — Bluetooth Audio may be causing interference"_s;

} // namespace

// Each test drives the uploader by hand through the clock and its handle* calls, then compares the
// logged trace line by line.
class ToneUploaderTest : public QObject
{
    Q_OBJECT

private slots:
    // Acks arrive at 0.05, 0.10 and 0.15. The switch follows at 0.650, 0.5 s after the last ack.
    // Live sync goes 0.15 s later, at 0.800, and the reply at 0.900 makes the operation clean.
    void zozav2WithChunkAcksAndLiveSync()
    {
        Fixture f;
        f.start(zozav2);
        for (int i = 0; i < 3; ++i) {
            f.clock.advance(0.05);
            f.uploader->handleChunkAck();
        }
        // At 0.85 the live sync has gone out but no reply has arrived, so the phase is
        // awaitingLiveSync.
        f.clock.advance(0.7);
        QCOMPARE(
            f.uploader->zozav2PostSendPhase(), Zozav2ToneUploader::Zozav2PostSendPhase::awaitingLiveSync);
        f.clock.advance(0.05);
        f.uploader->finishUpload(true); // the live-sync reply
        // Twenty idle seconds must add nothing, since the upload has ended and no timer is left.
        f.clock.advance(20);

        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=chunk_acked uses_post_send_handshake=true"_s,
                u"0.000 send block-0"_s,
                u"0.000 event chunk_sent bytes=7 mode=chunk_acked remaining=2"_s,
                u"0.050 event chunk_acknowledged mode=chunk_acked"_s,
                u"0.050 send block-1"_s,
                u"0.050 event chunk_sent bytes=7 mode=chunk_acked remaining=1"_s,
                u"0.100 event chunk_acknowledged mode=chunk_acked"_s,
                u"0.100 send block-2"_s,
                u"0.100 event chunk_sent bytes=7 mode=chunk_acked remaining=0"_s,
                u"0.150 event chunk_acknowledged mode=chunk_acked"_s,
                u"0.650 preset switch"_s,
                u"0.650 toneSendDispatched"_s,
                u"0.800 live sync"_s,
                u"0.900 clean op"_s,
                u"0.900 toneSendFinished"_s,
                u"0.900 event upload_finished mode=chunk_acked refresh_scheduled=true"_s,
                u"0.900 next, else refresh 0.25"_s,
            }));
        // One encoding with a shared sequence byte and 128-byte chunks: Zozav 2 encodes once per
        // attempt.
        QCOMPARE(f.sharedSequenceFlags, QList<bool> { true });
        QCOMPARE(f.chunkSizes, QList<int> { 128 });
        QVERIFY(!f.uploader->pendingTonePayload());
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    // With no ack, each block waits 0.6 s before the next goes (0.000 then 0.600). The switch
    // comes 1.1 s after the last block, at 1.700. The live-sync reply is then given 1.0 s (1.850
    // to 2.850).
    void zozav2MissingChunkAcksOnlyDelay()
    {
        Fixture f;
        f.blockCount = 2;
        f.start(zozav2);
        f.clock.advance(10);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=chunk_acked uses_post_send_handshake=true"_s,
                u"0.000 send block-0"_s,
                u"0.000 event chunk_sent bytes=7 mode=chunk_acked remaining=1"_s,
                u"0.600 send block-1"_s,
                u"0.600 event chunk_sent bytes=7 mode=chunk_acked remaining=0"_s,
                u"1.700 preset switch"_s,
                u"1.700 toneSendDispatched"_s,
                u"1.850 live sync"_s,
                // No reply: not a clean operation, and the amp's
                // tone is still read back.
                u"2.850 toneSendFinished"_s,
                u"2.850 event upload_finished mode=chunk_acked refresh_scheduled=true"_s,
                u"2.850 next, else refresh 0.25"_s,
            }));
        // Since no ack ever arrived, the uploader records that this Zozav 2 never acknowledged a
        // chunk.
        QVERIFY(!f.uploader->zozav2ObservedChunkAck());
    }

    // A single block is acked at once, so the switch follows at 0.5 and live sync at 0.65. One
    // second without a reply ends the upload at 1.65, offering the next tone with a refresh
    // fallback.
    void zozav2LiveSyncTimeoutOffersTheNextTone()
    {
        Fixture f;
        f.blockCount = 1;
        f.start(zozav2);
        f.uploader->handleChunkAck();
        f.take();
        f.clock.advance(0.7);
        QCOMPARE(f.take(),
            (QStringList { u"0.500 preset switch"_s, u"0.500 toneSendDispatched"_s, u"0.650 live sync"_s }));
        f.clock.advance(1.0);
        QCOMPARE(f.take(),
            (QStringList {
                u"1.650 toneSendFinished"_s,
                u"1.650 event upload_finished mode=chunk_acked refresh_scheduled=true"_s,
                u"1.650 next, else refresh 0.25"_s,
            }));
        QVERIFY(!f.uploader->pendingTonePayload());
    }

    // While the write path is not ready only the start event appears. The upload resumes solely
    // when the link calls sendNextChunkedBlock(), which the test does by hand here.
    void zozav2WaitsForTheWritePath()
    {
        Fixture f;
        f.blockCount = 2;
        f.writePathReady = false;
        f.start(zozav2);
        f.clock.advance(1);
        QCOMPARE(f.take(),
            QStringList { u"0.000 event upload_started mode=chunk_acked uses_post_send_handshake=true"_s });

        f.writePathReady = true;
        f.uploader->sendNextChunkedBlock(); // the link takes writes again
        QCOMPARE(f.take(),
            (QStringList {
                u"1.000 send block-0"_s, u"1.000 event chunk_sent bytes=7 mode=chunk_acked remaining=1"_s }));
        // The acknowledgement timer finds the link busy: the write path
        // resumes the upload later.
        f.writePathReady = false;
        // The 0.6 s ack timer fires at 1.6 while the link is busy and writes nothing. The block
        // waits for the next sendNextChunkedBlock().
        f.clock.advance(1);
        QVERIFY(f.take().isEmpty());
        f.writePathReady = true;
        f.uploader->sendNextChunkedBlock();
        QCOMPARE(f.take(),
            (QStringList {
                u"2.000 send block-1"_s, u"2.000 event chunk_sent bytes=7 mode=chunk_acked remaining=0"_s }));
    }

    // A stalled Zozav 2 upload retries after 12 s and fails at 24 s with retries=1. The failure
    // signals desynced, timed out, failed, the error text, and then next.
    void zozav2StalledWritePathRetriesThenFails()
    {
        Fixture f;
        f.writePathReady = false;
        f.start(zozav2);
        f.take();
        f.clock.advance(12);
        QCOMPARE(f.take(), QStringList { u"12.000 event upload_retry retry=1"_s });
        f.clock.advance(12);
        QCOMPARE(f.take(),
            (QStringList {
                u"24.000 desynced"_s,
                u"24.000 toneSendTimedOut"_s,
                u"24.000 event upload_failed reason=timeout retries=1"_s,
                u"24.000 error "_s + failedText,
                u"24.000 next"_s,
            }));
        // Two preparations and two shared-sequence encodings: each attempt prepares and encodes
        // the tone afresh.
        QCOMPARE(f.prepared, 2);
        QCOMPARE(f.sharedSequenceFlags, (QList<bool> { true, true }));
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    // Block 0 is acked at 0.1, so block 1 goes at once. Block 2 waits 0.6 s and goes at 0.700
    // without its ack. The switch comes 0.68 s after the last block, at 1.380. Both preset acks at
    // 5.1 end the upload cleanly, with no refresh offered.
    void zozavGOBlockByBlock()
    {
        Fixture f;
        f.start(zozavGO);
        f.clock.advance(0.1);
        f.uploader->handleChunkAck(); // block 0 acknowledged
        f.clock.advance(5); // blocks 1 and 2 never are
        f.uploader->handlePresetAck(zozavGO);
        f.uploader->handlePresetSwitchAcknowledged(zozavGO);
        f.clock.advance(20);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=direct uses_post_send_handshake=false"_s,
                u"0.000 send block-0"_s,
                u"0.000 event chunk_sent bytes=7 mode=non_chunked remaining=2"_s,
                u"0.100 event chunk_acknowledged mode=non_chunked"_s,
                u"0.100 send block-1"_s,
                u"0.100 event chunk_sent bytes=7 mode=non_chunked remaining=1"_s,
                u"0.700 send block-2"_s,
                u"0.700 event chunk_sent bytes=7 mode=non_chunked remaining=0"_s,
                u"1.380 preset switch"_s,
                u"1.380 toneSendDispatched"_s,
                // No refresh: this model re-reads nothing.
                u"5.100 clean op"_s,
                u"5.100 toneSendFinished"_s,
                u"5.100 next"_s,
            }));
        // Zozav GO encodes each chunk with its own sequence byte.
        QCOMPARE(f.sharedSequenceFlags, QList<bool> { false });
    }

    // Without any ack the blocks go at 0.0, 0.6 and 1.2. The switch follows 0.68 s after the last,
    // and the uploader waits for the preset ack.
    void zozavGOWithoutAnyAcknowledgement()
    {
        Fixture f;
        f.start(zozavGO);
        f.take();
        f.clock.advance(2);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.600 send block-1"_s,
                u"0.600 event chunk_sent bytes=7 mode=non_chunked remaining=1"_s,
                u"1.200 send block-2"_s,
                u"1.200 event chunk_sent bytes=7 mode=non_chunked remaining=0"_s,
                u"1.880 preset switch"_s,
                u"1.880 toneSendDispatched"_s,
            }));
        QCOMPARE(f.uploader->classicSendPhase(), Zozav2ToneUploader::ClassicSendPhase::awaitingPresetAck);
    }

    // The fallback writes every block and the switch at 0.000. The preset ack moves it to waiting
    // for the tone payload, and the switch ack at 0.1 ends it cleanly.
    void fallbackAllAtOnce()
    {
        Fixture f;
        f.start(fallback);
        f.clock.advance(0.1);
        f.uploader->handlePresetAck(fallback);
        QCOMPARE(f.uploader->classicSendPhase(), Zozav2ToneUploader::ClassicSendPhase::awaitingTonePayload);
        f.uploader->handlePresetSwitchAcknowledged(fallback);
        f.clock.advance(20);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=direct uses_post_send_handshake=false"_s,
                u"0.000 send block-0"_s,
                u"0.000 send block-1"_s,
                u"0.000 send block-2"_s,
                u"0.000 preset switch"_s,
                u"0.000 toneSendDispatched"_s,
                u"0.100 clean op"_s,
                u"0.100 toneSendFinished"_s,
                u"0.100 next, else refresh 0.25"_s,
            }));
    }

    // Unacknowledged, the fallback resends every 4 s (at 4 and 8) and gives up at 12 with
    // retries=2. Three preparations match the three attempts.
    void fallbackRetriedToItsLimitThenFails()
    {
        Fixture f;
        f.blockCount = 1;
        f.start(fallback);
        f.clock.advance(3.99);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=direct uses_post_send_handshake=false"_s,
                u"0.000 send block-0"_s,
                u"0.000 preset switch"_s,
                u"0.000 toneSendDispatched"_s,
            }));
        f.clock.advance(30);
        QCOMPARE(f.take(),
            (QStringList {
                u"4.000 event upload_retry retry=1"_s,
                u"4.000 send block-0"_s,
                u"4.000 preset switch"_s,
                u"4.000 toneSendDispatched"_s,
                u"8.000 event upload_retry retry=2"_s,
                u"8.000 send block-0"_s,
                u"8.000 preset switch"_s,
                u"8.000 toneSendDispatched"_s,
                u"12.000 desynced"_s,
                u"12.000 toneSendTimedOut"_s,
                u"12.000 event upload_failed reason=timeout retries=2"_s,
                u"12.000 error "_s + failedText,
                u"12.000 next"_s,
            }));
        QCOMPARE(f.prepared, 3);
        QVERIFY(!f.uploader->pendingTonePayload());
        // The retry count is reset once the upload has failed.
        QCOMPARE(f.uploader->toneSendRetryCount(), 0);
    }

    // A Zozav GO upload left without any ack gives up at 12 s after one retry, and it releases the
    // pending payload so the next tone can go.
    void failureFreesTheLine()
    {
        Fixture f;
        f.start(zozavGO);
        f.clock.advance(12);
        const QStringList lines = f.take();
        QCOMPARE(lines.mid(lines.size() - 5),
            (QStringList {
                u"12.000 desynced"_s,
                u"12.000 toneSendTimedOut"_s,
                u"12.000 event upload_failed reason=timeout retries=1"_s,
                u"12.000 error "_s + failedText,
                u"12.000 next"_s,
            }));
        QVERIFY(!f.uploader->pendingTonePayload());
    }

    // Acks that come after a retry still finish the upload, but with no "clean op" line, because
    // the first attempt did not go through.
    void successAfterRetryIsNoCleanOperation()
    {
        Fixture f;
        f.blockCount = 1;
        f.start(fallback);
        f.clock.advance(4.5);
        f.take();
        f.uploader->handlePresetAck(fallback);
        f.uploader->handlePresetSwitchAcknowledged(fallback);
        QCOMPARE(f.take(), (QStringList { u"4.500 toneSendFinished"_s, u"4.500 next, else refresh 0.25"_s }));
    }

    // With confirmation by read back, each model's end leaves the upload
    // waiting for the amp's tone; the tone read back ends it.
    void theEndWaitsForTheReadBack_data()
    {
        // Row index selects the strategy: 0 Zozav 2, 1 Zozav GO, 2 fallback, and 3 Zozav GO ended
        // by the amp's tone arriving.
        QTest::addColumn<int>("model"); // 0 Zozav 2, 1 Zozav GO, 2 fallback, 3 Zozav GO on a tone read
        QTest::addColumn<QStringList>("atTheEnd");
        QTest::newRow("Zozav 2, live-sync reply")
            << 0
            << QStringList { u"toneSendFinished"_s,
                   u"event upload_finished mode=chunk_acked refresh_scheduled=true"_s,
                   u"next, else refresh 0.25"_s };
        QTest::newRow("Zozav GO, preset switch acknowledged")
            << 1 << QStringList { u"toneSendFinished"_s, u"next, else refresh 0.25"_s };
        QTest::newRow("fallback, preset switch acknowledged")
            << 2 << QStringList { u"toneSendFinished"_s, u"next, else refresh 0.25"_s };
        // Receiving the amp's tone while waiting for read back only schedules a refresh; the
        // upload stays open.
        QTest::newRow("Zozav GO, the amp's tone arrived") << 3 << QStringList { u"refresh 0.25"_s };
    }

    // With confirmation by read back, each way an upload ends leaves it waiting with its payload
    // kept. Only handleReadBack(true) gives the clean operation, the confirmed event and next.
    void theEndWaitsForTheReadBack()
    {
        QFETCH(int, model);
        QFETCH(QStringList, atTheEnd);
        const ZozavAmpStrategy *strategies[] = { &zozav2, &zozavGO, &fallback, &zozavGO };
        const ZozavAmpStrategy &strategy = *strategies[model];
        Fixture f(true, true);
        f.blockCount = 1;
        f.start(strategy);
        // Acks the single block for the chunked models. For the fallback no block is waiting for
        // it.
        f.uploader->handleChunkAck();
        // By 1.0 every model has sent its switch. Zozav 2 is waiting for the live-sync reply,
        // whose 1.0 s window would end at 1.65.
        f.clock.advance(1.0);
        f.take();
        if (model == 0) {
            f.uploader->finishUpload(true);
        } else if (model == 3) {
            f.uploader->handleTonePayloadReceived(strategy);
        } else {
            f.uploader->handlePresetAck(strategy);
            f.uploader->handlePresetSwitchAcknowledged(strategy);
        }
        QStringList expected;
        for (const QString &line : atTheEnd)
            expected << u"1.000 "_s + line;
        // No clean operation yet: nothing has shown the tone on the amp.
        QCOMPARE(f.take(), expected);
        QVERIFY(f.uploader->isAwaitingReadBack());
        QCOMPARE(f.uploader->pendingTonePayload()->meta.name, u"New tone"_s);

        f.clock.advance(0.5);
        QCOMPARE(f.uploader->handleReadBack(true), ReadBackResult::confirmed);
        QCOMPARE(f.take(),
            (QStringList {
                u"1.500 clean op"_s, u"1.500 event upload_confirmed retries=0"_s, u"1.500 next"_s }));
        QVERIFY(!f.uploader->isAwaitingReadBack());
        QVERIFY(!f.uploader->pendingTonePayload());
        QCOMPARE(f.clock.pendingCount(), 0);
        // Once confirmed, a further read back is ignored rather than counted as a mismatch.
        QCOMPARE(f.uploader->handleReadBack(false), ReadBackResult::ignored);
    }

    // Each read back that shows another tone resends the tone with reason=mismatch. The third
    // mismatch, after two retries, fails the upload with retries=2.
    void aToneNotHeldIsSentAgainThenFails()
    {
        Fixture f(true, true);
        f.blockCount = 1;
        f.start(fallback);
        const auto end = [&f] {
            f.uploader->handlePresetAck(fallback);
            f.uploader->handlePresetSwitchAcknowledged(fallback);
        };
        end();
        f.take();
        QCOMPARE(f.uploader->handleReadBack(false), ReadBackResult::retrying);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_retry reason=mismatch retry=1"_s,
                u"0.000 toneSendStarted(toneID: nil)"_s,
                u"0.000 resend"_s,
                u"0.000 send block-0"_s,
                u"0.000 preset switch"_s,
                u"0.000 toneSendDispatched"_s,
            }));
        // The resend restarts the classic send, so the preset acks are expected again.
        QCOMPARE(f.uploader->classicSendPhase(), Zozav2ToneUploader::ClassicSendPhase::awaitingPresetAck);
        end();
        f.take();
        QCOMPARE(f.uploader->handleReadBack(false), ReadBackResult::retrying);
        end();
        f.take();
        QCOMPARE(f.uploader->handleReadBack(false), ReadBackResult::failed);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 desynced"_s,
                u"0.000 toneSendTimedOut"_s,
                u"0.000 event upload_failed reason=mismatch retries=2"_s,
                u"0.000 error "_s + failedText,
                u"0.000 next"_s,
            }));
        // One preparation for each of the three attempts.
        QCOMPARE(f.prepared, 3);
        QVERIFY(!f.uploader->pendingTonePayload());
    }

    void noReadBackInAnAttemptsTimeIsAFailedAttempt_data()
    {
        // What the one read after the last attempt shows: the tone (the send
        // ends done), another tone, or nothing in its time.
        QTest::addColumn<std::optional<bool>>("finalRead");
        QTest::newRow("the amp holds the tone") << std::optional<bool>(true);
        QTest::newRow("the amp holds another tone") << std::optional<bool>(false);
        QTest::newRow("no reply") << std::optional<bool>();
    }

    // On Zozav GO with read back, an attempt's time runs 6 s from the switch ack: acked at 0.1, it
    // is resent at 6.100. The second attempt, acked at 6.35, runs out at 12.35. Instead of
    // failing, it starts one final read.
    void noReadBackInAnAttemptsTimeIsAFailedAttempt()
    {
        QFETCH(std::optional<bool>, finalRead);
        Fixture f(true, true);
        f.blockCount = 1;
        f.start(zozavGO);
        f.uploader->handleChunkAck();
        f.clock.advance(0.1);
        f.uploader->handlePresetAck(zozavGO);
        f.uploader->handlePresetSwitchAcknowledged(zozavGO);
        f.take();
        // The read never answers: after the model's time for an attempt the
        // tone goes out again, and once more it fails for good.
        f.clock.advance(6.05);
        QCOMPARE(f.take(),
            (QStringList {
                u"6.100 event upload_retry retry=1"_s,
                u"6.100 toneSendStarted(toneID: nil)"_s,
                u"6.100 resend"_s,
                u"6.100 send block-0"_s,
                u"6.100 event chunk_sent bytes=7 mode=non_chunked remaining=0"_s,
            }));
        f.clock.advance(0.1);
        f.uploader->handleChunkAck();
        f.clock.advance(0.1);
        f.uploader->handlePresetAck(zozavGO);
        f.uploader->handlePresetSwitchAcknowledged(zozavGO);
        // Its time up too, the send is not named failed before the amp has
        // been read once more.
        f.clock.advance(6.1);
        const QStringList lines = f.take();
        QCOMPARE(lines.mid(lines.size() - 3),
            (QStringList {
                u"12.350 event upload_final_read retries=1"_s,
                u"12.350 toneSendFinished"_s,
                u"12.350 next, else refresh 0.25"_s,
            }));
        // The final read is still awaiting the amp's tone, so the outcome depends on that read
        // alone.
        QVERIFY(f.uploader->isFinalRead());
        QVERIFY(f.uploader->isAwaitingReadBack());
        if (!finalRead) {
            // The final read is given 7 s. Nothing happens by 19.25, and at 19.35 the upload fails
            // as timed out.
            f.clock.advance(6.8);
            QVERIFY(f.take().isEmpty());
            f.clock.advance(0.1);
            QCOMPARE(f.take(),
                (QStringList {
                    u"19.350 desynced"_s,
                    u"19.350 toneSendTimedOut"_s,
                    u"19.350 event upload_failed reason=timeout retries=1"_s,
                    u"19.350 error "_s + failedText,
                    u"19.350 next"_s,
                }));
        } else if (*finalRead) {
            f.clock.advance(0.5);
            // A matching final read confirms the upload at 12.95, but without a clean operation
            // since it needed a retry.
            QCOMPARE(f.uploader->handleReadBack(true), ReadBackResult::confirmed);
            QCOMPARE(
                f.take(), (QStringList { u"12.950 event upload_confirmed retries=1"_s, u"12.950 next"_s }));
        } else {
            f.clock.advance(0.5);
            // A mismatch on the final read fails at once, with reason=mismatch and the one retry
            // counted.
            QCOMPARE(f.uploader->handleReadBack(false), ReadBackResult::failed);
            QCOMPARE(f.take(),
                (QStringList {
                    u"12.950 desynced"_s,
                    u"12.950 toneSendTimedOut"_s,
                    u"12.950 event upload_failed reason=mismatch retries=1"_s,
                    u"12.950 error "_s + failedText,
                    u"12.950 next"_s,
                }));
        }
        QVERIFY(!f.uploader->pendingTonePayload());
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    // Paced direct mode spaces blocks 30 ms apart and the switch 80 ms after the last interval.
    // Encoding does not share a sequence byte.
    void pacedDirectMode()
    {
        Fixture f;
        const ZozavAmpStrategy paced = pacedStrategy();
        f.start(paced);
        f.clock.advance(1);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=direct uses_post_send_handshake=false"_s,
                u"0.000 send block-0"_s,
                u"0.030 send block-1"_s,
                u"0.060 send block-2"_s,
                u"0.170 preset switch"_s,
                u"0.170 toneSendDispatched"_s,
            }));
        QCOMPARE(f.sharedSequenceFlags, QList<bool> { false });
    }

    void cancelAllStopsQueuedBlocks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("paced") << 0;
        QTest::newRow("acknowledged") << 1;
        QTest::newRow("chunk-acked") << 2;
    }

    // At 0.04 each mode has writes pending or acks awaited. cancelAll() must clear every timer,
    // and a later ack must write nothing, neither block nor switch.
    void cancelAllStopsQueuedBlocks()
    {
        QFETCH(int, mode);
        Fixture f;
        const ZozavAmpStrategy paced = pacedStrategy();
        const ZozavAmpStrategy *strategies[] = { &paced, &zozavGO, &zozav2 };
        f.start(*strategies[mode]);
        f.clock.advance(0.04);
        f.take();
        f.uploader->cancelAll();
        QCOMPARE(f.clock.pendingCount(), 0);
        f.uploader->handleChunkAck();
        f.clock.advance(30);
        for (const QString &line : f.take())
            QVERIFY2(!line.contains(u"send"_s) && !line.contains(u"preset"_s), qPrintable(line));
        QVERIFY(!f.uploader->pendingTonePayload());
    }

    // An ack with no upload in progress is dropped: no write, no timer, and it does not mark Zozav
    // 2 as having acked a chunk.
    void strayAcknowledgementWritesNothing()
    {
        // No block waits for it: it neither writes nor counts.
        Fixture f;
        f.uploader->handleChunkAck();
        f.clock.advance(5);
        QVERIFY(f.take().isEmpty());
        QVERIFY(!f.uploader->zozav2ObservedChunkAck());
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    void zozav2BlocksCountAsAcknowledgedOnlyEachOnceInItsTime_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("none") << u""_s << true;
        QTest::newRow("a copy where a block was lost") << u"copy"_s << false;
        QTest::newRow("an acknowledgement after its block's time") << u"late"_s << true;
        QTest::newRow("one of another attempt among the blocks") << u"other"_s << false;
        QTest::newRow("the last after the preset switch") << u"afterSwitch"_s << false;
    }

    // Uses the real encoder and the default ack settle delay. The check is that only an ack with
    // the upload's sequence, once per block and before the switch, counts toward
    // allChunksAcknowledged(), which alone decides whether a matching read back confirms.
    void zozav2BlocksCountAsAcknowledgedOnlyEachOnceInItsTime()
    {
        QFETCH(QString, fault);
        QFETCH(bool, acknowledged);
        // The real encoder, with its own sequence byte (1 for the first
        // upload), and the pause after an acknowledgement as the application
        // has them.
        Fixture f(false, true);
        // Rebuilding is the only way the test restores the default settle delay, because the
        // fixture set it to zero.
        Zozav2ToneUploader::Configuration configuration = f.uploader->configuration();
        configuration.chunkAckSettleDelay = Zozav2ToneUploader::Configuration {}.chunkAckSettleDelay;
        f.uploader = std::make_unique<Zozav2ToneUploader>(f.clock, f, f, configuration);
        ZozavTonePayload long_ = tone(u"Long"_s);
        long_.meta.description = QString(200, u'd');
        // Blocks are 128 bytes, so the count rounds up: an encoding of 300 bytes gives (300 + 127)
        // / 128 = 3 blocks.
        const auto blockCount = (ZozavMessageEncoder::encodePreset(long_)->size() + 127) / 128;
        QVERIFY(blockCount >= 3);
        f.uploader->startUpload(long_, std::nullopt, zozav2);
        // The real encoder numbers its first upload 1, so acks carrying 1 belong to this upload.
        const quint8 upload = 1;
        for (qsizetype block = 0; block < blockCount; ++block) {
            QCOMPARE(f.written.size(), block + 1);
            const bool last = block == blockCount - 1;
            // A duplicate ack for block 0 must not stand in for block 1's lost ack.
            if (fault == u"copy"_s && block == 0) {
                f.uploader->handleChunkAck(upload);
                f.uploader->handleChunkAck(upload); // the copy
            } else if (fault == u"copy"_s && block == 1) {
                // Lost on the way: no acknowledgement.
            } else if (fault == u"late"_s && block == 1) {
                // After 0.7 s block 2 has gone without waiting. The late ack still counts for
                // block 1, and block 2's ack follows 0.01 s later.
                f.clock.advance(0.7); // the next block goes without it
                f.uploader->handleChunkAck(upload);
                f.clock.advance(0.01); // the next one's own comes a little later
                continue;
            } else if (fault == u"afterSwitch"_s && last) {
                // Waits past the ack window (0.6) and the switch pause (0.55), so this ack arrives
                // after the switch and does not count.
                f.clock.advance(0.6 + 0.55);
                f.uploader->handleChunkAck(upload);
                break;
            } else {
                // An ack carrying another upload's sequence is ignored, even when it arrives among
                // this upload's blocks.
                if (fault == u"other"_s && block == 1)
                    f.uploader->handleChunkAck(quint8(upload + 1));
                f.uploader->handleChunkAck(upload);
            }
            // The extra 0.65 s in the copy case lets block 2 go out on its ack timeout, since
            // block 1's ack never came.
            f.clock.advance(block == 1 && fault == u"copy"_s ? 0.65 : 0.05);
        }
        f.clock.advance(1.0);
        const QStringList lines = f.take();
        // Whatever the faults, exactly one switch is written.
        QCOMPARE(lines.filter(u"preset switch"_s).size(), 1);
        QCOMPARE(f.uploader->allChunksAcknowledged(), acknowledged);
        // Even with the live-sync reply and a matching read, an upload with any block
        // unacknowledged is retried.
        f.uploader->finishUpload(true);
        // The amp's reply reads as the tone; only the acknowledgements tell.
        QCOMPARE(f.uploader->handleReadBack(true),
            acknowledged ? ReadBackResult::confirmed : ReadBackResult::retrying);
    }

    void zozav2SwitchFollowsTheReadBeforeIt_data()
    {
        // The amp is read as the blocks go; the last is acknowledged 0.15 s
        // after that, and the switch's pause ends 0.5 s later.  answerAfter:
        // when the read's reply comes after the request (negative: never);
        // apart: it shows the amp's tone apart from the tone sent.  Expected:
        // the times of the preset switches after the request, and of the
        // live sync.
        QTest::addColumn<double>("answerAfter");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<bool>("ampChanged");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("liveSync");
        QTest::newRow("read apart") << 0.1 << true << false << u"0.65"_s << u"0.80"_s;
        QTest::newRow("read as the tone") << 0.1 << false << false << u"0.65 0.70 0.75"_s << u"0.90"_s;
        QTest::newRow("read apart after the pause") << 1.2 << true << false << u"1.20"_s << u"1.35"_s;
        QTest::newRow("never answered") << -1.0 << true << false << u"2.00 2.05 2.10"_s << u"2.25"_s;
        QTest::newRow("answered after the wait") << 2.5 << true << false << u"2.00 2.05 2.10"_s << u"2.25"_s;
        QTest::newRow("read apart, the amp changed since")
            << 0.1 << true << true << u"0.65 0.70 0.75"_s << u"0.90"_s;
    }

    // Reading the amp before the switch decides how many switch writes go out. A read that shows a
    // different tone allows one switch once the pause ends. A read showing the same tone, no read
    // in time, or a change noted on the amp leads to three switches 0.05 s apart.
    void zozav2SwitchFollowsTheReadBeforeIt()
    {
        QFETCH(double, answerAfter);
        QFETCH(bool, apart);
        QFETCH(bool, ampChanged);
        QFETCH(QString, switches);
        QFETCH(QString, liveSync);
        Fixture f(true, true, [](Zozav2ToneUploader::Configuration &configuration) {
            configuration.readsBeforeSwitch = true;
            configuration.beforeSwitchReadWait = 2.0;
            configuration.unseenSwitchWrites = 3;
        });
        f.start(zozav2);
        // Exactly one read is asked for at the start of the upload. Switch times are measured from
        // that request.
        const QStringList requested = f.take().filter(u"read before switch"_s);
        QCOMPARE(requested.size(), 1);
        const double askedAt = requested.first().section(u' ', 0, 0).toDouble();
        QStringList lines;
        // Sixty 0.05 s steps cover 3 s. The first three steps ack the three fake blocks, so the
        // last ack lands 0.15 s after the request and the pause ends at 0.65.
        for (int step = 1; step <= 60; ++step) {
            f.clock.advance(0.05);
            if (step <= f.blockCount)
                f.uploader->handleChunkAck();
            // The reply is delivered on the step that lands within 1 ms of its delay. A negative
            // delay never delivers it.
            if (answerAfter >= 0 && std::abs(f.clock.elapsed() - askedAt - answerAfter) < 0.001) {
                f.uploader->noteAmpBeforeSwitch(apart);
                if (ampChanged)
                    f.uploader->noteAmpChanged();
            }
        }
        lines = f.take();
        // Gives, for the matching lines, their times relative to the request to two decimals,
        // joined by spaces. For example "0.65 0.70 0.75".
        const auto timesOf = [&](const QString &what) {
            QStringList times;
            for (const QString &line : lines.filter(what))
                times << QString::number(line.section(u' ', 0, 0).toDouble() - askedAt, 'f', 2);
            return times.join(u' ');
        };
        QCOMPARE(timesOf(u"preset switch"_s), switches);
        QCOMPARE(timesOf(u"live sync"_s), liveSync);
        // A reply that comes once the switch went changes nothing.
        f.uploader->noteAmpBeforeSwitch(!apart);
        f.clock.advance(1.0);
        QCOMPARE(f.take().filter(u"preset switch"_s).size(), 0);
    }

    void zozav2AttemptsAcknowledgedInFullAreCounted_data()
    {
        // Each attempt: "a" acknowledged in full, "x" one block short; after
        // each the amp's read shows the tone.  Results: r retrying, c
        // confirmed, f failed.
        QTest::addColumn<int>("confirming");
        QTest::addColumn<QString>("attempts");
        QTest::addColumn<QString>("results");
        QTest::newRow("one needed") << 1 << u"a"_s << u"c"_s;
        QTest::newRow("one needed, after one short") << 1 << u"xa"_s << u"rc"_s;
        QTest::newRow("two needed") << 2 << u"aa"_s << u"rc"_s;
        QTest::newRow("two needed, one short between") << 2 << u"axa"_s << u"rrc"_s;
        QTest::newRow("one needed, all short") << 1 << u"xxxxx"_s << u"rrrrf"_s;
        QTest::newRow("two needed, all short") << 2 << u"xxxxxx"_s << u"rrrrrf"_s;
        QTest::newRow("two needed, the last two of all") << 2 << u"xxxxxaa"_s << u"rrrrrrc"_s;
    }

    // confirming is how many fully acknowledged attempts are needed before a matching read
    // confirms. Short attempts are retried up to a limit: with one needed the fifth short attempt
    // fails, with two needed the sixth fails, and seven attempts can still end confirmed.
    void zozav2AttemptsAcknowledgedInFullAreCounted()
    {
        QFETCH(int, confirming);
        QFETCH(QString, attempts);
        QFETCH(QString, results);
        Fixture f(true, true);
        f.uploader->startUpload(tone(u"Counted"_s), std::nullopt, zozav2, confirming);
        QString seen;
        for (const QChar attempt : attempts) {
            for (int block = 0; block < f.blockCount; ++block) {
                f.clock.advance(0.05);
                // Leaving block 1 unacked for 0.6 s makes the next block go on timeout, so that
                // attempt is one block short.
                if (attempt == u'x' && block == 1)
                    f.clock.advance(0.6); // no acknowledgement: the next goes without
                else
                    f.uploader->handleChunkAck();
            }
            // Two seconds cover the switch pause, live sync and its 1 s reply window, which ends
            // without a reply.
            f.clock.advance(2.0); // the switch, and no live-sync reply
            switch (f.uploader->handleReadBack(true)) {
            case ReadBackResult::retrying:
                seen += u'r';
                break;
            case ReadBackResult::confirmed:
                seen += u'c';
                break;
            case ReadBackResult::failed:
                seen += u'f';
                break;
            case ReadBackResult::ignored:
                seen += u'i';
                break;
            case ReadBackResult::switchedAgain:
                seen += u's';
                break;
            }
        }
        QCOMPARE(seen, results);
    }

    // For a direct upload the amp's tone is enough to end it cleanly and stop its timers. For
    // Zozav 2, with its live-sync handshake, neither the tone nor the preset acks end it, and the
    // payload stays pending.
    void toneReadBackEndsADirectUpload()
    {
        Fixture f;
        f.start(fallback);
        f.take();
        f.uploader->handleTonePayloadReceived(fallback);
        QCOMPARE(f.take(), QStringList { u"0.000 clean op"_s });
        QVERIFY(!f.uploader->pendingTonePayload());
        QCOMPARE(f.clock.pendingCount(), 0);

        // With the live-sync handshake the amp's tone does not end the upload.
        f.start(zozav2);
        f.take();
        f.uploader->handleTonePayloadReceived(zozav2);
        f.uploader->handlePresetAck(zozav2);
        f.uploader->handlePresetSwitchAcknowledged(zozav2);
        QVERIFY(f.take().isEmpty());
        QVERIFY(f.uploader->pendingTonePayload());
    }

    // Uses the real encoder. Byte 16 of every block is checked to equal 0xF0, and byte 18 carries
    // the sequence: one value for all chunks of a Zozav 2 upload, and a new value per chunk
    // otherwise.
    void ownEncoderNumbersUploadsOnItsOwn()
    {
        Fixture f(false);
        ZozavTonePayload long_ = tone(u"Long"_s);
        long_.meta.description = QString(200, u'd');
        const auto blockCount = (ZozavMessageEncoder::encodePreset(long_)->size() + 127) / 128;
        QVERIFY(blockCount >= 3);

        const QList<QByteArray> &written = f.written;
        const auto sequenceOf = [](const QByteArray &block) { return quint8(block.at(18)); };

        // One sequence byte for all chunks of a Zozav 2 upload.
        f.uploader->startUpload(long_, std::nullopt, zozav2);
        // Each ack releases the next block. Block 0 went out at start, so blockCount − 1 acks
        // write the rest.
        for (int i = 1; i < blockCount; ++i) {
            f.uploader->handleChunkAck();
            f.clock.advance(0.01);
        }
        QCOMPARE(written.size(), blockCount);
        for (const auto &block : written) {
            QCOMPARE(quint8(block.at(16)), quint8(0xF0));
            QCOMPARE(sequenceOf(block), quint8(1));
        }
        // The whole Zozav 2 upload used sequence 1, and the encoder's counter moves on to 2 for
        // the next upload.
        QCOMPARE(f.uploader->encoder().sequence, quint8(2));
        f.uploader->cancelAll();

        // One per chunk otherwise.
        f.written.clear();
        // The fallback writes every block at once, each with its own sequence, continuing from 2:
        // 2, 3, 4 and so on.
        f.uploader->startUpload(long_, std::nullopt, fallback);
        QCOMPARE(written.size(), blockCount);
        for (int i = 0; i < blockCount; ++i)
            QCOMPARE(sequenceOf(written.at(i)), quint8(2 + i));
    }

    // A 300-character effect id is more than the format can carry. The upload fails at once with
    // reason=unencodable and no retry, and nothing is written.
    void toneTheFormatCannotCarryFailsAtOnce()
    {
        Fixture f(false);
        ZozavTonePayload bad = tone(u"Bad"_s);
        bad.sigpath = { { true, QString(300, u'x'), {} } };
        f.uploader->startUpload(bad, std::nullopt, zozav2);
        f.clock.advance(30);
        QCOMPARE(f.take(),
            (QStringList {
                u"0.000 event upload_started mode=chunk_acked uses_post_send_handshake=true"_s,
                u"0.000 toneSendTimedOut"_s,
                u"0.000 event upload_failed reason=unencodable retries=0"_s,
                u"0.000 error Tone send failed — this tone cannot be written to the amp"_s,
                u"0.000 next"_s,
            }));
        QVERIFY(!f.uploader->pendingTonePayload());
        // A tone that could not be encoded uses no sequence number.
        QCOMPARE(f.uploader->encoder().sequence, quint8(1));
    }

    // Destroying the uploader must cancel its scheduled timers. Advancing the clock afterwards
    // then fires nothing that refers to the destroyed object.
    void destroyedUploaderLeavesNoTimer()
    {
        Fixture f;
        const ZozavAmpStrategy paced = pacedStrategy();
        f.start(paced);
        QVERIFY(f.clock.pendingCount() > 0);
        f.uploader.reset();
        QCOMPARE(f.clock.pendingCount(), 0);
        f.clock.advance(30);
    }
};

QTEST_GUILESS_MAIN(ToneUploaderTest)
#include "tst_toneuploader.moc"
