// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one-pass judge of what a JSON text would cost to parse: values are
// counted as a parser would build them, whatever the text holds inside its
// strings, and the depth is that of nested containers.
#include "JsonBudget.h"

#include <QTest>

class TestJsonBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void admits_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("values"); // the fewest values it admits
        QTest::addColumn<int>("depth"); // the least depth it admits
        QTest::newRow("nothing") << QByteArray() << 0 << 0;
        QTest::newRow("a number") << QByteArray(" -12.5e3 ") << 1 << 0;
        QTest::newRow("literals") << QByteArray("[true,false,null]") << 4 << 1;
        QTest::newRow("keys count") << QByteArray(R"({"a":1,"b":"x"})") << 5 << 1;
        QTest::newRow("brackets inside a string") << QByteArray("[\"[[[{{{,,,:::\"]") << 2 << 1;
        QTest::newRow("escaped quote inside a string") << QByteArray("[\"a\\\"[b\", \"\\\\\", 1]") << 4 << 1;
        QTest::newRow("nesting") << QByteArray(R"([{"a":[[]]},[]])") << 6 << 4;
        QTest::newRow("spaced out") << QByteArray("[ 1 ,\n\t2 ,\r\n3 ]") << 4 << 1;
        QTest::newRow("an unterminated string") << QByteArray("[\"abc") << 2 << 1;
        QTest::newRow("closing more than opened") << QByteArray("]]]}[1]") << 2 << 1;
    }

    void admits()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, values);
        QFETCH(int, depth);
        QVERIFY((JsonBudget { values, depth }.admits(json)));
        QVERIFY((JsonBudget { 1000, 1000 }.admits(json)));
        if (values > 0)
            QVERIFY(!(JsonBudget { values - 1, 1000 }.admits(json)));
        if (depth > 0)
            QVERIFY(!(JsonBudget { 1000, depth - 1 }.admits(json)));
    }

    void sizeCountsInBytes()
    {
        const QByteArray json("[\"\u00e9\", 2]"); // 9 bytes, 3 values
        QVERIFY((JsonBudget { 3, 1, 9 }.admits(json)));
        QVERIFY(!(JsonBudget { 3, 1, 8 }.admits(json)));
        // Without a size of its own, a budget admits any size.
        QVERIFY((JsonBudget { 3, 1 }.admits(json)));
    }
};

QTEST_GUILESS_MAIN(TestJsonBudget)
#include "tst_jsonbudget.moc"
