// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The simulated amp's side of the protocol: replies, acknowledgements per
// model, applied edits, changes made on the amp, records and faults on the
// application's messages.
#include "ManualClock.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyWriter.h"
#include "SimulatedFrameWriter.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Drives a SimulatedAmp as the application would. Each test builds an amp for a model name through
// makeAmp and writes framed blocks to it with write or writeCut. It then runs the ManualClock, so
// queued replies reach m_out through the output callback. init builds a fresh clock and event
// queue before every test function and data row, and cleanup releases amp, queue and clock in that
// order, so the queue, which was built on the clock, goes before it. Replies are checked as parsed
// SimulatedFrame fields or as describe strings, and the amp's own received, sent and issues
// records are compared too.
SimulatedAmpBehaviour behaviourFor(const QString &name)
{
    return SimulatedAmpBehaviour::forModel(zozavAmpModelFromName(name));
}

// Renders a frame as cmd/sub #sequence, then the body, each byte as two lowercase hex digits. For
// example cmd 0x04, sub 0x01, sequence 0x10 and an empty body give "04/01 #10 " with a trailing
// space, which is how the expected lists spell an empty acknowledgement.
QString describe(const SimulatedFrame &frame)
{
    return QStringLiteral("%1/%2 #%3 %4")
        .arg(frame.cmd, 2, 16, QLatin1Char('0'))
        .arg(frame.sub, 2, 16, QLatin1Char('0'))
        .arg(frame.sequence, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(frame.body.toHex()));
}

// A tone as the application writes it: general layout, 128-byte slices,
// one sequence byte for all chunks or one per chunk.
QList<QByteArray> toneBlocks(const ZozavTonePayload &tone, quint8 firstSequence, bool shared)
{
    const QByteArray body = SimulatedToneBody::compose(tone, SimulatedToneBody::Layout::general);
    QList<QByteArray> blocks;
    // The chunk count rounds up. A 300-byte body gives (300 + 127) / 128 = 3 chunks carrying 128,
    // 128 and 44 bytes.
    const int count = int((body.size() + 127) / 128);
    for (int i = 0; i < count; ++i) {
        QByteArray chunkBody;
        const QByteArray slice = body.mid(i * 128, 128);
        // Each chunk body starts with the chunk count, its index and its slice length, then the
        // slice itself.
        chunkBody.append(char(count));
        chunkBody.append(char(i));
        chunkBody.append(char(slice.size()));
        chunkBody.append(slice);
        // With a shared sequence every chunk carries firstSequence. Otherwise chunk i carries
        // firstSequence + i, wrapping within a byte through the quint8 cast.
        blocks.append(SimulatedFrameWriter::message(
            shared ? firstSequence : quint8(firstSequence + i), 0x01, 0x01, chunkBody));
    }
    return blocks;
}

ZozavTonePayload writtenTone()
{
    // Starts from the Zozav 40 default and changes the name, id and one parameter, so the result
    // can be told apart from a tone the amp already holds.
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    tone.meta.name = u"Written"_s;
    tone.meta.id = u"written-tone"_s;
    tone.sigpath[3].params[0].value = 0.125f;
    return tone;
}

// The effect id goes first as a short string and the edit's own bytes follow. The trailing zero is
// left to the caller because models differ on whether they expect it.
QByteArray editBody(const QString &dspId, const QByteArray &rest, bool trailingZero)
{
    QByteArray body;
    SimulatedBodyWriter::shortString(body, dspId);
    body.append(rest);
    if (trailingZero)
        body.append('\0');
    return body;
}

// Gives the bytes SimulatedBodyWriter::float32 writes, so expected echoes use the same encoding as
// the amp.
QByteArray floatBytes(float value)
{
    QByteArray out;
    SimulatedBodyWriter::float32(out, value);
    return out;
}

} // namespace

class TestAmp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersAToneRequestWithAThreeChunkReply_data();
    void answersAToneRequestWithAThreeChunkReply();
    void acknowledgesAToneUploadAsEachModelDoes_data();
    void acknowledgesAToneUploadAsEachModelDoes();
    void notesWhatItsModelDoesNotExpect_data();
    void notesWhatItsModelDoesNotExpect();
    void anUploadThatNeverFinishedLeavesNothingForTheNext_data();
    void anUploadThatNeverFinishedLeavesNothingForTheNext();
    void appliesAndAcknowledgesEdits_data();
    void appliesAndAcknowledgesEdits();
    void changesMadeOnTheAmpAreAnnounced();
    void recordsEveryMessageItReceived();
    void faultsOnTheApplicationsMessages_data();
    void faultsOnTheApplicationsMessages();
    void randomFaultsFollowTheirSeedAndRate();
    void repliesFollowItsTiming();
    void repliesMayComeOutOfTurn();
    void closingTheLinkDropsPendingReplies();

private:
    void makeAmp(const QString &model);
    // The write goes straight into receiveWrite. Replies are never emitted inside it; they are
    // scheduled on the queue and appear only when the clock runs.
    void write(const QByteArray &bytes) { m_amp->receiveWrite(bytes); }
    // As the application writes to a Zozav 2: at most 100 bytes at once.
    void writeCut(const QByteArray &block)
    {
        // Slices the block into writes of at most 100 bytes. A 250-byte block becomes writes of
        // 100, 100 and 50.
        for (qsizetype start = 0; start < block.size(); start += 100)
            write(block.mid(start, 100));
    }
    QByteArray command(quint8 cmd, quint8 sub, const QByteArray &body, bool raw = false)
    {
        // Each framing takes m_encoder.sequence and moves it on by one, as the #13 then #14
        // acknowledgements show. Set m_encoder.sequence first to fix the number. The optional
        // result is dereferenced without a check.
        return *m_encoder.frameMessage(cmd, sub, body, raw);
    }
    QByteArray toneRequest()
    {
        // A 32-byte body whose first byte is 0x01, sent as cmd 0x02 sub 0x01. The amp answers it
        // with cmd 0x03 sub 0x01 chunks.
        QByteArray body(32, '\0');
        body[0] = 0x01;
        return command(0x02, 0x01, body);
    }

    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<SimulatedEventQueue> m_queue;
    std::unique_ptr<SimulatedAmp> m_amp;
    QList<SimulatedFrame> m_out;
    ZozavMessageEncoder m_encoder;
};

void TestAmp::init()
{
    m_clock = std::make_unique<ManualClock>();
    m_queue = std::make_shared<SimulatedEventQueue>(*m_clock);
    m_out.clear();
    // Resetting the encoder restarts its numbering, so the first message framed in a test gets
    // sequence 01, which recordsEveryMessageItReceived relies on.
    m_encoder = {};
}

void TestAmp::cleanup()
{
    m_amp.reset();
    m_queue.reset();
    m_clock.reset();
}

void TestAmp::makeAmp(const QString &model)
{
    m_amp = std::make_unique<SimulatedAmp>(m_queue, behaviourFor(model));
    // Every frame the amp emits is appended to m_out, in emission order.
    m_amp->setOutput([this](const SimulatedFrame &frame) { m_out.append(frame); });
    // Each test starts with an open link. closingTheLinkDropsPendingReplies closes the link and
    // opens it again.
    m_amp->linkOpened();
}

void TestAmp::answersAToneRequestWithAThreeChunkReply_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<SimulatedToneBody::Layout>("layout");
    // Zozav 2 replies with the compact tone layout; the other two models use the general one.
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << SimulatedToneBody::Layout::compact;
    QTest::newRow("Zozav GO") << u"Zozav GO"_s << SimulatedToneBody::Layout::general;
    QTest::newRow("Zozav 40") << u"Zozav 40"_s << SimulatedToneBody::Layout::general;
}

void TestAmp::answersAToneRequestWithAThreeChunkReply()
{
    QFETCH(QString, model);
    QFETCH(SimulatedToneBody::Layout, layout);
    makeAmp(model);
    // A distinctive sequence, so the reply can be shown to carry the request's own number.
    m_encoder.sequence = 0x09;
    write(toneRequest());
    QVERIFY2(m_out.isEmpty(), "the reply must not come inside the write");

    // With the default behaviour the reply is already due, so no clock advance is needed.
    m_clock->runDue();
    QCOMPARE(m_out.size(), 3);
    QByteArray joined;
    for (int i = 0; i < 3; ++i) {
        const SimulatedFrame &frame = m_out[i];
        QCOMPARE(frame.cmd, quint8(0x03));
        QCOMPARE(frame.sub, quint8(0x01));
        QCOMPARE(frame.sequence, quint8(0x09)); // the request's own sequence
        QVERIFY(frame.part);
        QCOMPARE(frame.part->count, 3);
        QCOMPARE(frame.part->index, i);
        QVERIFY(frame.part->slice.size() <= 128);
        joined.append(frame.part->slice);
    }
    // The slices, joined in index order, must equal the current tone composed in the model's
    // layout.
    QCOMPARE(joined, SimulatedToneBody::compose(m_amp->currentTone(), layout));
    // The amp's sent record must hold exactly what went out through the callback.
    QCOMPARE(m_amp->sent(), m_out);

    // The application's decoder joins it into one tone message.
    ZozavMessageDecoder decoder(*m_clock);
    // Each frame keeps the raw block it came in, so the application decoder sees the same bytes
    // the amp wrote.
    for (const SimulatedFrame &frame : std::as_const(m_out))
        decoder.append(frame.block);
    const auto commands = decoder.takePendingMessages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().data, joined);
    QCOMPARE(m_amp->issues(), QStringList());
}

void TestAmp::acknowledgesAToneUploadAsEachModelDoes_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("sharedSequence");
    QTest::addColumn<QStringList>("acks");
    // Chunks written with 0x10 (shared) or 0x10, 0x11, 0x12; the preset
    // switch with 0x13, the live-sync request with 0x14.
    QTest::newRow("Zozav 2: every chunk, then the live sync")
        << u"Zozav 2"_s << true
        << QStringList { u"04/01 #10 "_s, u"04/01 #10 "_s, u"04/01 #10 "_s, u"03/1a #14 01"_s };
    QTest::newRow("Zozav GO: every block and the preset switch")
        << u"Zozav GO"_s << false
        << QStringList { u"04/01 #10 "_s, u"04/01 #11 "_s, u"04/01 #12 "_s, u"04/38 #13 "_s,
               u"03/1a #14 01"_s };
    QTest::newRow("Zozav 40: the preset switch only")
        << u"Zozav 40"_s << false << QStringList { u"04/38 #13 "_s, u"03/1a #14 01"_s };
}

void TestAmp::acknowledgesAToneUploadAsEachModelDoes()
{
    QFETCH(QString, model);
    QFETCH(bool, sharedSequence);
    QFETCH(QStringList, acks);
    makeAmp(model);
    const ZozavTonePayload tone = writtenTone();
    // The sharedSequence column matches each model's expectation, so the upload itself raises no
    // issues.
    const QList<QByteArray> blocks = toneBlocks(tone, 0x10, sharedSequence);
    QCOMPARE(blocks.size(), 3);
    for (const QByteArray &block : blocks) {
        // The clock runs after each block, so chunk acknowledgements come out in order and before
        // the preset switch's.
        writeCut(block);
        m_clock->runDue();
    }
    // After all chunks arrive, the tone is held as written but is not yet current.
    QCOMPARE(m_amp->writtenTone(), std::optional<ZozavTonePayload>(tone));
    QVERIFY(m_amp->currentTone() != tone);

    m_encoder.sequence = 0x13;
    // The preset switch makes the written tone current and clears the pending one, as the checks
    // below show.
    write(command(0x01, 0x38, QByteArray::fromHex("007f")));
    // The live-sync request is framed raw, so its body travels unpacked.
    write(command(0x02, 0x1A, QByteArray::fromHex("01120001"), true));
    m_clock->runDue();

    QStringList seen;
    for (const SimulatedFrame &frame : std::as_const(m_out))
        seen.append(describe(frame));
    QCOMPARE(seen, acks);
    QCOMPARE(m_amp->currentTone(), tone);
    QVERIFY(!m_amp->writtenTone());
    QCOMPARE(m_amp->issues(), QStringList());
}

void TestAmp::notesWhatItsModelDoesNotExpect_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("issue");
    // The what column selects a branch in the switch below.
    QTest::newRow("Zozav 2, a sequence per chunk") << u"Zozav 2"_s << 0 << u"not the tone's"_s;
    QTest::newRow("Zozav GO, one sequence for all chunks") << u"Zozav GO"_s << 1 << u"expected 11"_s;
    QTest::newRow("Zozav 2, a write of 101 bytes")
        << u"Zozav 2"_s << 2 << u"exceeds the amp's limit of 100"_s;
    QTest::newRow("Zozav 2, no trailing zero") << u"Zozav 2"_s << 3 << u"lacks a trailing zero"_s;
    QTest::newRow("Zozav 40, a trailing zero") << u"Zozav 40"_s << 4 << u"has a trailing zero"_s;
    QTest::newRow("unknown command") << u"Zozav 40"_s << 5 << u"unknown message cmd 02 sub 55"_s;
    QTest::newRow("odd preset switch body") << u"Zozav 40"_s << 6 << u"not 00 7f"_s;
}

void TestAmp::notesWhatItsModelDoesNotExpect()
{
    QFETCH(QString, model);
    QFETCH(int, what);
    QFETCH(QString, issue);
    makeAmp(model);
    switch (what) {
    case 0:
    case 1:
        // Each case uses the numbering its model does not expect. Zozav 2 gets a sequence per
        // chunk; Zozav GO gets one shared byte, so its second chunk still reads 10 where 11 was
        // expected.
        for (const QByteArray &block : toneBlocks(writtenTone(), 0x10, what == 1))
            writeCut(block);
        break;
    case 2:
        // A single 101-byte write goes over Zozav 2's limit of 100. The amp drops it entirely, so
        // nothing is recorded as received.
        write(toneBlocks(writtenTone(), 0x10, true).first().left(101));
        QVERIFY(m_amp->received().isEmpty());
        break;
    case 3:
    case 4:
        // The opposite of each model's expectation: no trailing zero for Zozav 2, a trailing zero
        // for Zozav 40.
        write(command(0x01, 0x15, editBody(u"Twin"_s, QByteArray(1, char(0xC2)), what == 4)));
        break;
    case 5:
        write(command(0x02, 0x55, QByteArray()));
        break;
    case 6:
        write(command(0x01, 0x38, QByteArray::fromHex("0001")));
        break;
    }
    m_clock->runDue();
    // filter matches substrings. On failure, the message lists every issue joined with " | ".
    QVERIFY2(!m_amp->issues().filter(issue).isEmpty(), qPrintable(m_amp->issues().join(u" | ")));
}

void TestAmp::anUploadThatNeverFinishedLeavesNothingForTheNext_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("lostOfFirst"); // the chunk of the broken upload that never came
    QTest::addColumn<int>("lostOfSecond"); // -1: the second upload arrives whole
    QTest::addColumn<bool>("secondTaken");
    // The first upload always lacks one chunk. Losing the first or last chunk is followed by a
    // whole second upload that must be taken. In the third case both uploads are broken and the
    // amp must keep its tone.
    for (const QString &model : { u"Zozav 2"_s, u"Zozav GO"_s, u"Zozav 40"_s }) {
        QTest::addRow("%s, first chunk lost, then a whole upload", qPrintable(model))
            << model << 0 << -1 << true;
        QTest::addRow("%s, last chunk lost, then a whole upload", qPrintable(model))
            << model << 2 << -1 << true;
        QTest::addRow("%s, middle chunk lost, then one without its first", qPrintable(model))
            << model << 1 << 0 << false;
    }
}

void TestAmp::anUploadThatNeverFinishedLeavesNothingForTheNext()
{
    QFETCH(QString, model);
    QFETCH(int, lostOfFirst);
    QFETCH(int, lostOfSecond);
    QFETCH(bool, secondTaken);
    makeAmp(model);
    // The sequence style follows the model, so the only fault in the uploads is the missing chunk.
    const bool shared = m_amp->behaviour().expectsSharedToneSequence;
    const ZozavTonePayload before = m_amp->currentTone();
    // The same bytes in another order (a name spelt otherwise, two values
    // swapped): chunks of the two would join into a tone whose sum still
    // matches.
    ZozavTonePayload broken = writtenTone();
    broken.meta.name = u"Wirtten"_s;
    std::swap(broken.sigpath[5].params[0].value, broken.sigpath[5].params[1].value);
    const ZozavTonePayload next = writtenTone();

    // Each upload numbers its chunks on from the last: one byte for all of
    // them, or one each.
    const QList<QByteArray> first = toneBlocks(broken, 0x10, shared);
    // Worked numbers: with a shared byte the first upload uses 0x10 and the second 0x11. Per
    // chunk, the first uses 0x10 to 0x12 and the second starts at 0x13.
    const QList<QByteArray> second = toneBlocks(next, shared ? 0x11 : 0x13, shared);
    QCOMPARE(first.size(), 3);
    for (int i = 0; i < 3; ++i) {
        if (i != lostOfFirst)
            writeCut(first[i]);
    }
    for (int i = 0; i < 3; ++i) {
        if (i != lostOfSecond)
            writeCut(second[i]);
    }
    // The preset switch is what makes a completed written tone current.
    write(command(0x01, 0x38, QByteArray::fromHex("007f")));
    m_clock->runDue();

    if (secondTaken) {
        QCOMPARE(m_amp->currentTone(), next);
    } else {
        // Neither upload came whole: the amp keeps its tone.
        QCOMPARE(m_amp->currentTone(), before);
    }
    // Whatever the outcome, no half-built or unused written tone is left pending.
    QVERIFY(!m_amp->writtenTone());
}

void TestAmp::appliesAndAcknowledgesEdits_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("rest"); // after the effect id, before the trailing zero
    QTest::addColumn<QString>("ack");

    // The edit's own bytes: 0x02 followed by the float 0.75. The check on params[2] afterwards
    // shows that 0x02 selects the parameter.
    const QByteArray param = QByteArray(1, '\x02') + floatBytes(0.75f);
    // A one-byte switch body, after which the effect must be inactive.
    const QByteArray off = QByteArray(1, char(0xC2));
    QByteArray swapTo;
    SimulatedBodyWriter::shortString(swapTo, u"Plexi"_s);
    // Zozav 2 and Zozav GO answer a parameter edit under sub 0x37 with an echo ending in the index
    // byte and the float. There is no Zozav 40 row for parameters.
    const QString paramEcho
        = u"04/37 #05 04a45477696e"_s + u"02"_s + QString::fromLatin1(floatBytes(0.75f).toHex());
    QTest::newRow("Zozav 2 parameter") << u"Zozav 2"_s << 0x04 << param << paramEcho;
    QTest::newRow("Zozav 2 switch") << u"Zozav 2"_s << 0x15 << off << u"04/15 #05 "_s;
    QTest::newRow("Zozav 2 swap") << u"Zozav 2"_s << 0x06 << swapTo << u"04/06 #05 "_s;
    QTest::newRow("Zozav GO parameter") << u"Zozav GO"_s << 0x04 << param << paramEcho;
    // Only Zozav GO echoes switch and swap bodies; the other models acknowledge them with an empty
    // body.
    QTest::newRow("Zozav GO switch") << u"Zozav GO"_s << 0x15 << off << u"04/15 #05 04a45477696ec2"_s;
    QTest::newRow("Zozav GO swap") << u"Zozav GO"_s << 0x06 << swapTo
                                   << u"04/06 #05 04a45477696e"_s + QString::fromLatin1(swapTo.toHex());
    QTest::newRow("Zozav 40 switch") << u"Zozav 40"_s << 0x15 << off << u"04/15 #05 "_s;
    QTest::newRow("Zozav 40 swap") << u"Zozav 40"_s << 0x06 << swapTo << u"04/06 #05 "_s;
}

void TestAmp::appliesAndAcknowledgesEdits()
{
    QFETCH(QString, model);
    QFETCH(int, sub);
    QFETCH(QByteArray, rest);
    QFETCH(QString, ack);
    makeAmp(model);
    ZozavTonePayload tone = m_amp->currentTone();
    // Puts an active Twin in slot 3, so every edit has a target and the switch has something to
    // turn off.
    tone.sigpath[3].dspId = u"Twin"_s;
    tone.sigpath[3].active = true;
    m_amp->setCurrentTone(tone);

    m_encoder.sequence = 0x05;
    // The trailing zero follows the model, so a correct edit must raise no issue.
    write(command(0x01, quint8(sub), editBody(u"Twin"_s, rest, m_amp->behaviour().expectsTrailingZero)));
    m_clock->runDue();
    QCOMPARE(m_out.size(), 1);
    QCOMPARE(describe(m_out.first()), ack);
    QCOMPARE(m_amp->issues(), QStringList());

    const ZozavTonePayload::Effect &amp = m_amp->currentTone().sigpath[3];
    if (sub == 0x04) {
        QCOMPARE(amp.params[2].value, 0.75f);
    } else if (sub == 0x15) {
        QVERIFY(!amp.active);
    } else {
        QCOMPARE(amp.dspId, u"Plexi"_s);
        // A swap replaces the effect's parameters with the new effect's set, here five of them.
        QCOMPARE(amp.params.size(), 5); // the catalogue's count for the new amp
    }
}

void TestAmp::changesMadeOnTheAmpAreAnnounced()
{
    makeAmp(u"Zozav 2"_s);
    // Each change on the amp is announced with cmd 0x03 and a sequence the amp numbers itself,
    // from 01 upwards, as the expected list shows.
    m_amp->turnKnob(u"Twin"_s, 0, 0.9f);
    m_amp->flipSwitch(u"DelayMono"_s, false);
    m_amp->swapEffect(u"ChorusAnalog"_s, u"Phaser"_s);
    m_amp->setSerialNumber(u"ZZ2-42"_s);
    m_amp->sendSerialNumber();
    // Announcements are queued, not sent inside the calls.
    QVERIFY(m_out.isEmpty());
    m_clock->runDue();

    QStringList seen;
    for (const SimulatedFrame &frame : std::as_const(m_out))
        seen.append(describe(frame));
    QByteArray knob;
    SimulatedBodyWriter::shortString(knob, u"Twin"_s);
    // The knob announcement carries the id, a zero byte, then the float.
    knob.append('\0');
    SimulatedBodyWriter::float32(knob, 0.9f);
    QByteArray swap;
    SimulatedBodyWriter::shortString(swap, u"ChorusAnalog"_s);
    SimulatedBodyWriter::shortString(swap, u"Phaser"_s);
    QByteArray serial;
    SimulatedBodyWriter::shortString(serial, u"ZZ2-42"_s);
    QCOMPARE(seen,
        (QStringList { u"03/37 #01 "_s + QString::fromLatin1(knob.toHex()),
            u"03/15 #02 09a944656c61794d6f6e6fc2"_s, u"03/06 #03 "_s + QString::fromLatin1(swap.toHex()),
            u"03/23 #04 "_s + QString::fromLatin1(serial.toHex()) }));
    const ZozavTonePayload &tone = m_amp->currentTone();
    // The slots checked are where the default Zozav 2 tone holds Twin, ChorusAnalog and DelayMono,
    // as these checks assume.
    QCOMPARE(tone.sigpath[3].params[0].value, 0.9f);
    QVERIFY(!tone.sigpath[5].active);
    QCOMPARE(tone.sigpath[4].dspId, u"Phaser"_s);

    // A preset chosen on the amp is announced, and the next tone request
    // reads it.
    m_out.clear();
    const ZozavTonePayload chosen = writtenTone();
    m_amp->choosePreset(chosen);
    m_clock->runDue();
    QCOMPARE(m_out.size(), 1);
    // Only cmd/sub and the sequence are compared. The announcement continues the amp's numbering
    // at 05.
    QCOMPARE(describe(m_out.first()).left(9), u"03/38 #05"_s);
    m_out.clear();
    write(toneRequest());
    m_clock->runDue();
    QByteArray joined;
    for (const SimulatedFrame &frame : std::as_const(m_out))
        joined.append(frame.part->slice);
    // The compact layout, because the amp is a Zozav 2.
    QCOMPARE(joined, SimulatedToneBody::compose(chosen, SimulatedToneBody::Layout::compact));
}

void TestAmp::recordsEveryMessageItReceived()
{
    makeAmp(u"Zozav 40"_s);
    QByteArray broken = command(0x01, 0x15, editBody(u"Twin"_s, QByteArray(1, char(0xC3)), false));
    // Flips bit 0 of byte 3 of the chunk that follows the block's first 16 bytes. The amp still
    // records the message, but with checksumOk false.
    broken[16 + 3] = char(broken[16 + 3] ^ 0x01);
    write(toneRequest());
    write(broken);
    write(command(0x01, 0x38, QByteArray::fromHex("007f")));
    // Messages are recorded as they are written, before the clock runs.
    QCOMPARE(m_amp->received().size(), 3);
    QCOMPARE(m_amp->received()[0].sub, quint8(0x01));
    QVERIFY(!m_amp->received()[1].checksumOk);
    // The broken switch was framed first, with the encoder's starting sequence 01. The tone
    // request and preset switch got 02 and 03.
    QCOMPARE(m_amp->received()[1].sequence, quint8(0x01)); // framed before the request
    QCOMPARE(m_amp->received(0x01, 0x38).size(), 1);
    QCOMPARE(m_amp->received(0x01, 0x38).first().body, QByteArray::fromHex("007f"));
    QCOMPARE(m_amp->issues().filter(u"checksum"_s).size(), 1);

    m_clock->runDue();
    // The broken switch message was ignored: no empty acknowledgement for it.
    QCOMPARE(m_amp->sent(0x04, 0x15).size(), 0);
    QCOMPARE(m_amp->sent(0x04, 0x38).size(), 1);
    QCOMPARE(m_amp->sent(0x03, 0x01).size(), 3);

    // clearRecords empties received, sent and issues together.
    m_amp->clearRecords();
    QVERIFY(m_amp->received().isEmpty());
    QVERIFY(m_amp->sent().isEmpty());
    QVERIFY(m_amp->issues().isEmpty());
}

void TestAmp::faultsOnTheApplicationsMessages_data()
{
    QTest::addColumn<SimulatedFault::Kind>("kind");
    QTest::addColumn<QStringList>("afterRunDue");
    QTest::addColumn<QStringList>("afterOneSecond");
    // Two messages: a switch (#01, acknowledged 04/15) then a preset switch
    // (#02, acknowledged 04/38); the fault hits the switch.
    QTest::newRow("lost") << SimulatedFault::Kind::lose << QStringList { u"04/38 #02"_s }
                          << QStringList { u"04/38 #02"_s };
    QTest::newRow("duplicated") << SimulatedFault::Kind::duplicate
                                << QStringList { u"04/15 #01"_s, u"04/15 #01"_s, u"04/38 #02"_s }
                                << QStringList { u"04/15 #01"_s, u"04/15 #01"_s, u"04/38 #02"_s };
    QTest::newRow("late") << SimulatedFault::Kind::delay << QStringList { u"04/38 #02"_s }
                          << QStringList { u"04/38 #02"_s, u"04/15 #01"_s };
    QTest::newRow("corrupted") << SimulatedFault::Kind::corrupt << QStringList { u"04/38 #02"_s }
                               << QStringList { u"04/38 #02"_s };
    QTest::newRow("reordered") << SimulatedFault::Kind::reorder
                               << QStringList { u"04/38 #02"_s, u"04/15 #01"_s }
                               << QStringList { u"04/38 #02"_s, u"04/15 #01"_s };
}

void TestAmp::faultsOnTheApplicationsMessages()
{
    QFETCH(SimulatedFault::Kind, kind);
    QFETCH(QStringList, afterRunDue);
    QFETCH(QStringList, afterOneSecond);
    makeAmp(u"Zozav 40"_s);
    SimulatedFault fault;
    fault.kind = kind;
    // The fault hits only messages going to the amp with cmd 0x01 and sub 0x15, so the preset
    // switch is untouched.
    fault.direction = SimulatedFault::Direction::toAmp;
    fault.cmd = 0x01;
    fault.sub = 0x15;
    fault.delay = 0.5;
    m_amp->faults().add(fault);

    write(command(0x01, 0x15, editBody(u"Twin"_s, QByteArray(1, char(0xC2)), false)));
    write(command(0x01, 0x38, QByteArray::fromHex("007f")));
    // Only the first nine characters are kept: cmd/sub and sequence, without the body.
    const auto seen = [this] {
        QStringList list;
        for (const SimulatedFrame &frame : std::as_const(m_out))
            list.append(describe(frame).left(9));
        return list;
    };
    m_clock->runDue();
    QCOMPARE(seen(), afterRunDue);
    // One second is past the 0.5-second delay, so a delayed message has been handled by now.
    m_clock->advance(1.0);
    QCOMPARE(seen(), afterOneSecond);
    // Every message is on record as received, whatever became of it.
    QCOMPARE(m_amp->received().size(), 2);
    // The fault was used up: the same message again goes through untouched.
    m_out.clear();
    write(command(0x01, 0x15, editBody(u"Twin"_s, QByteArray(1, char(0xC2)), false)));
    m_clock->runDue();
    // #03 is simply the encoder's third framing.
    QCOMPARE(seen(), QStringList { u"04/15 #03"_s });
}

void TestAmp::randomFaultsFollowTheirSeedAndRate()
{
    SimulatedRandomFaults random;
    random.seed = 7;
    random.rate = 0.2;
    random.kinds = { SimulatedFault::Kind::lose, SimulatedFault::Kind::delay };
    random.minDelay = 0.5;
    random.maxDelay = 1.5;
    SimulatedFaultPlan plan;
    SimulatedFaultPlan twin;
    plan.setRandomFaults(random);
    // Two plans with the same seed and settings must draw identical faults, which is how
    // determinism is checked.
    twin.setRandomFaults(random);

    // A planned fault comes first.
    SimulatedFault planned;
    planned.kind = SimulatedFault::Kind::corrupt;
    planned.direction = SimulatedFault::Direction::toAmp;
    plan.add(planned);
    twin.add(planned);

    int faults = 0;
    QSet<SimulatedFault::Kind> kinds;
    for (int i = 0; i < 4000; ++i) {
        // Draws alternate between directions, and a drawn fault must keep the direction it was
        // taken for.
        const auto where = i % 2 ? SimulatedFault::Direction::toApp : SimulatedFault::Direction::toAmp;
        const std::optional<SimulatedFault> fault = plan.take(where, 0x03, 0x01);
        const std::optional<SimulatedFault> same = twin.take(where, 0x03, 0x01);
        QCOMPARE(bool(fault), bool(same));
        if (!fault)
            continue;
        // The planned corrupt fault, taken in the amp direction, is used before any random draw.
        if (i == 0) {
            QCOMPARE(fault->kind, SimulatedFault::Kind::corrupt);
            continue;
        }
        QCOMPARE(fault->kind, same->kind);
        QCOMPARE(fault->delay, same->delay);
        QCOMPARE(fault->direction, where);
        // Every random fault, lose included, carries a delay inside the configured range.
        QVERIFY2(fault->delay >= 0.5 && fault->delay <= 1.5, qPrintable(QString::number(fault->delay)));
        kinds.insert(fault->kind);
        ++faults;
    }
    // With rate 0.2 over the 3999 draws after the planned one, about 800 faults are expected; 700
    // to 900 allows for chance.
    QVERIFY2(faults > 700 && faults < 900, qPrintable(QString::number(faults)));
    QCOMPARE(kinds, (QSet<SimulatedFault::Kind> { SimulatedFault::Kind::lose, SimulatedFault::Kind::delay }));

    // Without them, nothing happens by chance.
    plan.clearRandomFaults();
    for (int i = 0; i < 200; ++i)
        QVERIFY(!plan.take(SimulatedFault::Direction::toApp, 0x03, 0x01));
}

void TestAmp::repliesFollowItsTiming()
{
    makeAmp(u"Zozav GO"_s);
    // With a delay of 0.25 and an interval of 0.125, the chunks fall due at 0.25, 0.375 and 0.5.
    m_amp->behaviour().responseDelay = 0.25;
    m_amp->behaviour().replyChunkInterval = 0.125;
    write(toneRequest());
    m_clock->advance(0.125);
    QVERIFY(m_out.isEmpty());
    m_clock->advance(0.125);
    QCOMPARE(m_out.size(), 1);
    m_clock->advance(0.125);
    QCOMPARE(m_out.size(), 2);
    m_clock->advance(0.125);
    QCOMPARE(m_out.size(), 3);
    // Each frame is stamped with the clock time at which it went out.
    QCOMPARE(m_out[2].at, m_clock->elapsed());
}

void TestAmp::repliesMayComeOutOfTurn()
{
    // Each reply late by its own draw: over a run of requests a second
    // close behind the first is answered before it, and each reply keeps
    // its chunks together and carries its own request's sequence byte.
    makeAmp(u"Zozav 40"_s);
    m_amp->behaviour().responseDelay = 0.25;
    // Sets the spread and the seed 7 for the random lateness added to each reply.
    m_amp->setReplySpread(2.0, 7);
    QList<quint8> asked;
    for (int i = 0; i < 20; ++i) {
        asked.append(m_encoder.sequence);
        write(toneRequest());
        // Requests are 0.1 apart, close enough for a later one to be answered first.
        m_clock->advance(0.1);
    }
    // Three seconds after the last request leaves time for every drawn lateness to pass.
    m_clock->advance(3.0);
    QCOMPARE(m_out.size(), 3 * asked.size());
    QList<quint8> answered;
    for (qsizetype i = 0; i < m_out.size(); i += 3) {
        // A reply's three chunks are adjacent in m_out and share one sequence.
        QCOMPARE(m_out[i + 1].sequence, m_out[i].sequence);
        QCOMPARE(m_out[i + 2].sequence, m_out[i].sequence);
        // The first request went at time 0, so no reply comes before responseDelay.
        QVERIFY(m_out[i].at >= 0.25);
        answered.append(m_out[i].sequence);
    }
    // At least one reply came out of turn, yet the sorted lists show each request answered exactly
    // once.
    QVERIFY(answered != asked);
    std::sort(answered.begin(), answered.end());
    std::sort(asked.begin(), asked.end());
    QCOMPARE(answered, asked);

    // The same seed draws the same lateness.
    QList<double> first;
    for (const SimulatedFrame &frame : std::as_const(m_out))
        first.append(frame.at);
    m_out.clear();
    // Resetting the encoder and the spread repeats the same sequences and draws. The times are
    // compared relative to the new start, because the first run began at time 0.
    m_encoder = {};
    const double start = m_clock->elapsed();
    m_amp->setReplySpread(2.0, 7);
    for (int i = 0; i < 20; ++i) {
        write(toneRequest());
        m_clock->advance(0.1);
    }
    m_clock->advance(3.0);
    QCOMPARE(m_out.size(), first.size());
    for (qsizetype i = 0; i < m_out.size(); ++i)
        QCOMPARE(m_out[i].at - start, first[i]);
}

void TestAmp::closingTheLinkDropsPendingReplies()
{
    makeAmp(u"Zozav 2"_s);
    m_amp->behaviour().responseDelay = 0.5;
    // Half a tone, then the link ends: the next link starts afresh.
    const QList<QByteArray> blocks = toneBlocks(writtenTone(), 0x20, true);
    writeCut(blocks[0]);
    write(toneRequest());
    // A whole first chunk, a pending tone request and half of the second chunk are in flight when
    // the link closes.
    write(blocks[1].left(50));
    m_amp->linkClosed();
    m_clock->advance(1.0);
    // The close drops every queued reply, including the first chunk's acknowledgement, which was
    // still waiting out the 0.5-second delay.
    QVERIFY(m_out.isEmpty());

    m_amp->linkOpened();
    writeCut(blocks[2]);
    m_clock->advance(1.0);
    // After reopening, the lone third chunk forms no tone. It is only acknowledged, and it raises
    // no issues.
    QVERIFY(!m_amp->writtenTone());
    QCOMPARE(m_out.size(), 1); // the acknowledgement of the chunk that came alone
    QCOMPARE(m_amp->issues(), QStringList());
}

QTEST_GUILESS_MAIN(TestAmp)
#include "tst_amp.moc"
