#include "ZozavMessageCursor.h"
#include "ZozavValueWriters.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestValueCodecs : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void readPrefixedString_data();
    void readPrefixedString();
    void readFloat_data();
    void readFloat();
    void readBool_data();
    void readBool();
    void byteReadersAndAdvance();
    void stringWriters_data();
    void stringWriters();
    void stringWritersRefuseOversize();
    void floatRoundTrip_data();
    void floatRoundTrip();
    void truncateUtf8_data();
    void truncateUtf8();
};

// Columns shared by the reader tables: input, whether a value comes out, the
// value, and where the cursor ends.
void TestValueCodecs::readString_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("position");

    QTest::newRow("fixstr") << hex("A3 616263 C3") << true << "abc" << 4;
    QTest::newRow("empty fixstr") << hex("A0") << true << "" << 1;
    QTest::newRow("str8") << hex("D9 03 616263") << true << "abc" << 5;
    QTest::newRow("0xC3 is a 35-byte string marker")
        << hex("C3") + QByteArray(36, 'q') << true << QString(35, 'q') << 36;
    QTest::newRow("0xFF reads 95 bytes") << hex("FF") + QByteArray(95, 'z') << true << QString(95, 'z') << 96;
    QTest::newRow("marker below 0xA0") << hex("9F 61") << false << "" << 1;
    QTest::newRow("str8 without length") << hex("D9") << false << "" << 1;
    QTest::newRow("too few bytes") << hex("A4 616263") << false << "" << 1;
    QTest::newRow("str8 too few bytes") << hex("D9 05 6162") << false << "" << 2;
    QTest::newRow("at the end") << QByteArray() << false << "" << 0;
    QTest::newRow("control and high bytes become spaces") << hex("A4 610A 7F80") << true << "a   " << 5;
}

void TestValueCodecs::readString()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(int, position);

    ZozavMessageCursor cursor(input);
    const auto result = zozavReadString(cursor);
    QCOMPARE(result.has_value(), present);
    if (present)
        QCOMPARE(*result, value);
    QCOMPARE(int(cursor.position), position);
}

void TestValueCodecs::readPrefixedString_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("position");

    QTest::newRow("effect id") << hex("03 A3 616263 C3") << true << "abc" << 5;
    QTest::newRow("empty") << hex("00 A0") << true << "" << 2;
    QTest::newRow("marker disagrees with length") << hex("03 A4 61626364") << false << "" << 2;
    QTest::newRow("marker below 0xA0") << hex("03 93 616263") << false << "" << 2;
    QTest::newRow("too few bytes") << hex("03 A3 6162") << false << "" << 2;
    QTest::newRow("length only") << hex("03") << false << "" << 1;
    QTest::newRow("at the end") << QByteArray() << false << "" << 0;
    QTest::newRow("newline becomes a space") << hex("03 A3 610A63") << true << "a c" << 5;
}

void TestValueCodecs::readPrefixedString()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(int, position);

    ZozavMessageCursor cursor(input);
    const auto result = zozavReadPrefixedString(cursor);
    QCOMPARE(result.has_value(), present);
    if (present)
        QCOMPARE(*result, value);
    QCOMPARE(int(cursor.position), position);
}

void TestValueCodecs::readFloat_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("present");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("position");

    QTest::newRow("120") << hex("CA 42F00000") << true << 120.0f << 5;
    QTest::newRow("followed by more") << hex("CA 3F000000 91") << true << 0.5f << 5;
    QTest::newRow("short") << hex("CA 42F0") << false << 0.0f << 1;
    QTest::newRow("wrong marker") << hex("CB 42F00000") << false << 0.0f << 1;
    QTest::newRow("at the end") << QByteArray() << false << 0.0f << 0;
}

void TestValueCodecs::readFloat()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, present);
    QFETCH(float, value);
    QFETCH(int, position);

    ZozavMessageCursor cursor(input);
    const auto result = zozavReadFloat(cursor);
    QCOMPARE(result.has_value(), present);
    if (present)
        QCOMPARE(*result, value);
    QCOMPARE(int(cursor.position), position);
}

void TestValueCodecs::readBool_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("value");
    QTest::addColumn<int>("position");

    QTest::newRow("true") << hex("C3") << true << true << 1;
    QTest::newRow("false") << hex("C2 C3") << true << false << 1;
    QTest::newRow("other byte is consumed") << hex("C4") << false << false << 1;
    QTest::newRow("at the end") << QByteArray() << false << false << 0;
}

void TestValueCodecs::readBool()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, present);
    QFETCH(bool, value);
    QFETCH(int, position);

    ZozavMessageCursor cursor(input);
    const auto result = zozavReadBool(cursor);
    QCOMPARE(result.has_value(), present);
    if (present)
        QCOMPARE(*result, value);
    QCOMPARE(int(cursor.position), position);
}

void TestValueCodecs::byteReadersAndAdvance()
{
    ZozavMessageCursor cursor(hex("10 20 30"));
    QCOMPARE(zozavPeekByte(cursor, 2), std::optional<quint8>(0x30));
    QCOMPARE(zozavPeekByte(cursor, 3), std::nullopt);
    QCOMPARE(zozavPeekByte(cursor, -1), std::nullopt);
    QCOMPARE(zozavReadByte(cursor), std::optional<quint8>(0x10));
    QCOMPARE(zozavPeekByte(cursor), std::optional<quint8>(0x20));
    zozavCursorAdvance(cursor, 1);
    QCOMPARE(int(cursor.position), 2);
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
    QTest::newRow("short-message") << 0 << "abc" << hex("03 A3 616263");
    QTest::newRow("short-message empty") << 0 << "" << hex("00 A0");
    QTest::newRow("short-message 95 bytes") << 0 << QString(95, 'x') << hex("5F FF") + QByteArray(95, 'x');
    QTest::newRow("str8 even when short") << 1 << "ab" << hex("D9 02 6162");
    QTest::newRow("str8 255 bytes") << 1 << QString(255, 'y') << hex("D9 FF") + QByteArray(255, 'y');
    QTest::newRow("auto 31 bytes is fixstr") << 2 << s31 << hex("BF") + s31.toUtf8();
    QTest::newRow("auto 32 bytes is str8") << 2 << s32 << hex("D9 20") + s32.toUtf8();
    QTest::newRow("auto counts UTF-8 bytes") << 2 << QString::fromUtf8("\xC3\xA9") << hex("A2 C3A9");
}

void TestValueCodecs::stringWriters()
{
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    QByteArray out = hex("EE");
    const bool ok = form == 0 ? zozavWriteString(out, text)
        : form == 1           ? zozavWriteStr8(out, text)
                              : zozavWriteStringAuto(out, text);
    QVERIFY(ok);
    QCOMPARE(out, hex("EE") + written);

    // What was written reads back (ASCII texts only: the readers sanitise).
    if (text.toUtf8() == text.toLatin1()) {
        ZozavMessageCursor cursor(written);
        const auto read = form == 0 ? zozavReadPrefixedString(cursor) : zozavReadString(cursor);
        QCOMPARE(read, std::optional<QString>(text));
        QVERIFY(cursor.atEnd());
    }
}

void TestValueCodecs::stringWritersRefuseOversize()
{
    QByteArray out = hex("EE");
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
    QCOMPARE(int(cursor.position), 5);
}

void TestValueCodecs::truncateUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("cut");

    QTest::newRow("fits") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII cut") << QByteArray("abcdef") << 4 << QByteArray("abcd");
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
