// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"
#include "ZozavPacking.h"

#include <QTest>

#include <bit>

namespace {

using Param = ZozavTonePayload::Param;
using Effect = ZozavTonePayload::Effect;

// Turns hex text such as "00 7F D9 02" into bytes; QByteArray::fromHex skips characters that are
// not hex digits, so the spaces only group bytes for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Every body offset used below depends on these three short texts: id "t1", name "N" and version
// "0", with description, icon and the levels left at their defaults.
ZozavTonePayload tone(QList<Effect> sigpath = {})
{
    ZozavTonePayload payload;
    payload.meta.id = QStringLiteral("t1");
    payload.meta.name = QStringLiteral("N");
    payload.meta.version = QStringLiteral("0");
    payload.sigpath = std::move(sigpath);
    return payload;
}

// Returns an empty array when encodePreset refuses the payload, so a caller can tell a refusal by
// isEmpty().
QByteArray body(const ZozavTonePayload &payload)
{
    const auto bytes = ZozavMessageEncoder::encodePreset(payload);
    return bytes.value_or(QByteArray());
}

// The bytes of one effect record as the writer should produce them.
QByteArray record(const QByteArray &fixstrId, bool active, const QList<float> &values)
{
    QByteArray out;
    // Short fixstr header, 0xA0 ORed with the length; the identifiers passed here are all shorter
    // than 32 bytes, so the length fits the low five bits.
    out.append(char(0xA0 | fixstrId.size()));
    out.append(fixstrId);
    // On/off byte: 0xC3 for an active effect, 0xC2 for a bypassed one.
    out.append(char(active ? 0xC3 : 0xC2));
    // List header 0x90 plus the number of values; five values give 0x95, and the 111 values
    // allowed at most give 0xFF.
    out.append(char(0x90 + values.size()));
    for (int i = 0; i < values.size(); ++i) {
        // Each entry is its index byte, 0x91, then 0xCA and the float's four bytes.
        out.append(char(i));
        out.append(char(0x91));
        // bit_cast keeps the exact float bits, so -0 and other special values come out as stored.
        const quint32 bits = std::bit_cast<quint32>(values[i]);
        out.append(char(0xCA));
        // Writes the float big-endian: shifts 24, 16, 8, 0 take the highest byte first.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(bits >> shift));
    }
    return out;
}

// Position of the first effect record in a body written by tone(): 00 7F,
// id "t1", name "N", version "0", two empty texts, the bpm float, 0x97.
constexpr int firstRecord = 2 + 4 + 2 + 2 + 1 + 1 + 5 + 1;

// Checksum rule the writer is held to: the sum of every byte from index 2 (after 00 7F) to the
// end, modulo 256; callers pass the body without its last byte and compare with that byte.
int sumFrom2(const QByteArray &bytes)
{
    int sum = 0;
    for (int i = 2; i < bytes.size(); ++i)
        sum += quint8(bytes[i]);
    return sum % 256;
}

// The length size - 23 drops the 22 header bytes at the front and the closing 0xF7, leaving only
// the 7-bit packed chunk body.
QByteArray unpackedChunkBody(const QByteArray &block)
{
    // Block header 16 bytes, chunk header 6 bytes, closing 0xF7.
    return zozavUnpack7Bit(block.mid(16 + 6, block.size() - 16 - 7));
}

} // namespace

// Checks the bytes the tone encoder writes: the effect records, the text and level forms, the
// checksum, the limits that refuse a payload, and how a body is cut into numbered blocks; each
// _data slot feeds rows to the slot of the same name without the suffix.
class TestToneBodyWriter : public QObject
{
    Q_OBJECT

private slots:
    void emptyChainWrittenByteForByte();
    void effectRecords_data();
    void effectRecords();
    void textForms();
    void longTextsAreCutAtCharacterBoundary();
    void levelsAndChecksum();
    void onlySevenEffectsAreWritten();
    void refusals_data();
    void refusals();
    void cuttingIntoChunks();
    void sequenceRule_data();
    void sequenceRule();
    void blocksDecodeToTheBody();
};

// With an empty sigpath the writer still writes seven records, each a bypassed noise gate with
// entries 0 and 1 at 0.0, and the list header 0x97 announces those seven.
void TestToneBodyWriter::emptyChainWrittenByteForByte()
{
    // 0xAE is fixstr length 14, the length of "bias.noisegate"; 0x92 announces its two entries.
    const QByteArray noiseGate
        = hex("AE") + "bias.noisegate" + hex("C2 92 00 91 CA 00000000 01 91 CA 00000000");
    // The id is written in the str8 form (D9, length 02) even though two bytes would fit a fixstr,
    // while name and version take fixstr A1; CA 42F00000 is the bpm float 120.0 used when none is
    // set.
    QByteArray expected
        = hex("00 7F D9 02") + "t1" + hex("A1") + "N" + hex("A1") + "0" + hex("A0 A0 CA 42F00000 97");
    for (int i = 0; i < 7; ++i)
        expected += noiseGate;
    // 0xF6 is the checksum byte, the sum of all bytes from index 2 modulo 256.
    expected += hex("F6");
    QCOMPARE(body(tone()), expected);
}

// Each row gives one input effect and the exact record expected; missing indices are written as
// 0.0, and the record is sized to the catalogue's parameter count or to the highest index plus
// one, whichever is larger.
void TestToneBodyWriter::effectRecords_data()
{
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QByteArray>("written");

    // DelayMW is written as DelayMono with five values, entries 0 and 2 in place and 1, 3, 4 at
    // 0.0.
    QTest::newRow("alias written as its catalogue identifier, with the catalogue's count")
        << Effect { true, "DelayMW", { { 0, 0.5f }, { 2, 0.25f } } }
        << record("DelayMono", true, { 0.5f, 0.0f, 0.25f, 0.0f, 0.0f });
    QTest::newRow("bias.reve becomes bias.reverb")
        << Effect { false, "bias.reve", {} } << record("bias.reverb", false, { 0, 0, 0, 0, 0, 0, 0 });
    // Index 7 on a five-value effect makes the record eight values long.
    QTest::newRow("index beyond the catalogue count raises it") << Effect { true, "RolandJC120",
        { { 0, 0.1f }, { 7, 0.7f } } } << record("RolandJC120", true, { 0.1f, 0, 0, 0, 0, 0, 0, 0.7f });
    // For an identifier the catalogue lacks, indices 0, 1 and 5 give six values, highest index
    // plus one.
    QTest::newRow("unknown identifier counts the given parameters") << Effect { true, "Mystery",
        { { 0, 0.1f }, { 1, 0.2f }, { 5, 0.6f } } } << record("Mystery", true, { 0.1f, 0.2f, 0, 0, 0, 0.6f });
    QTest::newRow("unknown identifier without parameters")
        << Effect { true, "Mystery", {} } << record("Mystery", true, {});
    // Of two entries for index 0, the first (0.3) is written and the second dropped.
    QTest::newRow("first of two entries for one index counts")
        << Effect { true, "Booster", { { 0, 0.3f }, { 0, 0.7f } } } << record("Booster", true, { 0.3f });
    // The entry at index -1 is left out and does not widen the record.
    QTest::newRow("negative index left out")
        << Effect { true, "Booster", { { -1, 0.9f }, { 0, 0.4f } } } << record("Booster", true, { 0.4f });
    QTest::newRow("parameters in any order") << Effect { true, "Compressor", { { 1, 0.8f }, { 0, 0.2f } } }
                                             << record("Compressor", true, { 0.2f, 0.8f });
    // Index 110 gives 111 values and the list header 0xFF; index 111 is refused in refusals_data.
    QTest::newRow("index 110 is the highest") << Effect { true, "Booster", { { 110, 0.5f } } }
                                              << record("Booster", true, QList<float>(110, 0.0f) << 0.5f);
}

// Only the first record is compared, at offset firstRecord and for the expected length; the bytes
// after it are not checked here.
void TestToneBodyWriter::effectRecords()
{
    QFETCH(Effect, effect);
    QFETCH(QByteArray, written);
    const QByteArray bytes = body(tone({ effect }));
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.mid(firstRecord, written.size()), written);
}

// Text length decides the form: 31 bytes still fit fixstr 0xBF (0xA0 | 31), while 32 switch to
// str8 D9 20.
void TestToneBodyWriter::textForms()
{
    ZozavTonePayload payload = tone();
    payload.meta.name = QString(31, 'n');
    payload.meta.version = QString(32, 'v');
    const QByteArray bytes = body(payload);
    const QByteArray expected = hex("00 7F D9 02") + "t1" + hex("BF") + QByteArray(31, 'n') + hex("D9 20")
        + QByteArray(32, 'v') + hex("A0 A0 CA 42F00000 97");
    QCOMPARE(bytes.left(expected.size()), expected);

    // A long effect identifier takes the str8 form.
    const QString longId(40, 'e');
    // A 40-byte identifier becomes D9 28, since 0x28 is 40, followed by C3 (active) and 90 (no
    // entries).
    const QByteArray withEffect = body(tone({ Effect { true, longId, {} } }));
    QCOMPARE(withEffect.mid(firstRecord, 2 + 40 + 2), hex("D9 28") + QByteArray(40, 'e') + hex("C3 90"));
}

// Over-long metadata texts are not refused but cut to 255 bytes: the 256-byte id keeps 255, and
// the 600-byte name keeps 254 bytes, because a 255th byte would split a two-byte UTF-8 character.
void TestToneBodyWriter::longTextsAreCutAtCharacterBoundary()
{
    ZozavTonePayload payload = tone();
    payload.meta.id = QString(256, 'i');
    payload.meta.name = QString(300, QChar(0xE9)); // 600 UTF-8 bytes
    QVERIFY(ZozavMessageEncoder::canEncodeTone(payload));
    const QByteArray bytes = body(payload);
    // Offsets follow from the cut lengths: 2 + 2 + 255 = 259 for the name header, 261 + 254 = 515
    // for the version's A1.
    QCOMPARE(bytes.mid(2, 2), hex("D9 FF"));
    QCOMPARE(bytes.mid(4, 255), QByteArray(255, 'i'));
    QCOMPARE(bytes.mid(259, 2), hex("D9 FE"));
    QCOMPARE(QString::fromUtf8(bytes.mid(261, 254)), QString(127, QChar(0xE9)));
    QCOMPARE(bytes.mid(515, 1), hex("A1"));
}

// The bpm float sits at offset 12 (2 + 4 + 2 + 2 + 1 + 1); loudness and extraGain are each written
// as one 5-byte float just before the checksum, loudness first, and only when set.
void TestToneBodyWriter::levelsAndChecksum()
{
    ZozavTonePayload payload = tone();
    payload.bpm = 90.0f;
    const QByteArray plain = body(payload);
    QCOMPARE(plain.mid(12, 5), hex("CA 42B40000"));

    payload.loudness = 0.5f;
    const QByteArray withLoudness = body(payload);
    QCOMPARE(withLoudness.size(), plain.size() + 5);
    QCOMPARE(withLoudness.mid(withLoudness.size() - 6, 5), hex("CA 3F000000"));

    payload.extraGain = 2.0f;
    const QByteArray withBoth = body(payload);
    QCOMPARE(withBoth.mid(withBoth.size() - 11, 10), hex("CA 3F000000 CA 40000000"));

    payload.loudness.reset();
    const QByteArray gainOnly = body(payload);
    QCOMPARE(gainOnly.mid(gainOnly.size() - 6, 5), hex("CA 40000000"));

    // Each of the four bodies must end in the byte sum from index 2 modulo 256.
    for (const QByteArray &bytes : { plain, withLoudness, withBoth, gainOnly })
        QCOMPARE(int(quint8(bytes.back())), sumFrom2(bytes.chopped(1)));
}

// Only the first seven effects are written; the eighth has a 300-byte identifier and index 500,
// both refused on their own, and still the body equals the seven-effect one.
void TestToneBodyWriter::onlySevenEffectsAreWritten()
{
    QList<Effect> chain;
    for (int i = 0; i < 7; ++i)
        chain.append(Effect { true, "Booster", { { 0, 0.1f * i } } });
    const QByteArray seven = body(tone(chain));
    // An eighth effect is not written, and its limits do not matter.
    chain.append(Effect { true, QString(300, 'x'), { { 500, 1.0f } } });
    QCOMPARE(body(tone(chain)), seven);
}

// Each row must be refused, with a reason containing the given text; index 110 and 128-byte chunks
// are accepted elsewhere.
void TestToneBodyWriter::refusals_data()
{
    QTest::addColumn<ZozavTonePayload>("payload");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QString>("reasonContains");

    QTest::newRow("identifier over 255 bytes")
        << tone({ Effect { true, QString(256, 'x'), {} } }) << 128 << "identifier";
    QTest::newRow("index 111") << tone({ Effect { true, "Booster", { { 111, 0.5f } } } }) << 128
                               << "parameter entries";
    // An index of 2^40 must be refused, not narrowed to a small index.
    QTest::newRow("huge index") << tone({ Effect { true, "Booster", { { qint64(1) << 40, 0.5f } } } }) << 128
                                << "parameter entries";
    // 112 entries all at index 0 are refused by their count even though the highest index is only
    // 0.
    QList<Param> many;
    for (int i = 0; i < 112; ++i)
        many.append({ 0, 0.5f });
    QTest::newRow("112 entries of an unknown effect")
        << tone({ Effect { true, "Mystery", many } }) << 128 << "parameter entries";
    // Chunk sizes 0 and 201 are refused.
    QTest::newRow("chunk size 0") << tone() << 0 << "chunk size";
    QTest::newRow("chunk size 201") << tone() << 201 << "chunk size";
    ZozavTonePayload large = tone();
    // A 255-byte description makes the body longer than 255 bytes, so one-byte chunks would need
    // more than 255 chunks.
    large.meta.description = QString(255, 'd');
    QTest::newRow("more than 255 chunks") << large << 1 << "chunks";
}

// All three entry points must agree on the refusal, and a refused encodeToneBlocks must leave the
// sequence counter at 9.
void TestToneBodyWriter::refusals()
{
    QFETCH(ZozavTonePayload, payload);
    QFETCH(int, chunkSize);
    QFETCH(QString, reasonContains);

    const auto reason = ZozavMessageEncoder::toneRefusalReason(payload, chunkSize);
    QVERIFY(reason);
    QVERIFY2(reason->contains(reasonContains), qPrintable(*reason));
    QVERIFY(!ZozavMessageEncoder::canEncodeTone(payload, chunkSize));
    ZozavMessageEncoder encoder;
    encoder.sequence = 9;
    QVERIFY(!encoder.encodeToneBlocks(payload, false, chunkSize));
    QCOMPARE(int(encoder.sequence), 9);
}

// A 300-byte body cut at the default chunk size gives chunks of 128, 128 and 44 bytes, each in its
// own block.
void TestToneBodyWriter::cuttingIntoChunks()
{
    // Pad the description so the body is exactly 300 bytes.
    ZozavTonePayload payload = tone();
    const int base = body(payload).size();
    payload.meta.description = QString(300 - base - 1, 'd'); // str8 costs one byte more than the empty fixstr
    QCOMPARE(body(payload).size(), 300);

    ZozavMessageEncoder encoder;
    const auto blocks = encoder.encodeToneBlocks(payload, false);
    QVERIFY(blocks);
    QCOMPARE(blocks->size(), 3);
    const QByteArray whole = body(payload);
    // Each chunk body opens with the chunk count, the chunk index and the chunk length: 0x80 is
    // 128, 0x2C is 44 (300 - 256).
    const QList<QByteArray> prefixes = { hex("03 00 80"), hex("03 01 80"), hex("03 02 2C") };
    for (int i = 0; i < 3; ++i) {
        const QByteArray &block = blocks->at(i);
        // Byte 6 of a block holds the block's own length.
        QCOMPARE(int(quint8(block[6])), block.size());
        QVERIFY(block.size() <= 173);
        // Bytes 16-17 of every block are F0 01 and bytes 20-21 are 01 01, the command and
        // sub-command the decoder reports.
        QCOMPARE(block.mid(16, 2), hex("F0 01"));
        QCOMPARE(block.mid(16 + 4, 2), hex("01 01"));
        const QByteArray chunkBody = unpackedChunkBody(block);
        QCOMPARE(chunkBody.left(3), prefixes[i]);
        // Without its 3-byte prefix, chunk i is body bytes i*128 to i*128+127, so chunks are cut
        // in order with no overlap.
        QCOMPARE(chunkBody.mid(3), whole.mid(i * 128, 128));
    }

    // The largest chunk size still fits a block.
    const auto wide = encoder.encodeToneBlocks(payload, true, ZozavMessageEncoder::maxToneChunkSize);
    QVERIFY(wide);
    for (const QByteArray &block : *wide)
        QVERIFY(block.size() <= 255 && !block.isEmpty());
}

// In shared mode every block carries the starting sequence 0x3E and the counter ends at 1; with
// one number per chunk the blocks carry 0x3E, 0x01, 0x02 and the counter ends at 3, so the step
// after 0x3E is 0x01.
void TestToneBodyWriter::sequenceRule_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QList<int>>("sequences");
    QTest::addColumn<int>("after");

    QTest::newRow("shared") << true << QList<int> { 0x3E, 0x3E, 0x3E } << 1;
    QTest::newRow("one per chunk") << false << QList<int> { 0x3E, 0x01, 0x02 } << 3;
}

void TestToneBodyWriter::sequenceRule()
{
    QFETCH(bool, shared);
    QFETCH(QList<int>, sequences);
    QFETCH(int, after);

    ZozavTonePayload payload = tone();
    // At the default chunk size a 100-byte description makes the body span three chunks.
    payload.meta.description = QString(100, 'd'); // three chunks
    ZozavMessageEncoder encoder;
    encoder.sequence = 0x3E;
    const auto blocks = encoder.encodeToneBlocks(payload, shared);
    QVERIFY(blocks);
    QList<int> carried;
    for (const QByteArray &block : *blocks)
        carried.append(quint8(block[16 + 2]));
    QCOMPARE(carried, sequences);
    QCOMPARE(int(encoder.sequence), after);
}

// The decoder must join the blocks into one 01/01 command holding the whole body, reporting the
// last block's sequence: starting at 0x20 with one number per chunk, that is 0x20 + block count -
// 1.
void TestToneBodyWriter::blocksDecodeToTheBody()
{
    ZozavTonePayload payload
        = tone({ Effect { true, "DelayMW", { { 0, 0.3f } } }, Effect { false, "Twin", { { 4, 1.0f } } } });
    payload.meta.description = QString(400, 'x');
    payload.loudness = -3.0f;
    ZozavMessageEncoder encoder;
    encoder.sequence = 0x20;
    const auto blocks = encoder.encodeToneBlocks(payload, false);
    QVERIFY(blocks);
    // The decoder takes a clock; a manual one lets no time pass between the appends.
    ManualClock clock;
    ZozavMessageDecoder decoder(clock);
    for (const QByteArray &block : *blocks)
        decoder.append(block);
    QCOMPARE(decoder.pendingMessages().size(), 1);
    const ZozavCommand joined = decoder.pendingMessages().first();
    QCOMPARE(joined.cmd, quint8(0x01));
    QCOMPARE(joined.sub, quint8(0x01));
    QCOMPARE(joined.data, body(payload));
    QCOMPARE(joined.sequence, std::optional<quint8>(quint8(0x20 + blocks->size() - 1)));
}

// Runs the slots without a GUI; the .moc include builds the meta-object for the Q_OBJECT class
// defined in this file.
QTEST_GUILESS_MAIN(TestToneBodyWriter)
#include "tst_tonebodywriter.moc"
