// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageEncoder.h"
#include "ZozavPacking.h"

#include <QTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaced strings below parse
// byte by byte.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    void packing_data();
    void packing();
    void unpackingOddInput_data();
    void unpackingOddInput();
    void packedLengthFollowsGroupCount();
    void checksum_data();
    void checksum();
    void blockHeader();
    void blockLongerThanFormatIsRefused();
    void framedMessages_data();
    void framedMessages();
    void sequenceCyclesAndSkipsZero();
    void invalidCounterStillSendsValidSequence();
    void oversizeSingleMessageIsRefused();
    void hexStrings();
};

// Each group of up to seven body bytes is preceded by a mask byte. Bit n of the mask holds the
// high bit of the group's n-th byte, and the bytes keep only their low seven bits.
void TestFraming::packing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("packed");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte") << hex("05") << hex("00 05");
    // 0x85 has its high bit set, so the mask is 01 and the byte becomes 05.
    QTest::newRow("one high byte") << hex("85") << hex("01 05");
    QTest::newRow("seven bytes") << hex("01 02 03 04 05 06 07") << hex("00 01 02 03 04 05 06 07");
    // An eighth byte starts a second group with its own mask, making 7 + 1 + 1 + 1 = 10 bytes.
    QTest::newRow("eight bytes") << hex("01 02 03 04 05 06 07 08") << hex("00 01 02 03 04 05 06 07 00 08");
    QTest::newRow("high bits in both groups")
        << hex("80 01 02 03 04 05 06 FF") << hex("01 00 01 02 03 04 05 06 01 7F");
    QTest::newRow("all high") << hex("FF FF FF FF FF FF FF") << hex("7F 7F 7F 7F 7F 7F 7F 7F");
    QTest::newRow("preset switch body") << hex("00 7F") << hex("00 00 7F");
    // High bits at positions 1, 3 and 5 give a mask of 0x02 + 0x08 + 0x20 = 0x2A.
    QTest::newRow("mask bits by position") << hex("00 80 00 80 00 80") << hex("2A 00 00 00 00 00 00");
}

void TestFraming::packing()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, packed);
    QCOMPARE(zozavPack7Bit(body), packed);
    QCOMPARE(zozavUnpack7Bit(packed), body);
    // Packed output must never contain a byte of 0x80 or above.
    for (const char c : zozavPack7Bit(body))
        QVERIFY(quint8(c) < 0x80);
}

void TestFraming::unpackingOddInput_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QByteArray>("body");

    // A mask with no bytes after it yields nothing.
    QTest::newRow("lone mask") << hex("7F") << QByteArray();
    QTest::newRow("mask after a full group")
        << hex("00 01 02 03 04 05 06 07 7F") << hex("01 02 03 04 05 06 07");
    // Unpacking only sets high bits from the mask and does not clear them. 85 passes through
    // unchanged.
    QTest::newRow("high byte kept when mask bit is clear") << hex("00 85 06") << hex("85 06");
    QTest::newRow("short last group")
        << hex("00 01 02 03 04 05 06 07 02 01 02") << hex("01 02 03 04 05 06 07 01 82");
}

void TestFraming::unpackingOddInput()
{
    QFETCH(QByteArray, packed);
    QFETCH(QByteArray, body);
    QCOMPARE(zozavUnpack7Bit(packed), body);
}

void TestFraming::packedLengthFollowsGroupCount()
{
    for (int length = 0; length <= 64; ++length) {
        QByteArray body(length, '\0');
        for (int i = 0; i < length; ++i)
            body[i] = char(i * 37 + 11);
        const QByteArray packed = zozavPack7Bit(body);
        // One mask byte per started group of seven. For 8 bytes that is 8 + (8 + 6) / 7 = 10.
        QCOMPARE(packed.size(), length + (length + 6) / 7);
        QCOMPARE(zozavUnpack7Bit(packed), body);
    }
    // 32 + 5 mask bytes. This is the size of the packed all-zero current-preset request body.
    QCOMPARE(zozavPack7Bit(QByteArray(32, '\0')).size(), 37);
}

void TestFraming::checksum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");

    // Every expected value equals the XOR of the row's bytes, for example 01 ^ 12 ^ 00 ^ 01 = 12.
    // An empty input gives 0.
    QTest::newRow("empty") << QByteArray() << 0x00;
    QTest::newRow("preset switch") << hex("00 00 7F") << 0x7F;
    QTest::newRow("live sync") << hex("01 12 00 01") << 0x12;
    QTest::newRow("cancelling pair") << hex("5A 5A") << 0x00;
}

void TestFraming::checksum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(ZozavMessageEncoder::checksum(bytes)), expected);
}

void TestFraming::blockHeader()
{
    // The header is 16 bytes. Its byte 6 holds the total block length, here 16 + 7 = 23 = 0x17.
    const QByteArray chunk = hex("F0 01 07 00 02 1A F7");
    const QByteArray block = ZozavMessageEncoder::wrapInBlockHeader(chunk);
    QCOMPARE(block.size(), 23);
    QCOMPARE(block, hex("01 FE 00 00 53 FE 17 00 00 00 00 00 00 00 00 00") + chunk);
}

void TestFraming::blockLongerThanFormatIsRefused()
{
    // The length must fit in one byte: 16 + 239 = 255 is the largest block. A 240-byte chunk is
    // refused with an empty result.
    QCOMPARE(ZozavMessageEncoder::wrapInBlockHeader(QByteArray(239, '\x11')).size(), 255);
    QVERIFY(ZozavMessageEncoder::wrapInBlockHeader(QByteArray(240, '\x11')).isEmpty());
}

void TestFraming::framedMessages_data()
{
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QByteArray>("block");

    // The layout is: header, F0 01, sequence, checksum of the packed body, cmd, sub, packed body,
    // F7. "00 7F" packs to "00 00 7F", whose checksum is 7F.
    QTest::newRow("preset switch")
        << 1 << 0x01 << 0x38 << hex("00 7F") << false
        << hex("01 FE 00 00 53 FE 1A 00 00 00 00 00 00 00 00 00 F0 01 01 7F 01 38 00 00 7F F7");
    // With raw set the body is placed unpacked. The checksum is then taken over the raw bytes,
    // giving 12.
    QTest::newRow("live sync, raw")
        << 2 << 0x02 << 0x1A << hex("01 12 00 01") << true
        << hex("01 FE 00 00 53 FE 1B 00 00 00 00 00 00 00 00 00 F0 01 02 12 02 1A 01 12 00 01 F7");
    // An empty body still frames to 23 bytes, and its checksum is 00.
    QTest::newRow("empty body")
        << 0x3E << 0x01 << 0x38 << QByteArray() << false
        << hex("01 FE 00 00 53 FE 17 00 00 00 00 00 00 00 00 00 F0 01 3E 00 01 38 F7");
    // Two bytes plus 30 zeros pack to 37 bytes. 16 + 6 + 37 + 1 = 60 = 0x3C.
    QByteArray request = hex("01 00") + QByteArray(30, '\0');
    QTest::newRow("current preset request")
        << 9 << 0x02 << 0x01 << request << false
        << hex("01 FE 00 00 53 FE 3C 00 00 00 00 00 00 00 00 00 F0 01 09 01 02 01") + zozavPack7Bit(request)
            + hex("F7");
}

void TestFraming::framedMessages()
{
    QFETCH(int, sequence);
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(QByteArray, body);
    QFETCH(bool, raw);
    QFETCH(QByteArray, block);

    ZozavMessageEncoder encoder;
    encoder.sequence = quint8(sequence);
    const auto framed = encoder.frameMessage(quint8(cmd), quint8(sub), body, raw);
    QVERIFY(framed);
    QCOMPARE(*framed, block);
    // The length byte in the header must match the real size for every row.
    QCOMPARE(int(quint8(framed->at(6))), framed->size());
    // Framing consumes the sequence. After 0x3E the counter wraps to 1, not 0.
    QCOMPARE(int(encoder.sequence), sequence == 0x3E ? 1 : sequence + 1);
}

void TestFraming::sequenceCyclesAndSkipsZero()
{
    ZozavMessageEncoder encoder;
    QCOMPARE(int(encoder.sequence), 1);
    QList<int> sent;
    // Two full cycles plus one message, so the wrap is seen twice.
    for (int i = 0; i < 2 * 0x3E + 1; ++i) {
        const auto block = encoder.frameMessage(0x01, 0x38, hex("00 7F"));
        QVERIFY(block);
        // Offset 16 + 2 is the sequence byte after the header and F0 01.
        sent.append(quint8(block->at(16 + 2)));
    }
    for (int i = 0; i < sent.size(); ++i)
        QCOMPARE(sent[i], i % 0x3E + 1);
    QCOMPARE(sent[0x3E - 1], 0x3E);
    QCOMPARE(sent[0x3E], 0x01);
}

void TestFraming::invalidCounterStillSendsValidSequence()
{
    // 0 and any value above 0x3E are outside the cycle. takeSequence hands out 1 and leaves the
    // counter at 2.
    for (const int start : { 0x00, 0x3F, 0xFF }) {
        ZozavMessageEncoder encoder;
        encoder.sequence = quint8(start);
        QCOMPARE(int(encoder.takeSequence()), 1);
        QCOMPARE(int(encoder.sequence), 2);
    }
}

void TestFraming::oversizeSingleMessageIsRefused()
{
    ZozavMessageEncoder encoder;
    encoder.sequence = 5;
    // 203 bytes pack to 232, the most that fits in a 255-byte block.
    const auto largest = encoder.frameMessage(0x01, 0x04, QByteArray(203, 'x'));
    QVERIFY(largest);
    QCOMPARE(largest->size(), 255);
    QCOMPARE(int(encoder.sequence), 6);
    // 204 bytes pack to 204 + 30 = 234, over the limit. A raw 233-byte body exceeds 232 without
    // packing.
    QVERIFY(!encoder.frameMessage(0x01, 0x04, QByteArray(204, 'x')));
    QVERIFY(!encoder.frameMessage(0x02, 0x1A, QByteArray(233, 'x'), true));
    // Refused messages do not consume a sequence number.
    QCOMPARE(int(encoder.sequence), 6);
}

void TestFraming::hexStrings()
{
    // Output is lower case and two digits per byte, whatever the case of the input hex.
    QCOMPARE(hexByteStrings(hex("00 0A FF 7f")), QStringList({ "00", "0a", "ff", "7f" }));
    QVERIFY(hexByteStrings(QByteArray()).isEmpty());
}

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
