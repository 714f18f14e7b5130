// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageCursor.h"
#include "ZozavValueWriters.h"

#include <QTest>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so test data can group bytes with spaces.
    return QByteArray::fromHex(text);
}

// Selects which reader readWith calls, so a single data table can cover all four readers.
enum class Reader { String, PrefixedString, Float, Bool };

// What `reader` reads at the cursor, as a variant of the type it reads.
std::optional<QVariant> readWith(Reader reader, ZozavMessageCursor &cursor)
{
    // Wraps whatever optional a reader returns into an optional QVariant, keeping the reader's own
    // type (QString, float or bool) inside. This lets readers() check the type as well as the
    // value.
    const auto asVariant = [](const auto &read) -> std::optional<QVariant> {
        if (!read)
            return std::nullopt;
        return QVariant::fromValue(*read);
    };
    switch (reader) {
    case Reader::String:
        return asVariant(zozavReadString(cursor));
    case Reader::PrefixedString:
        return asVariant(zozavReadPrefixedString(cursor));
    case Reader::Float:
        return asVariant(zozavReadFloat(cursor));
    case Reader::Bool:
        return asVariant(zozavReadBool(cursor));
    }
    // Only reached for a value outside the enumerators. It keeps the function from ending without
    // a return.
    return std::nullopt;
}

} // namespace

// Registers Reader with the meta-type system, so it can be a QTest column and come back out
// through QFETCH.
Q_DECLARE_METATYPE(Reader)

class TestValueCodecs : public QObject
{
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void byteReadersAndAdvance();
    void stringWriters_data();
    void stringWriters();
    void stringWritersRefuseOversize();
    void floatRoundTrip_data();
    void floatRoundTrip();
    void truncateUtf8_data();
    void truncateUtf8();
};

// Every value reader on its input: whether a value comes out, the value, and
// where the cursor ends.
void TestValueCodecs::readers_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QVariant>("value");
    // position is the cursor offset after the read, checked whether or not a value came out.
    QTest::addColumn<int>("position");
    const auto text = [](const QString &value) { return QVariant(value); };
    const auto none = QVariant();

    // 0xA3 gives a length of 0xA3 − 0xA0 = 3. The marker plus three bytes ends at 4, leaving the
    // trailing C3 unread.
    QTest::newRow("string: fixstr") << Reader::String << hex("A3 616263 C3") << true << text("abc") << 4;
    QTest::newRow("string: empty fixstr") << Reader::String << hex("A0") << true << text("") << 1;
    QTest::newRow("string: str8") << Reader::String << hex("D9 03 616263") << true << text("abc") << 5;
    // Every marker from 0xA0 up counts as a short string: 0xC3 − 0xA0 = 35, and 0xFF − 0xA0 = 95.
    // This holds even though the bool reader treats 0xC3 as true.
    QTest::newRow("string: 0xC3 is a 35-byte string marker")
        << Reader::String << hex("C3") + QByteArray(36, 'q') << true << text(QString(35, 'q')) << 36;
    QTest::newRow("string: 0xFF reads 95 bytes")
        << Reader::String << hex("FF") + QByteArray(95, 'z') << true << text(QString(95, 'z')) << 96;
    // Failures still consume the marker, so the position is 1. A str8 with too few bytes also
    // consumes its length byte, stopping at 2. Empty input leaves the cursor at 0.
    QTest::newRow("string: marker below 0xA0") << Reader::String << hex("9F 61") << false << none << 1;
    QTest::newRow("string: str8 without length") << Reader::String << hex("D9") << false << none << 1;
    QTest::newRow("string: too few bytes") << Reader::String << hex("A4 616263") << false << none << 1;
    QTest::newRow("string: str8 too few bytes") << Reader::String << hex("D9 05 6162") << false << none << 2;
    QTest::newRow("string: at the end") << Reader::String << QByteArray() << false << none << 0;
    // In "A4 610A 7F80", the 0x0A, 0x7F and 0x80 bytes are each replaced by one space. The length
    // stays 4, so the result is "a" followed by three spaces.
    QTest::newRow("string: control and high bytes become spaces")
        << Reader::String << hex("A4 610A 7F80") << true << text("a   ") << 5;

    // A length byte comes first, then a marker whose length must agree with it. 03 then A3 gives 3
    // both ways, ending at 5 past the trailing C3. Every failure after reading both bytes stops at
    // 2. A lone length byte stops at 1.
    QTest::newRow("prefixed: effect id")
        << Reader::PrefixedString << hex("03 A3 616263 C3") << true << text("abc") << 5;
    QTest::newRow("prefixed: empty") << Reader::PrefixedString << hex("00 A0") << true << text("") << 2;
    QTest::newRow("prefixed: marker disagrees with length")
        << Reader::PrefixedString << hex("03 A4 61626364") << false << none << 2;
    QTest::newRow("prefixed: marker below 0xA0")
        << Reader::PrefixedString << hex("03 93 616263") << false << none << 2;
    QTest::newRow("prefixed: too few bytes")
        << Reader::PrefixedString << hex("03 A3 6162") << false << none << 2;
    QTest::newRow("prefixed: length only") << Reader::PrefixedString << hex("03") << false << none << 1;
    QTest::newRow("prefixed: at the end") << Reader::PrefixedString << QByteArray() << false << none << 0;
    QTest::newRow("prefixed: newline becomes a space")
        << Reader::PrefixedString << hex("03 A3 610A63") << true << text("a c") << 5;

    // The 0xCA marker is followed by four bytes, big-endian as 42F00000 for 120 shows, for a total
    // of 5. A short read or the wrong marker consumes only the marker byte.
    QTest::newRow("float: 120") << Reader::Float << hex("CA 42F00000") << true << QVariant(120.0f) << 5;
    QTest::newRow("float: followed by more")
        << Reader::Float << hex("CA 3F000000 91") << true << QVariant(0.5f) << 5;
    QTest::newRow("float: short") << Reader::Float << hex("CA 42F0") << false << none << 1;
    QTest::newRow("float: wrong marker") << Reader::Float << hex("CB 42F00000") << false << none << 1;
    QTest::newRow("float: at the end") << Reader::Float << QByteArray() << false << none << 0;

    // C3 reads as true and C2 as false. Any other byte is still consumed but yields no value.
    QTest::newRow("bool: true") << Reader::Bool << hex("C3") << true << QVariant(true) << 1;
    QTest::newRow("bool: false") << Reader::Bool << hex("C2 C3") << true << QVariant(false) << 1;
    QTest::newRow("bool: other byte is consumed") << Reader::Bool << hex("C4") << false << none << 1;
    QTest::newRow("bool: at the end") << Reader::Bool << QByteArray() << false << none << 0;
}

void TestValueCodecs::readers()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, input);
    QFETCH(bool, present);
    QFETCH(QVariant, value);
    QFETCH(int, position);

    ZozavMessageCursor cursor(input);
    const std::optional<QVariant> result = readWith(reader, cursor);
    QCOMPARE(result.has_value(), present);
    if (present) {
        // Comparing meta types catches a reader that produces the right number in the wrong type,
        // such as a double where a float is expected.
        QCOMPARE(result->metaType(), value.metaType());
        QCOMPARE(*result, value);
    }
    QCOMPARE(int(cursor.position), position);
}

void TestValueCodecs::byteReadersAndAdvance()
{
    ZozavMessageCursor cursor(hex("10 20 30"));
    // Peeking at offset 2 from the start returns the third byte without moving the cursor. Offsets
    // past the end, and negative ones, give nullopt.
    QCOMPARE(zozavPeekByte(cursor, 2), std::optional<quint8>(0x30));
    QCOMPARE(zozavPeekByte(cursor, 3), std::nullopt);
    QCOMPARE(zozavPeekByte(cursor, -1), std::nullopt);
    QCOMPARE(zozavReadByte(cursor), std::optional<quint8>(0x10));
    QCOMPARE(zozavPeekByte(cursor), std::optional<quint8>(0x20));
    zozavCursorAdvance(cursor, 1);
    QCOMPARE(int(cursor.position), 2);
    // Advancing clamps at the end: 100 from position 2 stops at 3. Reading at the end then fails
    // without moving the cursor.
    zozavCursorAdvance(cursor, 100);
    QCOMPARE(int(cursor.position), 3);
    QCOMPARE(zozavReadByte(cursor), std::nullopt);
    QCOMPARE(int(cursor.position), 3);
    QCOMPARE(zozavPeekByte(cursor), std::nullopt);
}

void TestValueCodecs::stringWriters_data()
{
    QTest::addColumn<int>("form"); // 0 short-message, 1 str8, 2 automatic
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    const QString s31(31, 'a');
    const QString s32(32, 'b');
    // The short-message form writes a length byte, then the marker 0xA0 + length, then the bytes.
    // "abc" becomes 03 A3 616263, and 95 bytes give 5F FF, the top marker.
    QTest::newRow("short-message") << 0 << "abc" << hex("03 A3 616263");
    QTest::newRow("short-message empty") << 0 << "" << hex("00 A0");
    QTest::newRow("short-message 95 bytes") << 0 << QString(95, 'x') << hex("5F FF") + QByteArray(95, 'x');
    QTest::newRow("str8 even when short") << 1 << "ab" << hex("D9 02 6162");
    QTest::newRow("str8 255 bytes") << 1 << QString(255, 'y') << hex("D9 FF") + QByteArray(255, 'y');
    // The automatic writer uses fixstr up to 31 bytes (0xA0 + 31 = 0xBF) and switches to str8 at
    // 32 (D9 20).
    QTest::newRow("auto 31 bytes is fixstr") << 2 << s31 << hex("BF") + s31.toUtf8();
    QTest::newRow("auto 32 bytes is str8") << 2 << s32 << hex("D9 20") + s32.toUtf8();
    // "é" is one QChar but two UTF-8 bytes, so the length in the marker is 2 (A2).
    QTest::newRow("auto counts UTF-8 bytes") << 2 << QString::fromUtf8("\xC3\xA9") << hex("A2 C3A9");
}

void TestValueCodecs::stringWriters()
{
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    // The leading EE shows that writers append to existing output rather than replace it.
    QByteArray out = hex("EE");
    const bool ok = form == 0 ? zozavWriteString(out, text)
        : form == 1           ? zozavWriteStr8(out, text)
                              : zozavWriteStringAuto(out, text);
    QVERIFY(ok);
    QCOMPARE(out, hex("EE") + written);

    // What was written reads back (ASCII texts only: the readers sanitise).
    if (text.toUtf8() == text.toLatin1()) {
        ZozavMessageCursor cursor(written);
        // Short-message output carries a length prefix, so it needs the prefixed reader. str8 and
        // fixstr are both read by zozavReadString. atEnd confirms the reader consumed exactly what
        // was written.
        const auto read = form == 0 ? zozavReadPrefixedString(cursor) : zozavReadString(cursor);
        QCOMPARE(read, std::optional<QString>(text));
        QVERIFY(cursor.atEnd());
    }
}

void TestValueCodecs::stringWritersRefuseOversize()
{
    QByteArray out = hex("EE");
    // A refused write must leave the output as it was. 96 bytes is one over the short form's 95,
    // and 256 is one over what str8's single length byte allows.
    QVERIFY(!zozavWriteString(out, QString(96, 'x')));
    QVERIFY(!zozavWriteStr8(out, QString(256, 'x')));
    QVERIFY(!zozavWriteStringAuto(out, QString(256, 'x')));
    QCOMPARE(out, hex("EE"));
}

void TestValueCodecs::floatRoundTrip_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("120") << 120.0f << hex("CA 42F00000");
    QTest::newRow("0.5") << 0.5f << hex("CA 3F000000");
    QTest::newRow("zero") << 0.0f << hex("CA 00000000");
    QTest::newRow("negative") << -2.0f << hex("CA C0000000");
    // Infinity must survive the round trip too, written with the same 0xCA marker.
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << hex("CA 7F800000");
}

void TestValueCodecs::floatRoundTrip()
{
    QFETCH(float, value);
    QFETCH(QByteArray, written);

    QByteArray out;
    zozavWriteFloat(out, value);
    QCOMPARE(out, written);
    ZozavMessageCursor cursor(out);
    QCOMPARE(zozavReadFloat(cursor), std::optional<float>(value));
    // 5 is the marker plus four value bytes.
    QCOMPARE(int(cursor.position), 5);
}

void TestValueCodecs::truncateUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("cut");

    QTest::newRow("fits") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII cut") << QByteArray("abcdef") << 4 << QByteArray("abcd");
    // The two-byte character would need bytes 2 and 3 of a 2-byte limit, so the cut falls before
    // it and keeps only 61. Likewise a three-byte character with a limit of 2 leaves nothing.
    QTest::newRow("two-byte character not split") << hex("61 C3A9") << 2 << hex("61");
    QTest::newRow("two-byte character kept whole") << hex("61 C3A9 62") << 3 << hex("61 C3A9");
    QTest::newRow("four-byte character not split") << hex("61 F09F8EB8 62") << 4 << hex("61");
    QTest::newRow("nothing fits") << hex("E282AC") << 2 << QByteArray();
}

void TestValueCodecs::truncateUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, cut);
    QCOMPARE(zozavTruncateUtf8(utf8, maxBytes), cut);
}

QTEST_GUILESS_MAIN(TestValueCodecs)
#include "tst_valuecodecs.moc"
