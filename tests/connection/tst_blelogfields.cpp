// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BLEDiscoveryLogThrottle.h"
#include "BLELogFields.h"
#include "BLELogStore.h"
#include "ManualClock.h"

#include <QTest>

using Fields = QMap<QString, QString>;

class BLELogFieldsTest : public QObject
{
    Q_OBJECT
private slots:
    void formattedLine_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("event");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<QByteArray>("expected");

        // A fixed UTC time with milliseconds, so each expected prefix shows the millisecond part
        // and the Z suffix.
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 21, 503), Qt::UTC);
        // Fields are written in key order (amp before model), and the space in "Zozav 2" becomes
        // an underscore.
        QTest::newRow("connected amp")
            << "connection"
            << "ready" << Fields { { "model", "Zozav 2" }, { "amp", "amp_12b9377cbe7e" } } << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=connection event=ready amp=amp_12b9377cbe7e "
                          "model=Zozav_2");
        // With no fields, the line ends right after the event, with no trailing space.
        QTest::newRow("no fields, no trailing space")
            << "gatt"
            << "services_discovered" << Fields {} << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=gatt event=services_discovered");
        // A line feed is written as a backslash and n, so one entry always stays on one line.
        QTest::newRow("line feed and space in a value")
            << "connection"
            << "discovered" << Fields { { "name", "Zozav 2\nX" } } << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=connection event=discovered name=Zozav_2\\nX");
        // Only line breaks and spaces are rewritten; '=' and ']' inside a value stay as they are.
        QTest::newRow("carriage return, = and ] kept")
            << "decoder"
            << "dropped" << Fields { { "reason", "a=b]\r\n c" } } << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=decoder event=dropped reason=a=b]\\r\\n_c");
        // Keys sort by code unit, so upper-case "B" comes before "a" and "b".
        QTest::newRow("keys in ascending order")
            << "transfer"
            << "chunk_sent" << Fields { { "b", "2" }, { "a", "1" }, { "B", "0" } } << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=transfer event=chunk_sent B=0 a=1 b=2");
        // At an offset of −5 h, 23:30 on the 5th is written as 04:30 on the 6th in UTC.
        QTest::newRow("local timestamp written in UTC")
            << "connection"
            << "connected" << Fields { { "name", "unknown" } }
            << QDateTime(QDate(2026, 3, 5), QTime(23, 30, 0, 7), Qt::OffsetFromUTC, -5 * 3600)
            << QByteArray("[2026-03-06T04:30:00.007Z] category=connection event=connected name=unknown");
        QTest::newRow("control characters of an advertised name")
            << "connection"
            << "discovered"
            << Fields { { "name", QStringLiteral("Zozav\t2\x1b[2J\a\x7f") + QChar(0x2028) + QChar(0x9b) } }
            << when
            << QByteArray("[2026-03-05T14:07:21.503Z] category=connection event=discovered "
                          "name=Zozav\\u00092\\u001B[2J\\u0007\\u007F\\u2028\\u009B");
        // Printable non-ASCII text is kept and written as UTF-8 (ü as C3 BC), not escaped.
        QTest::newRow("non-ASCII name as UTF-8")
            << "connection"
            << "discovered" << Fields { { "name", QString::fromUtf8("Zozav Büro") } } << when
            << QByteArray(
                   "[2026-03-05T14:07:21.503Z] category=connection event=discovered name=Zozav_B\xc3\xbcro");
    }

    void formattedLine()
    {
        QFETCH(QString, category);
        QFETCH(QString, event);
        QFETCH(Fields, fields);
        QFETCH(QDateTime, timestamp);
        QFETCH(QByteArray, expected);
        const BLELogStore::Entry entry { category, event, fields, timestamp };
        // Compares the UTF-8 bytes, so the encoding of non-ASCII characters is checked as well as
        // the text.
        QCOMPARE(entry.formattedLine().toUtf8(), expected);
    }

    // Bucket edges: below −90 very_weak, −90 to −76 weak, −75 to −61 fair, −60 to −46 good, −45
    // and above strong; each bucket is tested at both of its ends.
    void rssiBucket_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("-120") << -120 << "very_weak";
        QTest::newRow("-91") << -91 << "very_weak";
        QTest::newRow("-90") << -90 << "weak";
        QTest::newRow("-76") << -76 << "weak";
        QTest::newRow("-75") << -75 << "fair";
        QTest::newRow("-61") << -61 << "fair";
        QTest::newRow("-60") << -60 << "good";
        QTest::newRow("-46") << -46 << "good";
        QTest::newRow("-45") << -45 << "strong";
        QTest::newRow("0") << 0 << "strong";
        QTest::newRow("127") << 127 << "strong";
    }

    void rssiBucket()
    {
        QFETCH(int, rssi);
        QFETCH(QString, bucket);
        QCOMPARE(BLELogFields::rssiBucket(rssi), bucket);
    }

    void anonymizedAmpID_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("sameAs");

        // An empty sameAs means the row checks only the id's format.
        QTest::newRow("nil UUID") << "00000000-0000-0000-0000-000000000000"
                                  << "";
        QTest::newRow("lower-case UUID") << "6f1c2b3a-1d2e-4f50-9a8b-7c6d5e4f3a2b"
                                         << "6F1C2B3A-1D2E-4F50-9A8B-7C6D5E4F3A2B";
        // Braced and upper-case spellings give the same id as the plain text, so an identifier is
        // anonymised the same however it is spelled.
        QTest::newRow("braced UUID") << "{6f1c2b3a-1d2e-4f50-9a8b-7c6d5e4f3a2b}"
                                     << "6F1C2B3A-1D2E-4F50-9A8B-7C6D5E4F3A2B";
        QTest::newRow("lower-case address") << "aa:bb:cc:01:02:03"
                                            << "AA:BB:CC:01:02:03";
        QTest::newRow("other text") << "peripheral-7"
                                    << "PERIPHERAL-7";
    }

    void anonymizedAmpID()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, sameAs);
        const QString id = BLELogFields::anonymizedAmpID(identifier);
        // 16 characters: "amp_" followed by 12 lower-case hex digits, which is 6 bytes of digest.
        QCOMPARE(id.size(), 16);
        QVERIFY(id.startsWith(QStringLiteral("amp_")));
        for (const QChar c : id.mid(4))
            QVERIFY2((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'), qPrintable(id));
        if (!sameAs.isEmpty())
            QCOMPARE(id, BLELogFields::anonymizedAmpID(sameAs));
    }

    void anonymizedAmpIDKnownValues()
    {
        // The digest is over the upper-case text, so it is not that of the lower-case form.
        QCOMPARE(BLELogFields::anonymizedAmpID(QStringLiteral("00000000-0000-0000-0000-000000000000")),
            QStringLiteral("amp_12b9377cbe7e"));
        // Both SHA-256 digests are computed here, so the id can be checked against the upper-case
        // text's digest and shown to differ from the lower-case one.
        const QByteArray lower = QCryptographicHash::hash("aa:bb:cc:01:02:03", QCryptographicHash::Sha256);
        const QByteArray upper = QCryptographicHash::hash("AA:BB:CC:01:02:03", QCryptographicHash::Sha256);
        QCOMPARE(BLELogFields::anonymizedAmpID(QStringLiteral("aa:bb:cc:01:02:03")),
            QStringLiteral("amp_") + QString::fromLatin1(upper.left(6).toHex()));
        QVERIFY(lower.left(6) != upper.left(6));
        // A single changed character in the address gives a different id.
        QVERIFY(BLELogFields::anonymizedAmpID(QStringLiteral("AA:BB:CC:01:02:03"))
            != BLELogFields::anonymizedAmpID(QStringLiteral("AA:BB:CC:01:02:04")));
    }

    void publicUUIDList_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // Only known short IDs are kept (the vendor FFC0 is dropped); the list is sorted and each
        // entry keeps its original case.
        QTest::newRow("mixed case, sorted, original text kept")
            << QStringList { "2a19", "FFC0", "180A" } << QStringList { "180A", "2a19" };
        // A 128-bit UUID is judged by its first four characters, so "180F0000-…" is kept while
        // "0000180a-…" is dropped.
        QTest::newRow("128-bit judged by first four")
            << QStringList { "180F0000-0000-1000-8000-00805F9B34FB", "0000180a-0000-1000-8000-00805f9b34fb" }
            << QStringList { "180F0000-0000-1000-8000-00805F9B34FB" };
        QTest::newRow("vendor only") << QStringList { "FFC0", "FFC1", "FFC2" } << QStringList {};
        QTest::newRow("all ten") << QStringList {
            "2A50", "2A29", "2A27", "2A26", "2A25", "2A24", "2A23", "2A19", "180F", "180A"
        } << QStringList { "180A", "180F", "2A19", "2A23", "2A24", "2A25", "2A26", "2A27", "2A29", "2A50" };
        // Strings shorter than four characters are dropped rather than matched.
        QTest::newRow("short and empty strings") << QStringList { "18", "", "180" } << QStringList {};
    }

    void publicUUIDList()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QCOMPARE(BLELogFields::publicUUIDList(input), expected);
    }

    // One discovery line per amp per 10 s, whatever the RSSI bucket, with identifiers compared
    // regardless of case.
    void discoveryThrottle()
    {
        ManualClock clock;
        BLEDiscoveryLogThrottle throttle(clock);
        const QString amp = QStringLiteral("AA:BB:CC:01:02:03");
        const QString other = QStringLiteral("AA:BB:CC:01:02:04");

        QVERIFY(throttle.shouldLogDiscovery(amp, -50));
        clock.advance(5);
        QVERIFY(!throttle.shouldLogDiscovery(amp, -55)); // same bucket, too soon
        QVERIFY(throttle.shouldLogDiscovery(other, -55)); // another amp has its own record
        QVERIFY(!throttle.shouldLogDiscovery(amp, -70)); // another bucket, still too soon
        QVERIFY(!throttle.shouldLogDiscovery(amp.toLower(), -70)); // same amp in another spelling
        // 5 + 4.9 = 9.9 s after the first line, which is still inside the window.
        clock.advance(4.9);
        QVERIFY(!throttle.shouldLogDiscovery(amp, -95));
        clock.advance(0.1);
        QVERIFY(throttle.shouldLogDiscovery(amp, -70)); // 10 s after the last line
        // A second call at the same instant is refused, so each logged line restarts that amp's
        // window.
        QVERIFY(!throttle.shouldLogDiscovery(amp, -70));
    }

    // A signal flapping between buckets and a crowd of advertisers: one line
    // per amp per 10 s, and the record of amps stays bounded.
    void discoveryThrottleUnderFlappingAndCrowds()
    {
        ManualClock clock;
        BLEDiscoveryLogThrottle throttle(clock);
        const QString amp = QStringLiteral("AA:BB:CC:01:02:03");
        int lines = 0;
        for (int i = 0; i < 100; ++i) { // 30 s of adverts, every 0.3 s, every other one weak
            lines += throttle.shouldLogDiscovery(amp, i % 2 ? -95 : -40) ? 1 : 0;
            clock.advance(0.3);
        }
        // Adverts come every 0.3 s, so the first ones at or past 10 s are at step 34 (10.2 s) and
        // step 68 (20.4 s); the next would be at 30.6 s, after the loop ends.
        QCOMPARE(lines, 3); // at 0, 10.2 and 20.4 s

        // 5000 distinct identifiers over 500 s: each is logged at once, being new, and the count
        // of remembered amps never exceeds pruneAbove.
        for (int i = 0; i < 5000; ++i) { // a new advertiser every 0.1 s
            QVERIFY(throttle.shouldLogDiscovery(QStringLiteral("AA:BB:CC:00:%1").arg(i), -60));
            QVERIFY(throttle.rememberedAmps() <= BLEDiscoveryLogThrottle::pruneAbove);
            clock.advance(0.1);
        }
    }
};

QTEST_GUILESS_MAIN(BLELogFieldsTest)
#include "tst_blelogfields.moc"
