// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The simulated amp's own framing: its writer, its strict reader and its
// tone bodies, checked against fixed bytes and against the application's
// encoder and decoder.
#include "ManualClock.h"
#include "SimulatedAmp.h"
#include "SimulatedFrameReader.h"
#include "SimulatedFrameWriter.h"
#include "SimulatedToneBody.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the simulator's framing on its own and against the application's codec.
// SimulatedFrameWriter builds blocks, and SimulatedFrameReader reads them back, noting every
// departure from the format in issues() while still going on to read later blocks. Encoder output
// must read cleanly, writer output must decode in ZozavMessageDecoder, and a written tone body
// must survive compose followed by parseWritten. Each test builds its own reader, clock or
// encoder, so tests share no state.
class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void packsSevenBitGroups_data();
    void packsSevenBitGroups();
    void writesThePresetSwitchBlock();
    void readsWhatTheApplicationEncoderWrites_data();
    void readsWhatTheApplicationEncoderWrites();
    void readsABlockCutIntoWritesOfAnySize();
    void notesEveryDepartureFromTheFormat_data();
    void notesEveryDepartureFromTheFormat();
    void multiChunkMessageIsDecodedByTheApplication();
    void toneBodiesRoundTrip_data();
    void toneBodiesRoundTrip();
    void writtenBodyReaderRejectsBrokenBodies_data();
    void writtenBodyReaderRejectsBrokenBodies();
};

void TestFrames::packsSevenBitGroups_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("packed");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Each group of up to seven bytes is led by a byte whose bit i holds bit 7 of the group's byte
    // i, and the bytes follow with bit 7 cleared. 80 01 02 03 04 05 06 gives lead 01, then 00 01
    // ... 06; the lone ff gives lead 01, then 7f.
    QTest::newRow("high bits in both groups")
        << QByteArray::fromHex("80010203040506ff") << QByteArray::fromHex("0100010203040506017f");
    // No byte has bit 7 set, so the lead byte is 00.
    QTest::newRow("seven bytes") << QByteArray(7, '\x7f') << (QByteArray(1, '\0') + QByteArray(7, '\x7f'));
    QTest::newRow("preset switch body") << QByteArray::fromHex("007f") << QByteArray::fromHex("00007f");
}

void TestFrames::packsSevenBitGroups()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, packed);
    QCOMPARE(SimulatedFrameWriter::pack7(body), packed);
    // unpack7 must undo pack7 exactly, including for an empty body.
    QCOMPARE(SimulatedFrameReader::unpack7(packed), body);
}

void TestFrames::writesThePresetSwitchBlock()
{
    const QByteArray expected = QByteArray::fromHex("01fe000053fe1a000000000000000000f001017f01380000"
                                                    "7ff7");
    // message takes the sequence first, then cmd, sub and body; these fixed bytes are for sequence
    // 01.
    QCOMPARE(SimulatedFrameWriter::message(0x01, 0x01, 0x38, QByteArray::fromHex("007f")), expected);
    // Raw bodies travel unpacked.
    const QByteArray liveSync
        = SimulatedFrameWriter::message(0x02, 0x02, 0x1A, QByteArray::fromHex("01120001"), true);
    // The chunk begins at offset 16, framed from f0 to f7, and the raw body appears in it
    // unchanged.
    QCOMPARE(liveSync.mid(16), QByteArray::fromHex("f0010212021a01120001f7"));
    QCOMPARE(quint8(liveSync[6]), quint8(0x1B));
}

void TestFrames::readsWhatTheApplicationEncoderWrites_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("raw");
    QByteArray toneRequest(32, '\0');
    toneRequest[0] = 0x01;
    QTest::newRow("tone request") << 0x02 << 0x01 << toneRequest << false;
    QTest::newRow("preset switch") << 0x01 << 0x38 << QByteArray::fromHex("007f") << false;
    QTest::newRow("live sync") << 0x02 << 0x1A << QByteArray::fromHex("01120001") << true;
    QTest::newRow("parameter") << 0x01 << 0x04
                               << QByteArray::fromHex("04a454776976"
                                                      "03"
                                                      "ca3f000000"
                                                      "00")
                               << false;
}

void TestFrames::readsWhatTheApplicationEncoderWrites()
{
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(QByteArray, body);
    QFETCH(bool, raw);
    ZozavMessageEncoder encoder;
    // A distinctive sequence, so the reader can be shown to recover it.
    encoder.sequence = 0x3E;
    const auto block = encoder.frameMessage(quint8(cmd), quint8(sub), body, raw);
    QVERIFY(block);

    SimulatedFrameReader reader;
    // The timestamp passed to feed is stamped on each frame it returns.
    const QList<SimulatedFrame> frames = reader.feed(*block, 2.5);
    QCOMPARE(reader.issues(), QStringList());
    QCOMPARE(frames.size(), 1);
    const SimulatedFrame &frame = frames.first();
    QCOMPARE(frame.cmd, quint8(cmd));
    QCOMPARE(frame.sub, quint8(sub));
    QCOMPARE(frame.sequence, quint8(0x3E));
    QCOMPARE(frame.body, body);
    QCOMPARE(frame.raw, raw);
    QVERIFY(frame.checksumOk);
    QCOMPARE(frame.block, *block);
    QCOMPARE(frame.at, 2.5);
    // A message sent whole carries no chunk part.
    QVERIFY(!frame.part);
}

void TestFrames::readsABlockCutIntoWritesOfAnySize()
{
    const QByteArray body = SimulatedToneBody::compose(
        SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2), SimulatedToneBody::Layout::general);
    // The tone body is cut into 128-byte slices, and all blocks carry sequence 0x07.
    const QList<QByteArray> blocks = SimulatedFrameWriter::multiChunkMessage(0x07, 0x01, 0x01, body, 128);
    QByteArray stream;
    for (const QByteArray &block : blocks)
        stream.append(block);

    // Piece sizes run from one byte to more than a block. std::min shortens the last piece, so the
    // bytes are fed exactly once.
    for (int pieceSize : { 1, 7, 100, 173, 400 }) {
        SimulatedFrameReader reader;
        QList<SimulatedFrame> frames;
        for (qsizetype start = 0; start < stream.size(); start += pieceSize)
            frames += reader.feed(
                QByteArrayView(stream).sliced(start, std::min<qsizetype>(pieceSize, stream.size() - start)));
        QCOMPARE(reader.issues(), QStringList());
        QCOMPARE(frames.size(), blocks.size());
        // After the final byte, nothing is left buffered in the reader.
        QCOMPARE(reader.bufferedBytes(), 0);
        QByteArray joined;
        for (int i = 0; i < frames.size(); ++i) {
            QVERIFY(frames[i].part);
            QCOMPARE(frames[i].part->index, i);
            QCOMPARE(frames[i].part->count, int(blocks.size()));
            joined.append(frames[i].part->slice);
        }
        QCOMPARE(joined, body);
    }
}

void TestFrames::notesEveryDepartureFromTheFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("frames");

    const QByteArray good = SimulatedFrameWriter::message(0x05, 0x01, 0x38, QByteArray::fromHex("007f"));
    QByteArray badChecksum = good;
    // Flips bit 4 of byte 3 of the chunk that follows the first 16 bytes.
    badChecksum[16 + 3] = char(badChecksum[16 + 3] ^ 0x10);
    QByteArray badHeader = good;
    badHeader[4] = 0x00;
    // A packed byte must have bit 7 clear; this block sets it on one.
    QByteArray highBit = good;
    highBit[16 + 6] = char(0x80);
    highBit[16 + 3] = char(quint8(highBit[16 + 3]) ^ 0x80);

    // The three junk bytes are counted and skipped, and the block after them is still read.
    QTest::newRow("junk before a block")
        << (QByteArray("xyz") + good) << u"3 junk byte(s) before a block"_s << 1;
    QTest::newRow("checksum") << badChecksum << u"checksum"_s << 1;
    QTest::newRow("header bytes") << badHeader << u"block header"_s << 1;
    QTest::newRow("packed byte with bit 7") << highBit << u"bit 7"_s << 1;
    QTest::newRow("sequence zero") << SimulatedFrameWriter::message(
        0x00, 0x01, 0x38, QByteArray::fromHex("007f"))
                                   << u"sequence byte 00"_s << 1;
    // A declared length of 5 is too short for a block, so no frame comes out.
    QTest::newRow("length too short")
        << QByteArray::fromHex("01fe000053fe05") << u"block length 5 is too short"_s << 0;
    // A block whose chunk framing is wrong yields no frame.
    QTest::newRow("framing") << SimulatedFrameWriter::block(QByteArray::fromHex("f00201000138f6"))
                             << u"chunk framing"_s << 0;
    // The body follows the chunk layout of count, index and slice length, but announces 9 bytes
    // while only 2 follow. The frame is still read.
    QTest::newRow("prefix length") << SimulatedFrameWriter::message(0x01, 0x01, 0x01,
        QByteArray::fromHex("0100"
                            "09"
                            "aabb"))
                                   << u"announces 9 bytes"_s << 1;
}

void TestFrames::notesEveryDepartureFromTheFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, issue);
    QFETCH(int, frames);
    SimulatedFrameReader reader;
    const QList<SimulatedFrame> read = reader.feed(bytes);
    QCOMPARE(read.size(), frames);
    QVERIFY2(!reader.issues().filter(issue).isEmpty(), qPrintable(reader.issues().join(u" | ")));
    // A good block after the bad bytes is still read.
    const QList<SimulatedFrame> after
        = reader.feed(SimulatedFrameWriter::message(0x06, 0x02, 0x1A, QByteArray::fromHex("01120001"), true));
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().sub, quint8(0x1A));
}

void TestFrames::multiChunkMessageIsDecodedByTheApplication()
{
    // The application's decoder must read the simulated amp's reply, or the
    // simulator would test nothing.
    const ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::ZozavGO);
    const QByteArray body = SimulatedToneBody::compose(tone, SimulatedToneBody::Layout::general);
    const QList<QByteArray> blocks = SimulatedFrameWriter::multiChunkMessage(0x11, 0x03, 0x01, body, 128);
    QCOMPARE(blocks.size(), 3);

    ManualClock clock;
    ZozavMessageDecoder decoder(clock);
    QStringList events;
    // Collects the decoder's events, so a checksum mismatch would show up.
    decoder.setOnEvent(
        [&events](const QString &event, const ZozavMessageDecoder::EventFields &) { events.append(event); });
    for (const QByteArray &block : blocks)
        decoder.append(block);
    const QList<ZozavCommand> commands = decoder.takePendingMessages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().cmd, quint8(0x03));
    QCOMPARE(commands.first().sub, quint8(0x01));
    // The decoder keeps the sequence the writer put on every block.
    QCOMPARE(commands.first().sequence, std::optional<quint8>(0x11));
    QCOMPARE(commands.first().data, body);
    QVERIFY(!events.contains(u"checksum_mismatch"_s));
}

void TestFrames::toneBodiesRoundTrip_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::newRow("Zozav 2") << ZozavAmpModel::Zozav2;
    QTest::newRow("Zozav GO") << ZozavAmpModel::ZozavGO;
    QTest::newRow("Zozav 40") << ZozavAmpModel::Zozav40;
    QTest::newRow("unknown") << ZozavAmpModel::Unknown;
}

void TestFrames::toneBodiesRoundTrip()
{
    QFETCH(ZozavAmpModel, model);
    ZozavTonePayload tone = SimulatedAmp::defaultTone(model);
    // Values away from the defaults, so these fields take part in the round trip; the unknown
    // model is included too.
    tone.loudness = -12.5f;
    tone.extraGain = 0.25f;
    const QByteArray general = SimulatedToneBody::compose(tone, SimulatedToneBody::Layout::general);
    const auto read = SimulatedToneBody::parseWritten(general);
    // The ternary calls error() only when parsing failed.
    QVERIFY2(read, read ? "" : qPrintable(read.error()));
    QCOMPARE(*read, tone);

    // The compact layout drops everything between the name and the effects.
    const QByteArray compact = SimulatedToneBody::compose(tone, SimulatedToneBody::Layout::compact);
    // The compact body starts with 00 7f. The id follows with a two-byte header, then the name and
    // the first effect's id, each with one byte of 0xA0 plus its length.
    QCOMPARE(compact.left(2), QByteArray::fromHex("007f"));
    QCOMPARE(compact.mid(2, 2 + tone.meta.id.size()).mid(0, 2),
        QByteArray::fromHex("d9") + char(tone.meta.id.size()));
    const QByteArray nameAndEffects = compact.mid(4 + tone.meta.id.size());
    QCOMPARE(quint8(nameAndEffects[0]), quint8(0xA0 + tone.meta.name.size()));
    QCOMPARE(nameAndEffects.mid(1 + tone.meta.name.size(), 1 + tone.sigpath.first().dspId.size()),
        QByteArray(1, char(0xA0 + tone.sigpath.first().dspId.size())) + tone.sigpath.first().dspId.toUtf8());
    // The last byte is the sum of every byte from offset 2 up to but not including itself. A
    // 100-byte body sums offsets 2 to 98.
    QCOMPARE(quint8(compact.back()),
        SimulatedToneBody::sumChecksum(QByteArrayView(compact).sliced(2, compact.size() - 3)));
    const QByteArray shim = SimulatedToneBody::compose(tone, SimulatedToneBody::Layout::compactWithShim);
    // The shim variant adds exactly two bytes to the compact body.
    QCOMPARE(shim.size(), compact.size() + 2);

    // Every default tone is a three-chunk reply.
    QCOMPARE(SimulatedFrameWriter::multiChunkMessage(1, 0x03, 0x01, general, 128).size(), 3);
    QCOMPARE(SimulatedFrameWriter::multiChunkMessage(1, 0x03, 0x01, compact, 128).size(), 3);
}

void TestFrames::writtenBodyReaderRejectsBrokenBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QByteArray good = SimulatedToneBody::compose(
        SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2), SimulatedToneBody::Layout::general);
    QByteArray badSum = good;
    // Only the final sum byte is wrong.
    badSum.back() = char(badSum.back() + 1);
    QByteArray fixId = good;
    // Moves the id into the one-byte form, taking the length stored at offset 3 (a 12-byte id
    // gives 0xAC), removes the separate length byte, and recomputes the sum, so only the id form
    // is wrong.
    fixId[2] = char(0xA0 + quint8(fixId[3])); // a fixstr where the str8 id belongs
    fixId.remove(3, 1);
    fixId.back() = char(SimulatedToneBody::sumChecksum(QByteArrayView(fixId).sliced(2, fixId.size() - 3)));
    QByteArray compact = SimulatedToneBody::compose(
        SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2), SimulatedToneBody::Layout::compact);
    QTest::newRow("checksum") << badSum << u"checksum"_s;
    QTest::newRow("id form") << fixId << u"str8"_s;
    // A compact body lacks the text parseWritten needs.
    QTest::newRow("compact layout") << compact << u"tone text is missing"_s;
    // A written body must start with 00 7f.
    QTest::newRow("leading bytes") << QByteArray::fromHex("017f00") << u"00 7f"_s;
}

void TestFrames::writtenBodyReaderRejectsBrokenBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    const auto read = SimulatedToneBody::parseWritten(body);
    QVERIFY(!read);
    QVERIFY2(read.error().contains(error), qPrintable(read.error()));
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
