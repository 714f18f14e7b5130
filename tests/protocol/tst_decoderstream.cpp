// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Random tones and single messages go through the encoder, the blocks are cut
// into notifications at random points with junk between blocks, and the
// decoder must give back exactly the commands that were sent.  Seeded, so every
// run sees the same streams.
#include "EffectInfo.h"
#include "ManualClock.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>

namespace {

using Param = ZozavTonePayload::Param;
using Effect = ZozavTonePayload::Effect;
using Fields = ZozavMessageDecoder::EventFields;

// Builds a string of whole pieces. One call in eight picks 100 to 299 pieces, and the others pick
// 0 to 39. The empty case, the long case and the non-ASCII pieces all reach the encoder's metadata
// fields.
QString randomText(QRandomGenerator &rng)
{
    static const QString pieces[]
        = { "a", "Z", " ", "7", ".", QString(QChar(0xE9)), QString::fromUtf8("\xF0\x9F\x8E\xB8") };
    // QRandomGenerator::bounded excludes the upper bound, so bounded(100, 300) gives 100 to 299
    // and bounded(40) gives 0 to 39.
    const int length = rng.bounded(8) == 0 ? rng.bounded(100, 300) : rng.bounded(40);
    QString text;
    for (int i = 0; i < length; ++i)
        text += pieces[rng.bounded(int(std::size(pieces)))];
    return text;
}

// One call in ten reinterprets 32 random bits as a float, so NaN, infinities and denormals can
// reach the encoder. The rest lie in [0, 1).
float randomFloat(QRandomGenerator &rng)
{
    // Mostly ordinary values, sometimes any bit pattern at all.
    if (rng.bounded(10) == 0)
        return std::bit_cast<float>(quint32(rng.generate()));
    return float(rng.generateDouble());
}

// Over six equal cases, one picks a key of effectIdAliases() and one a run of 1 to 59 'x'
// characters. The other four pick a dspId from the catalogue.
QString randomDspId(QRandomGenerator &rng)
{
    const auto &catalogue = effectCatalogue();
    switch (rng.bounded(6)) {
    case 0:
        return effectIdAliases().keys().at(rng.bounded(int(effectIdAliases().size())));
    case 1:
        // Ids of varying length that match no catalogue entry.
        return QString(rng.bounded(1, 60), QChar('x'));
    default:
        return catalogue.at(rng.bounded(int(catalogue.size()))).dspId;
    }
}

// The five metadata strings are always present. bpm, loudness and extraGain are each set on a coin
// flip, so every mix of present and absent optionals occurs.
ZozavTonePayload randomTone(QRandomGenerator &rng)
{
    ZozavTonePayload payload;
    payload.meta = { randomText(rng), randomText(rng), randomText(rng), randomText(rng), randomText(rng) };
    if (rng.bounded(2))
        payload.bpm = float(rng.bounded(40, 240));
    if (rng.bounded(2))
        payload.loudness = randomFloat(rng);
    if (rng.bounded(2))
        payload.extraGain = randomFloat(rng);
    // Up to 9 effects, each with up to 11 parameters.
    const int effects = rng.bounded(10);
    for (int e = 0; e < effects; ++e) {
        Effect effect { bool(rng.bounded(2)), randomDspId(rng), {} };
        const int params = rng.bounded(12);
        // Most indices fall in -1..15. One effect in twenty allows up to 110, since bounded(-1,
        // highest) excludes highest. Such tones may be refused by the encoder.
        const int highest = rng.bounded(20) == 0 ? 111 : 16;
        for (int p = 0; p < params; ++p)
            effect.params.append(Param { rng.bounded(-1, highest), randomFloat(rng) });
        payload.sigpath.append(effect);
    }
    return payload;
}

// 1 to 64 bytes, each below 0x80. Junk therefore never holds 0xF0, 0xF7 or 0xFE, which the framed
// blocks use.
QByteArray junk(QRandomGenerator &rng)
{
    QByteArray bytes(rng.bounded(1, 65), '\0');
    for (char &b : bytes)
        b = char(rng.bounded(0x80));
    return bytes;
}

// The encoded bytes together with the commands the decoder must yield, in order. corrupted counts
// the single messages whose checksum was spoiled.
struct Stream
{
    QByteArray bytes;
    QList<ZozavCommand> expected;
    int corrupted = 0;
};

class StreamBuilder
{
public:
    // The seed drives every random choice, so one seed always yields the same stream.
    explicit StreamBuilder(quint32 seed)
        : m_rng(seed)
    {
    }

    // `corruptEvery`: every n-th single message has its checksum spoiled (0
    // for none); those are not expected back.
    Stream build(int messages, int corruptEvery)
    {
        Stream stream;
        for (int m = 0; m < messages; ++m) {
            // About one message in three is a tone and the rest are single messages.
            if (m_rng.bounded(3) == 0)
                addTone(stream, corruptEvery);
            else
                addSingle(stream, corruptEvery);
        }
        return stream;
    }

private:
    void addBlock(Stream &stream, const QByteArray &block)
    {
        // Junk goes only before a block, never inside one. Each block therefore arrives intact
        // apart from how feed() splits it.
        if (m_rng.bounded(2))
            stream.bytes += junk(m_rng);
        stream.bytes += block;
    }

    void addSingle(Stream &stream, int corruptEvery)
    {
        // Command and sub-command codes the decoder must pass through. Only cmd 0x01 or 0x03 with
        // sub 0x01 is treated as tone traffic.
        static const quint8 cmds[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x7E };
        static const quint8 subs[] = { 0x01, 0x04, 0x06, 0x15, 0x1A, 0x23, 0x37, 0x38, 0x62 };
        const quint8 cmd = cmds[m_rng.bounded(int(std::size(cmds)))];
        quint8 sub = subs[m_rng.bounded(int(std::size(subs)))];
        if ((cmd == 0x01 || cmd == 0x03) && sub == 0x01)
            sub = 0x37; // a body of 3 or more bytes would be taken for a tone chunk
        QByteArray body(m_rng.bounded(70), '\0');
        for (char &b : body)
            b = char(m_rng.bounded(256));
        // Read before frameMessage, which advances the counter. This is the sequence the block
        // carries.
        const quint8 sequence = m_singles.sequence;
        auto block = m_singles.frameMessage(cmd, sub, body);
        // QVERIFY only returns from this helper on failure. The test is still marked failed.
        QVERIFY(block);
        // The increment sits behind the && so it runs only when corruption is on. With
        // corruptEvery 4 the 4th, 8th, 12th single message is spoiled.
        if (corruptEvery && ++m_singleCount % corruptEvery == 0) {
            (*block)[16 + 3] = char((*block)[16 + 3] ^ 0x01);
            ++stream.corrupted;
        } else {
            stream.expected.append(ZozavCommand { cmd, sub, body, sequence });
        }
        addBlock(stream, *block);
    }

    void addTone(Stream &stream, int corruptEvery)
    {
        const ZozavTonePayload payload = randomTone(m_rng);
        // Decides whether every block of this tone carries the same sequence number or whether
        // each later block takes the next one.
        const bool shared = m_rng.bounded(2);
        const quint8 first = m_tones.sequence;
        const auto blocks = m_tones.encodeToneBlocks(payload, shared);
        // The test requires encodeToneBlocks and canEncodeTone to agree. A refused tone adds
        // nothing to the stream or to the expected list.
        if (!blocks) {
            QVERIFY(!ZozavMessageEncoder::canEncodeTone(payload));
            return;
        }
        QVERIFY(ZozavMessageEncoder::canEncodeTone(payload));
        // The decoder must hand back the reassembled preset body, which is what encodePreset
        // returns for the same payload.
        const auto body = ZozavMessageEncoder::encodePreset(payload);
        QVERIFY(body);
        quint8 last = first;
        for (int i = 0; i < blocks->size(); ++i) {
            addBlock(stream, blocks->at(i));
            // With per-block sequences the tone is reported under the sequence of its last block.
            // For three blocks starting at 5, last becomes 7, wrapping as nextSequence does.
            if (!shared && i > 0)
                last = ZozavMessageEncoder::nextSequence(last);
            // Single messages may come between the chunks of a tone.
            if (i + 1 < blocks->size() && m_rng.bounded(5) == 0)
                addSingle(stream, corruptEvery);
        }
        // Appended after any single messages placed between its chunks, because the decoder emits
        // the tone only once the last chunk arrives.
        stream.expected.append(ZozavCommand { 0x01, 0x01, *body, last });
    }

    QRandomGenerator m_rng;
    ZozavMessageEncoder m_singles;
    ZozavMessageEncoder m_tones;
    int m_singleCount = 0;
};

// Feeds the stream in notifications of random sizes.
void feed(ZozavMessageDecoder &decoder, const QByteArray &bytes, QRandomGenerator &rng)
{
    // Most notifications are 1 to 20 bytes and one in eight is 1 to 399 bytes. Splits therefore
    // fall inside headers, bodies and junk alike.
    qsizetype p = 0;
    while (p < bytes.size()) {
        const qsizetype size = rng.bounded(8) == 0 ? rng.bounded(1, 400) : rng.bounded(1, 21);
        // The slice is clamped to the bytes left. p may then pass the end, which ends the loop.
        decoder.append(QByteArrayView(bytes).sliced(p, std::min(size, bytes.size() - p)));
        p += size;
    }
}

} // namespace

class TestDecoderStream : public QObject
{
    Q_OBJECT

private slots:
    // Both tests run once per seed row from addSeeds().
    void cleanStreamComesBackWhole_data() { addSeeds(); }
    void cleanStreamComesBackWhole();
    void spoiledMessagesAreReportedAndSkipped_data() { addSeeds(); }
    void spoiledMessagesAreReportedAndSkipped();

private:
    static void addSeeds();
};

void TestDecoderStream::addSeeds()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 1u, 2u, 3u, 17u, 99u, 2024u, 65535u, 123456789u })
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestDecoderStream::cleanStreamComesBackWhole()
{
    QFETCH(quint32, seed);
    StreamBuilder builder(seed);
    // 80 messages and no corruption, so every framed message must come back.
    const Stream stream = builder.build(80, 0);
    QVERIFY(!stream.expected.isEmpty());

    ManualClock clock;
    ZozavMessageDecoder decoder(clock);
    QStringList events;
    decoder.setOnEvent([&](const QString &name, const Fields &fields) {
        // Recording the reason with the name puts it in the failure message if an unexpected event
        // appears.
        events.append(name + ' ' + fields.value("reason"));
    });
    // A second generator derived from the seed decides the split points, apart from the generator
    // that built the content.
    QRandomGenerator splits(seed ^ 0x5A5A5A5Au);
    feed(decoder, stream.bytes, splits);

    const QList<ZozavCommand> decoded = decoder.pendingMessages();
    QCOMPARE(decoded.size(), stream.expected.size());
    for (int i = 0; i < decoded.size(); ++i) {
        QCOMPARE(decoded[i].cmd, stream.expected[i].cmd);
        QCOMPARE(decoded[i].sub, stream.expected[i].sub);
        QCOMPARE(decoded[i].data, stream.expected[i].data);
        QCOMPARE(decoded[i].sequence, stream.expected[i].sequence);
    }
    // Only reassembly progress is reported; nothing is rejected.
    for (const QString &event : std::as_const(events))
        QVERIFY2(event.startsWith("reassembly_started") || event.startsWith("reassembly_complete"),
            qPrintable(event));
    // The stream ends with a complete block, so no reassembly may be left open.
    QVERIFY(!decoder.isReassembling());
}

void TestDecoderStream::spoiledMessagesAreReportedAndSkipped()
{
    QFETCH(quint32, seed);
    StreamBuilder builder(seed);
    // Every fourth single message is spoiled. Tones and the single messages between their chunks
    // are counted the same way.
    const Stream stream = builder.build(80, 4);
    // Checks that the seed produced at least four single messages, so the spoiled path is
    // exercised.
    QVERIFY(stream.corrupted > 0);

    ManualClock clock;
    ZozavMessageDecoder decoder(clock);
    int mismatches = 0;
    QStringList others;
    // Reassembly events are allowed. Any other event except checksum_mismatch is collected and
    // fails the test.
    decoder.setOnEvent([&](const QString &name, const Fields &) {
        if (name == "checksum_mismatch")
            ++mismatches;
        else if (!name.startsWith("reassembly_"))
            others.append(name);
    });
    // A different split derivation from the clean test, so the same content is cut in other
    // places.
    QRandomGenerator splits(seed + 1);
    feed(decoder, stream.bytes, splits);

    QCOMPARE(mismatches, stream.corrupted);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(',')));
    // Compares whole commands, so a spoiled message that was not skipped would shift every later
    // entry.
    QCOMPARE(decoder.pendingMessages(), stream.expected);
    // Spoiled single messages never count as a corrupt tone.
    QVERIFY(!decoder.sawCorruptPresetChunk());
}

QTEST_GUILESS_MAIN(TestDecoderStream)
#include "tst_decoderstream.moc"
