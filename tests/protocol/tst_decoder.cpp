// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"
#include "ZozavPacking.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Fields = ZozavMessageDecoder::EventFields;

// One recorded call of the decoder's event handler: the event name and its key/value fields,
// compared whole by the tests.
struct Event
{
    QString name;
    Fields fields;
};

// QByteArray::fromHex skips the spaces in the test strings, so bytes can be grouped for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The body is packed with zozavPack7Bit before framing, yet expected commands hold the plain
// bytes, so the decoder must hand back the unpacked body.
QByteArray chunk(quint8 sequence, quint8 cmd, quint8 sub, const QByteArray &body)
{
    return ZozavMessageEncoder::buildChunk(sequence, cmd, sub, zozavPack7Bit(body));
}

// Wraps an already framed chunk in the block header, the outer layer that append() either takes
// whole or, when incomplete, passes raw to the chunk layer.
QByteArray block(const QByteArray &chunkBytes)
{
    return ZozavMessageEncoder::wrapInBlockHeader(chunkBytes);
}

// One chunk of a multi-chunk message: count, index, slice length, slice.
QByteArray part(quint8 sequence, quint8 cmd, int count, int index, const QByteArray &slice)
{
    // Count, index and slice length make a three-byte header; a body shorter than that is not
    // joined (see shortToneBodyIsNotReassembled).
    QByteArray body;
    body.append(char(count));
    body.append(char(index));
    body.append(char(slice.size()));
    body.append(slice);
    // Parts always carry sub 0x01; a finished join comes out with the parts' cmd, sub 0x01 and the
    // sequence byte of the chunk that completed it.
    return chunk(sequence, cmd, 0x01, body);
}

ZozavCommand command(quint8 cmd, quint8 sub, const QByteArray &data, quint8 sequence)
{
    // Field order is cmd, sub, data, sequence, so the sequence byte comes last in every expected
    // command.
    return ZozavCommand { cmd, sub, data, sequence };
}

// A decoder on virtual time that records its events.
struct Fixture
{
    // Declared before decoder: members are built in declaration order and the decoder's
    // initializer takes this clock, so the clock must exist first.
    ManualClock clock;
    ZozavMessageDecoder decoder { clock };
    QList<Event> events;

    Fixture()
    {
        // Every event is recorded in arrival order; tests compare both names and fields.
        decoder.setOnEvent([this](const QString &name, const Fields &fields) {
            events.append({ name, fields });
        });
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const Event &event : events)
            names.append(event.name);
        return names;
    }
};

} // namespace

class TestDecoder : public QObject
{
    Q_OBJECT

private slots:
    void twoBlocksInOneAppend();
    void blockSplitAtEveryPoint();
    void chunksWithoutBlockHeaders();
    void lengthByteBelowSixteenGoesRaw();
    void incompleteBlockAfterATakenOneWaits();
    void chunkTailBeforeTheNextBlockIsDecoded_data();
    void chunkTailBeforeTheNextBlockIsDecoded();
    void rejections_data();
    void rejections();
    void interruptedPartialChunk();
    void shortToneBodyIsNotReassembled();
    void reassemblyInIndexOrder();
    void repeatedIndexReplacesSlice();
    void otherCountRestarts();
    void chunksJoinOnlyWithinOneReply_data();
    void chunksJoinOnlyWithinOneReply();
    void sliceLongerThanBody();
    void bufferOverflow();
    void chunkBufferOverflow();
    void staleReassembly();
    void checksumMismatchOnToneChunk_data();
    void checksumMismatchOnToneChunk();
    void resetEmptiesEverything();
    void signalArrivesAfterAppendReturns();
    void handlerMayClearOrAppendDuringAPass();
};

void TestDecoder::twoBlocksInOneAppend()
{
    Fixture f;
    // Two whole blocks in a single append are both taken in order, leaving nothing buffered and
    // raising no events.
    f.decoder.append(block(chunk(7, 0x03, 0x15, hex("03 A3 616263 C3"))) + block(chunk(8, 0x04, 0x38, {})));
    QCOMPARE(f.decoder.pendingMessages(),
        QList<ZozavCommand>({ command(0x03, 0x15, hex("03 A3 616263 C3"), 7), command(0x04, 0x38, {}, 8) }));
    QVERIFY(f.events.isEmpty());
    QVERIFY(f.decoder.buffer().isEmpty());
}

void TestDecoder::blockSplitAtEveryPoint()
{
    const QByteArray bytes = block(chunk(3, 0x03, 0x37, hex("08 A8 4C41324143 6F6D70 02 CA 3F000000")));
    // Tries every split from one byte up to one short of the whole, so every byte boundary of
    // header and body gets a turn at ending the first append.
    for (int split = 1; split < bytes.size(); ++split) {
        Fixture f;
        f.decoder.append(bytes.left(split));
        QVERIFY(f.decoder.pendingMessages().isEmpty());
        QVERIFY2(f.decoder.buffer().isEmpty(), "an incomplete block moves on to the chunk layer");
        // The rest must join the raw head in the chunk layer, yielding exactly one message and no
        // event.
        f.decoder.append(bytes.mid(split));
        QCOMPARE(f.decoder.pendingMessages().size(), 1);
        QCOMPARE(f.decoder.pendingMessages().first().sub, quint8(0x37));
        QVERIFY2(f.events.isEmpty(), qPrintable(f.eventNames().join(',')));
    }
}

void TestDecoder::chunksWithoutBlockHeaders()
{
    Fixture f;
    // Stray bytes before and between raw chunks are skipped; both chunks decode in order without
    // any block header.
    f.decoder.append(
        hex("22 33") + chunk(1, 0x03, 0x23, hex("04 A4 31323334")) + hex("44") + chunk(2, 0x05, 0x01, {}));
    QCOMPARE(f.decoder.pendingMessages(),
        QList<ZozavCommand>({ command(0x03, 0x23, hex("04 A4 31323334"), 1), command(0x05, 0x01, {}, 2) }));
}

void TestDecoder::lengthByteBelowSixteenGoesRaw()
{
    Fixture f;
    QByteArray bytes = block(chunk(4, 0x03, 0x38, {}));
    // Index 6 is the length byte the test name speaks of; 0x0F is below sixteen, so the bytes are
    // not taken as a block and go raw to the chunk layer, which still finds the chunk inside.
    bytes[6] = char(0x0F);
    f.decoder.append(bytes);
    QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x03, 0x38, {}, 4) }));
}

void TestDecoder::incompleteBlockAfterATakenOneWaits()
{
    Fixture f;
    const QByteArray second = block(chunk(2, 0x03, 0x38, {}));
    // Unlike a lone incomplete block, one that follows a block taken in the same append stays in
    // buffer(), here its first ten bytes, to wait for the rest.
    f.decoder.append(block(chunk(1, 0x04, 0x38, {})) + second.left(10));
    QCOMPARE(f.decoder.pendingMessages().size(), 1);
    QCOMPARE(f.decoder.buffer(), second.left(10));
    f.decoder.append(second.mid(10));
    // Reading pendingMessages() does not empty it, so the count grows to two and the new message
    // is last.
    QCOMPARE(f.decoder.pendingMessages().size(), 2);
    QCOMPARE(f.decoder.pendingMessages().last(), command(0x03, 0x38, {}, 2));
}

void TestDecoder::chunkTailBeforeTheNextBlockIsDecoded_data()
{
    QTest::addColumn<QByteArray>("junk");
    QTest::newRow("directly followed") << QByteArray();
    QTest::newRow("junk in between") << hex("00 11 22 33 7F");
}

// A notification that ends inside a block sends it raw to the chunk layer; the
// next notification brings the tail of that chunk and then a whole block.  The
// tail must reach the chunk layer too, or the first message is lost.
void TestDecoder::chunkTailBeforeTheNextBlockIsDecoded()
{
    QFETCH(QByteArray, junk);
    Fixture f;
    const QByteArray first = block(chunk(5, 0x03, 0x15, hex("03 A3 616263 C2")));
    const QByteArray second = block(chunk(6, 0x03, 0x38, {}));
    // Twenty bytes end inside the first block; with nothing taken before it, this head goes raw to
    // the chunk layer as in blockSplitAtEveryPoint.
    f.decoder.append(first.left(20));
    f.decoder.append(first.mid(20) + junk + second);
    QCOMPARE(f.decoder.pendingMessages(),
        QList<ZozavCommand>({ command(0x03, 0x15, hex("03 A3 616263 C2"), 5), command(0x03, 0x38, {}, 6) }));
    QVERIFY2(f.events.isEmpty(), qPrintable(f.eventNames().join(',')));
}

void TestDecoder::rejections_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Fields>("fields");

    // A frame ended by F7 too soon is reported as truncated with its size in bytes: two here, six
    // in the next row.
    QTest::newRow("truncated") << hex("F0 F7") << "truncated" << Fields { { "bytes", "2" } };
    QTest::newRow("truncated six bytes")
        << hex("F0 01 01 00 03 F7") << "truncated" << Fields { { "bytes", "6" } };
    // The byte after the opening F0 must be 01; here it is 02, so the frame is dropped as invalid
    // framing.
    QTest::newRow("second byte not 01")
        << hex("F0 02 01 00 03 38 F7") << "dropped" << Fields { { "reason", "invalid_framing" } };
    QByteArray badChecksum = chunk(1, 0x03, 0x37, hex("01 02 03"));
    // Flipping the low bit of the byte at index 3 leaves the frame intact but no longer matching
    // its checksum; the event carries the whole chunk length.
    badChecksum[3] = char(badChecksum[3] ^ 0x01);
    QTest::newRow("checksum") << badChecksum << "checksum_mismatch"
                              << Fields { { "bytes", QString::number(badChecksum.size()) } };
    // A count of zero, or an index equal to the count (2 of 2 below), fails the reassembly header
    // check; the second row shows this holds for cmd 0x01 too.
    QTest::newRow("count zero") << part(1, 0x03, 0, 0, "abc") << "dropped"
                                << Fields { { "reason", "invalid_reassembly_header" } };
    QTest::newRow("index not below count")
        << part(1, 0x01, 2, 2, "abc") << "dropped" << Fields { { "reason", "invalid_reassembly_header" } };
}

void TestDecoder::rejections()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, event);
    QFETCH(Fields, fields);

    // Raw and inside a block, followed by a good message that still decodes.
    for (const QByteArray &bytes : { input, block(input) }) {
        Fixture f;
        f.decoder.append(bytes + block(chunk(9, 0x03, 0x38, {})));
        QCOMPARE(f.events.size(), 1);
        QCOMPARE(f.events.first().name, event);
        QCOMPARE(f.events.first().fields, fields);
        QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x03, 0x38, {}, 9) }));
    }
}

void TestDecoder::interruptedPartialChunk()
{
    Fixture f;
    // A chunk is opened but not closed before the next one begins; its eight bytes are dropped as
    // an interrupted partial chunk, and the following chunk decodes normally.
    const QByteArray abandoned = hex("F0 01 05 00 03 15 01 02");
    f.decoder.append(abandoned + chunk(6, 0x03, 0x38, hex("01")));
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().name, QStringLiteral("dropped"));
    QCOMPARE(f.events.first().fields,
        Fields(
            { { "reason", "interrupted_partial_chunk" }, { "bytes", QString::number(abandoned.size()) } }));
    QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x03, 0x38, hex("01"), 6) }));
}

void TestDecoder::shortToneBodyIsNotReassembled()
{
    Fixture f;
    // Bodies of one and two bytes are too short for the three-byte header, so each passes through
    // as a plain message and no join starts.
    f.decoder.append(chunk(1, 0x03, 0x01, hex("02")) + chunk(2, 0x03, 0x01, hex("02 00")));
    QCOMPARE(f.decoder.pendingMessages(),
        QList<ZozavCommand>({ command(0x03, 0x01, hex("02"), 1), command(0x03, 0x01, hex("02 00"), 2) }));
    QVERIFY(f.events.isEmpty());
    QVERIFY(!f.decoder.isReassembling());
}

void TestDecoder::reassemblyInIndexOrder()
{
    Fixture f;
    // The first chunk starts the join and reports the expected count; later chunks of the same
    // join raise nothing until it completes.
    f.decoder.append(block(part(1, 0x03, 3, 0, "aa")));
    QVERIFY(f.decoder.isReassembling());
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started" }));
    QCOMPARE(f.events.first().fields, Fields({ { "chunks_expected", "3" } }));
    f.decoder.append(block(part(1, 0x03, 3, 2, "cc")));
    QVERIFY(f.decoder.pendingMessages().isEmpty());
    QCOMPARE(f.decoder.multiChunksReceived(), 2);
    // Slices join by index, not by arrival: "aa" + "bbb" + "cc" gives "aabbbcc", seven bytes;
    // completion clears the expected count and the last-chunk time.
    f.decoder.append(block(part(1, 0x03, 3, 1, "bbb")));
    QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x03, 0x01, "aabbbcc", 1) }));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started", "reassembly_complete" }));
    QCOMPARE(f.events.last().fields,
        Fields({ { "chunks_received", "3" }, { "chunks_expected", "3" }, { "bytes", "7" } }));
    QVERIFY(!f.decoder.isReassembling());
    QCOMPARE(f.decoder.multiExpected(), 0);
    QCOMPARE(f.decoder.lastChunkReceivedAt(), std::nullopt);
}

void TestDecoder::repeatedIndexReplacesSlice()
{
    Fixture f;
    // Both chunks carry index 0, so "new" replaces "old" and the received count stays at one; with
    // cmd 0x01 the differing sequence bytes 1, 2 and 3 still join, giving "new!" with the
    // completing chunk's 3.
    f.decoder.append(part(1, 0x01, 2, 0, "old") + part(2, 0x01, 2, 0, "new"));
    QVERIFY(f.decoder.pendingMessages().isEmpty());
    QCOMPARE(f.decoder.multiChunksReceived(), 1);
    f.decoder.append(part(3, 0x01, 2, 1, "!"));
    QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x01, 0x01, "new!", 3) }));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started", "reassembly_complete" }));
}

void TestDecoder::otherCountRestarts()
{
    Fixture f;
    f.decoder.append(part(1, 0x03, 4, 0, "a") + part(2, 0x03, 4, 1, "b"));
    // A chunk with another count, 5 instead of 4, discards the two gathered slices and starts a
    // fresh join holding one chunk.
    f.decoder.append(part(3, 0x03, 5, 0, "x"));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started", "reassembly_started" }));
    QCOMPARE(f.events.last().fields, Fields({ { "chunks_expected", "5" } }));
    QCOMPARE(f.decoder.multiExpected(), 5);
    QCOMPARE(f.decoder.multiChunksReceived(), 1);
    // Another command with the same count restarts too.
    f.decoder.append(part(4, 0x01, 5, 1, "y"));
    QCOMPARE(f.events.size(), 3);
    QCOMPARE(f.decoder.multiCmd(), quint8(0x01));
    QCOMPARE(f.decoder.multiChunksReceived(), 1);
}

void TestDecoder::chunksJoinOnlyWithinOneReply_data()
{
    // Each row holds the chunks, appended one per block, the commands they must yield and the
    // number of joins they start.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<ZozavCommand>>("expected");
    QTest::addColumn<int>("starts");

    // Each chunk is appended on its own; `starts` counts the joinings begun.
    using Chunks = QList<QByteArray>;
    using Commands = QList<ZozavCommand>;

    // One reply, all chunks with one sequence byte.
    QTest::newRow("shared numbering, in order")
        << Chunks { part(5, 0x03, 3, 0, "a"), part(5, 0x03, 3, 1, "b"), part(5, 0x03, 3, 2, "c") }
        << Commands { command(0x03, 0x01, "abc", 5) } << 1;
    // With a shared sequence byte, arrival order does not matter: one join collects indices 2, 0
    // and 1 and yields "abc".
    QTest::newRow("shared numbering, out of order")
        << Chunks { part(5, 0x03, 3, 2, "c"), part(5, 0x03, 3, 0, "a"), part(5, 0x03, 3, 1, "b") }
        << Commands { command(0x03, 0x01, "abc", 5) } << 1;

    // One reply, the sequence byte counting on with the chunk index.
    QTest::newRow("per-chunk numbering, in order")
        << Chunks { part(5, 0x03, 3, 0, "a"), part(6, 0x03, 3, 1, "b"), part(7, 0x03, 3, 2, "c") }
        << Commands { command(0x03, 0x01, "abc", 7) } << 1;
    // Numbering on holds when each sequence minus its index is the same, 5 here for 7/2, 5/0 and
    // 6/1; the result carries 6, the completing chunk's byte, not the highest.
    QTest::newRow("per-chunk numbering, out of order")
        << Chunks { part(7, 0x03, 3, 2, "c"), part(5, 0x03, 3, 0, "a"), part(6, 0x03, 3, 1, "b") }
        << Commands { command(0x03, 0x01, "abc", 6) } << 1;
    // The sequence byte goes from 0x3E on to 0x01, so 0x3D, 0x3E and 0x01 for indices 0, 1 and 2
    // still count on by one.
    QTest::newRow("per-chunk numbering wraps past 0x3E")
        << Chunks { part(0x3D, 0x03, 3, 0, "a"), part(0x3E, 0x03, 3, 1, "b"), part(0x01, 0x03, 3, 2, "c") }
        << Commands { command(0x03, 0x01, "abc", 0x01) } << 1;
    QTest::newRow("per-chunk numbering wraps back from 1")
        << Chunks { part(0x01, 0x03, 3, 2, "c"), part(0x3D, 0x03, 3, 0, "a"), part(0x3E, 0x03, 3, 1, "b") }
        << Commands { command(0x03, 0x01, "abc", 0x3E) } << 1;

    // Two replies of one count: chunks of one never complete the other.
    QTest::newRow("reply answered out of turn comes between")
        << Chunks { part(7, 0x03, 2, 1, "N"), part(4, 0x03, 2, 0, "o"), part(4, 0x03, 2, 1, "O") }
        << Commands { command(0x03, 0x01, "oO", 4) } << 2;
    // 8 at index 0 fits neither numbering with 7 at index 1 (8 or 9 would be needed there), so it
    // starts a new join, which the second 8 completes as "mM".
    QTest::newRow("first chunk of a reply lost, the next read answered")
        << Chunks { part(7, 0x03, 2, 1, "N"), part(8, 0x03, 2, 0, "m"), part(8, 0x03, 2, 1, "M") }
        << Commands { command(0x03, 0x01, "mM", 8) } << 2;
    // Each chunk fits neither numbering with the one held: 4 at index 1 against 9 at index 0, then
    // 9 at index 1 against 4 at the same index, so three joins start and none completes.
    QTest::newRow("last chunk of an older reply comes late")
        << Chunks { part(9, 0x03, 2, 0, "n"), part(4, 0x03, 2, 1, "O"), part(9, 0x03, 2, 1, "N") }
        << Commands {} << 3;
    // After 4, 4 settles shared numbering, 7 at index 2 cannot belong and starts a new join, which
    // x and y at 7 complete as "xyz" although z came first.
    QTest::newRow("shared numbering, two replies interleaved")
        << Chunks { part(4, 0x03, 3, 0, "a"), part(4, 0x03, 3, 1, "b"), part(7, 0x03, 3, 2, "z"),
               part(7, 0x03, 3, 0, "x"), part(7, 0x03, 3, 1, "y") }
        << Commands { command(0x03, 0x01, "xyz", 7) } << 2;
    // Against 20 at index 1, 4 at index 0 would need 5 at index 1, so it restarts, and the
    // following 5 completes "oO".
    QTest::newRow("per-chunk numbering, a stale chunk fits only by count")
        << Chunks { part(20, 0x03, 2, 1, "N"), part(4, 0x03, 2, 0, "o"), part(5, 0x03, 2, 1, "O") }
        << Commands { command(0x03, 0x01, "oO", 5) } << 2;
    // 4 and 5 settle numbering on, so index 2 needs 6; 20 restarts, and the late 6 cannot join the
    // 20 already held at index 2, so a third join starts and nothing completes.
    QTest::newRow("per-chunk numbering, a stale chunk comes between") << Chunks { part(4, 0x03, 3, 0, "o"),
        part(5, 0x03, 3, 1, "p"), part(20, 0x03, 3, 2, "N"), part(6, 0x03, 3, 2, "q") }
                                                                      << Commands {} << 3;

    // The first two chunks settle the numbering; a later chunk that fits only
    // the other one belongs to another reply.
    QTest::newRow("shared run meets a chunk numbered on")
        << Chunks { part(5, 0x03, 3, 0, "a"), part(5, 0x03, 3, 1, "b"), part(7, 0x03, 3, 2, "z"),
               part(7, 0x03, 3, 0, "x"), part(7, 0x03, 3, 1, "y") }
        << Commands { command(0x03, 0x01, "xyz", 7) } << 2;
    // 5 then 6 settle numbering on, so 5 at index 2 (7 needed) starts a new join even though it
    // matches the shared byte; x and y at 5 then complete "xyz".
    QTest::newRow("numbered-on run meets a chunk with the shared byte")
        << Chunks { part(5, 0x03, 3, 0, "a"), part(6, 0x03, 3, 1, "b"), part(5, 0x03, 3, 2, "z"),
               part(5, 0x03, 3, 0, "x"), part(5, 0x03, 3, 1, "y") }
        << Commands { command(0x03, 0x01, "xyz", 5) } << 2;

    // Only the amp's replies are told apart by their sequence bytes.
    QTest::newRow("written tone, any sequence bytes")
        << Chunks { part(1, 0x01, 2, 0, "a"), part(9, 0x01, 2, 1, "B") }
        << Commands { command(0x01, 0x01, "aB", 9) } << 1;
}

void TestDecoder::chunksJoinOnlyWithinOneReply()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<ZozavCommand>, expected);
    QFETCH(int, starts);

    Fixture f;
    // Each chunk comes in its own append, so chunks meet only through the join state kept between
    // calls.
    for (const QByteArray &bytes : std::as_const(chunks))
        f.decoder.append(block(bytes));
    QCOMPARE(f.decoder.pendingMessages(), expected);
    QCOMPARE(f.eventNames().count(QStringLiteral("reassembly_started")), starts);
}

void TestDecoder::sliceLongerThanBody()
{
    Fixture f;
    // The header says count 1, index 0, slice length 0xC8, but only ten bytes follow; the slice is
    // cut to those ten and, with a count of one, the join completes at once.
    QByteArray body = hex("01 00 C8") + QByteArray("0123456789");
    f.decoder.append(chunk(1, 0x03, 0x01, body));
    QCOMPARE(f.decoder.pendingMessages(), QList<ZozavCommand>({ command(0x03, 0x01, "0123456789", 1) }));
}

void TestDecoder::bufferOverflow()
{
    Fixture f;
    f.decoder.append(part(1, 0x03, 2, 0, "a"));
    QVERIFY(f.decoder.isReassembling());
    // 4097 bytes in one append is one over the 4096 limit: the decoder drops everything, including
    // the join begun by the chunk above.
    f.decoder.append(QByteArray(4097, '\x11'));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started", "dropped" }));
    QCOMPARE(f.events.last().fields, Fields({ { "reason", "buffer_overflow" }, { "bytes", "4097" } }));
    QVERIFY(f.decoder.buffer().isEmpty());
    QVERIFY(f.decoder.chunkBuffer().isEmpty());
    QVERIFY(!f.decoder.isReassembling());

    // Exactly 4096 bytes is within bounds.
    Fixture g;
    g.decoder.append(QByteArray(4096, '\x11'));
    QVERIFY(g.events.isEmpty());
}

void TestDecoder::chunkBufferOverflow()
{
    Fixture f;
    f.decoder.append(part(1, 0x03, 2, 0, "a"));
    f.decoder.append(QByteArray(4000, '\x22'));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started" }));
    // The chunk buffer keeps the earlier bytes, so 4000 + 200 = 4200 passes the limit though
    // neither append alone did; the join is dropped with it.
    f.decoder.append(QByteArray(200, '\x22'));
    QCOMPARE(f.eventNames(), QStringList({ "reassembly_started", "dropped" }));
    QCOMPARE(f.events.last().fields, Fields({ { "reason", "chunk_buffer_overflow" }, { "bytes", "4200" } }));
    QVERIFY(f.decoder.chunkBuffer().isEmpty());
    QVERIFY(!f.decoder.isReassembling());
}

void TestDecoder::staleReassembly()
{
    Fixture f;
    QVERIFY(!f.decoder.isReassemblyStale(5.0));
    f.decoder.append(part(1, 0x03, 3, 0, "a"));
    f.clock.advance(4.0);
    f.decoder.append(part(2, 0x03, 3, 1, "b"));
    // Staleness counts from the last chunk, not the first: the second chunk at four seconds
    // restarts the wait.
    QVERIFY(!f.decoder.isReassemblyStale(5.0));
    f.clock.advance(5.0);
    QVERIFY2(!f.decoder.isReassemblyStale(5.0), "exactly the timeout is not stale yet");
    f.clock.advance(0.01);
    // At 9.01 s, 5.01 s after the second chunk, the timeout is passed; the check itself drops the
    // join and reports the counts it held.
    QVERIFY(f.decoder.isReassemblyStale(5.0));
    QCOMPARE(f.events.last().name, QStringLiteral("reassembly_reset"));
    QCOMPARE(f.events.last().fields,
        Fields({ { "reason", "stale" }, { "chunks_received", "2" }, { "chunks_expected", "3" } }));
    QVERIFY(!f.decoder.isReassembling());
    // After that reset the next check finds no join and raises nothing, leaving started and reset
    // as the only events.
    QVERIFY(!f.decoder.isReassemblyStale(5.0));
    QCOMPARE(f.events.size(), 2);
}

void TestDecoder::checksumMismatchOnToneChunk_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("joining");
    QTest::addColumn<bool>("corrupt");

    // Tone chunks, sub 0x01 with cmd 0x03 or 0x01, set the corrupt-preset flag on a checksum
    // failure whether or not a join is under way; other chunks do not.
    QTest::newRow("amp tone while idle") << 0x03 << 0x01 << false << true;
    QTest::newRow("amp tone while joining") << 0x03 << 0x01 << true << true;
    QTest::newRow("written tone") << 0x01 << 0x01 << true << true;
    QTest::newRow("parameter change") << 0x03 << 0x37 << true << false;
    QTest::newRow("acknowledgement") << 0x04 << 0x01 << true << false;
}

void TestDecoder::checksumMismatchOnToneChunk()
{
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(bool, joining);
    QFETCH(bool, corrupt);

    Fixture f;
    if (joining)
        f.decoder.append(part(1, 0x03, 2, 0, "a"));
    // The body is shaped as index 1 of a two-chunk join, so only the checksum keeps it from
    // completing the join started with "a".
    QByteArray bad = chunk(2, quint8(cmd), quint8(sub), hex("02 01 01 62"));
    // Flipping bit 0x40 of the byte at index 3 breaks the checksum; every row must report
    // checksum_mismatch and decode nothing.
    bad[3] = char(bad[3] ^ 0x40);
    f.decoder.append(bad);
    QCOMPARE(f.events.last().name, QStringLiteral("checksum_mismatch"));
    QCOMPARE(f.decoder.sawCorruptPresetChunk(), corrupt);
    // A bad tone chunk also abandons a join in progress; a bad non-tone chunk leaves the join
    // untouched.
    QCOMPARE(f.decoder.isReassembling(), joining && !corrupt);
    QVERIFY(f.decoder.pendingMessages().isEmpty());
    // The flag stays set until cleared explicitly.
    f.decoder.clearSawCorruptPresetChunk();
    QVERIFY(!f.decoder.sawCorruptPresetChunk());
}

void TestDecoder::resetEmptiesEverything()
{
    Fixture f;
    f.decoder.append(hex("F0 01 02") + block(chunk(1, 0x03, 0x38, {})));
    QByteArray bad = part(2, 0x03, 2, 0, "x");
    bad[3] = char(bad[3] ^ 0x01);
    // A tone part with a broken checksum sets the flag, a good part starts a join and the trailing
    // "F0 01" stays in the chunk buffer, so every piece of state is filled before reset().
    f.decoder.append(bad + part(3, 0x03, 2, 0, "a") + hex("F0 01"));
    QVERIFY(!f.decoder.pendingMessages().isEmpty());
    QVERIFY(f.decoder.sawCorruptPresetChunk());
    QVERIFY(f.decoder.isReassembling());
    QVERIFY(!f.decoder.chunkBuffer().isEmpty());

    f.decoder.reset();
    QVERIFY(f.decoder.pendingMessages().isEmpty());
    QVERIFY(!f.decoder.sawCorruptPresetChunk());
    QVERIFY(!f.decoder.isReassembling());
    QVERIFY(f.decoder.buffer().isEmpty());
    QVERIFY(f.decoder.chunkBuffer().isEmpty());
}

void TestDecoder::signalArrivesAfterAppendReturns()
{
    Fixture f;
    // The spy records each messageDecoded argument, read back as a ZozavCommand below.
    QSignalSpy spy(&f.decoder, &ZozavMessageDecoder::messageDecoded);
    f.decoder.append(block(chunk(1, 0x03, 0x38, {})) + block(part(2, 0x03, 1, 0, "tone")));
    // messageDecoded is not emitted inside append(); both messages are already pending, but their
    // signals wait for the event loop.
    QCOMPARE(spy.count(), 0);
    // Taking the pending messages does not cancel their signals.
    QCOMPARE(f.decoder.takePendingMessages().size(), 2);
    f.decoder.append(chunk(3, 0x04, 0x01, {}));
    QCOMPARE(spy.count(), 0);
    QCoreApplication::processEvents();
    // All three signals arrive in decode order once events are processed, while the pending list
    // holds only the message appended after the take.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).value<ZozavCommand>(), command(0x03, 0x38, {}, 1));
    QCOMPARE(spy.at(1).at(0).value<ZozavCommand>(), command(0x03, 0x01, "tone", 2));
    QCOMPARE(spy.at(2).at(0).value<ZozavCommand>(), command(0x04, 0x01, {}, 3));
    QCOMPARE(f.decoder.pendingMessages().size(), 1);
}

void TestDecoder::handlerMayClearOrAppendDuringAPass()
{
    // A handler that empties the buffers ends the pass without touching freed
    // bytes.
    Fixture f;
    // The truncated event for "F0 F7" fires first and the handler empties the buffers, so the two
    // chunks behind it are never decoded.
    f.decoder.setOnEvent([&f](const QString &, const Fields &) { f.decoder.clearBuffers(); });
    f.decoder.append(hex("F0 F7") + chunk(1, 0x03, 0x38, {}) + chunk(2, 0x03, 0x38, {}));
    QVERIFY(f.decoder.pendingMessages().isEmpty());
    QVERIFY(f.decoder.chunkBuffer().isEmpty());

    // A handler that appends has its bytes decoded after the current ones.
    Fixture g;
    bool appended = false;
    g.decoder.setOnEvent([&](const QString &, const Fields &) {
        // std::exchange returns the old value and sets the flag, so only the first event appends;
        // the appended chunk is decoded after chunk 1, which was already buffered.
        if (!std::exchange(appended, true))
            g.decoder.append(chunk(3, 0x05, 0x38, {}));
    });
    g.decoder.append(hex("F0 F7") + chunk(1, 0x03, 0x38, {}));
    QCOMPARE(g.decoder.pendingMessages(),
        QList<ZozavCommand>({ command(0x03, 0x38, {}, 1), command(0x05, 0x38, {}, 3) }));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which the processEvents call in
// signalArrivesAfterAppendReturns needs.
QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
