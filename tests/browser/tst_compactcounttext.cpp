// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The short count text of the tone drawer: plain below a thousand, then
// thousands rounded to a tenth (ties to the even tenth) in the locale's
// number format.
#include "CompactCountText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCompactCountText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void followsTheDefaultLocale();
};

void TestCompactCountText::text_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << u"en_US"_s << u"0"_s;
    QTest::newRow("999") << qint64(999) << u"en_US"_s << u"999"_s;
    // A trailing zero is kept: 1000 / 1000 = 1.0 shows as "1.0k", not "1k".
    QTest::newRow("1000 keeps its zero") << qint64(1000) << u"en_US"_s << u"1.0k"_s;
    QTest::newRow("12345") << qint64(12345) << u"en_US"_s << u"12.3k"_s;
    // 1250 is 1.25 thousand, halfway between 1.2 and 1.3; the even tenth is 2, so "1.2k". Likewise
    // 1350 goes to 1.4, 1150 to 1.2 and 1050 to 1.0.
    QTest::newRow("1250 tie to even, down") << qint64(1250) << u"en_US"_s << u"1.2k"_s;
    QTest::newRow("1350 tie to even, up") << qint64(1350) << u"en_US"_s << u"1.4k"_s;
    QTest::newRow("1150 tie to even, up") << qint64(1150) << u"en_US"_s << u"1.2k"_s;
    QTest::newRow("1050 tie to even, down") << qint64(1050) << u"en_US"_s << u"1.0k"_s;
    // 1950 is 1.95, halfway between 1.9 and 2.0; the even tenth is 0, so rounding carries into the
    // next thousand and gives "2.0k".
    QTest::newRow("1950 tie rounds into the next thousand") << qint64(1950) << u"en_US"_s << u"2.0k"_s;
    QTest::newRow("1251 past the tie") << qint64(1251) << u"en_US"_s << u"1.3k"_s;
    QTest::newRow("1249 before the tie") << qint64(1249) << u"en_US"_s << u"1.2k"_s;
    // Any count below a thousand, negative ones included, is written as a plain number with no
    // group separator.
    QTest::newRow("negative stays plain") << qint64(-2000) << u"en_US"_s << u"-2000"_s;
    // There is no larger unit: 2,500,000 is 2500.0 thousand, grouped by the locale as "2,500.0k".
    QTest::newRow("millions stay in thousands") << qint64(2500000) << u"en_US"_s << u"2,500.0k"_s;
    QTest::newRow("grouping of de_DE") << qint64(2500000) << u"de_DE"_s << u"2.500,0k"_s;
    QTest::newRow("decimal comma") << qint64(1500) << u"de_DE"_s << u"1,5k"_s;
    // 9223372036854775807 is 9223372036854775.807 thousand, which rounds to .8. A double this
    // large cannot hold the digit after the point, so the expected text requires exact integer
    // arithmetic. The C locale writes no group separator here.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << u"C"_s
                                   << u"9223372036854775.8k"_s;
}

void TestCompactCountText::text()
{
    QFETCH(qint64, count);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(compactCountText(count, QLocale(locale)), expected);
}

void TestCompactCountText::followsTheDefaultLocale()
{
    // The default locale is restored before any QCOMPARE, because a failing QCOMPARE returns from
    // the function and would otherwise leave en_US as the default for every later test.
    const QLocale before;
    QLocale::setDefault(QLocale(u"de_DE"_s));
    const QString german = compactCountText(1500);
    QLocale::setDefault(QLocale(u"en_US"_s));
    const QString english = compactCountText(1500);
    QLocale::setDefault(before);
    QCOMPARE(german, u"1,5k"_s);
    QCOMPARE(english, u"1.5k"_s);
}

QTEST_GUILESS_MAIN(TestCompactCountText)
#include "tst_compactcounttext.moc"
