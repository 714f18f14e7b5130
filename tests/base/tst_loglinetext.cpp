// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one escaper of the diagnostic logs' values.
#include "LogLineText.h"

#include <QTest>

// Each row pairs a raw value with the escaped text expected for it, so the rows fix which
// characters escapedValue keeps, which become a backslash escape and which become an underscore.
class TestLogLineText : public QObject
{
    Q_OBJECT

private slots:
    void escapedValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Zozav2") << QStringLiteral("Zozav2");
        QTest::newRow("empty") << QString() << QString();
        // Line feed and carriage return get the short escapes \n and \r, while a plain space is
        // turned into an underscore.
        QTest::newRow("line feed, carriage return, space")
            << QStringLiteral("a\nb\rc d") << QStringLiteral("a\\nb\\rc_d");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\u0009b");
        QTest::newRow("terminal colour sequence")
            << QStringLiteral("\x1b[31mred") << QStringLiteral("\\u001B[31mred");
        // fromLatin1 with an explicit length of 3 keeps the NUL inside the string; read as a
        // zero-terminated literal, the text would end before it.
        QTest::newRow("bell and nul") << QString::fromLatin1("\a\0x", 3) << QStringLiteral("\\u0007\\u0000x");
        QTest::newRow("delete") << QStringLiteral("a\x7f") << QStringLiteral("a\\u007F");
        // Controls of the C1 block are escaped like the lower ones; 0x9F is the last code point of
        // that block.
        QTest::newRow("C1 controls") << QString(QChar(0x85)) + QChar(0x9b) + QChar(0x9f)
                                     << QStringLiteral("\\u0085\\u009B\\u009F");
        QTest::newRow("line and paragraph separators")
            << QString(QChar(0x2028)) + u'x' + QChar(0x2029) << QStringLiteral("\\u2028x\\u2029");
        // Only the space changes here: signs, accented letters, the no-break space and a character
        // outside the basic plane all pass through unchanged.
        QTest::newRow("kept: signs, letters, no-break space, emoji") << QString::fromUtf8(
            "a=b] Bü\u00a0\U0001F3B8\u00a0") << QString::fromUtf8("a=b]_Bü\u00a0\U0001F3B8\u00a0");
        // 0x7E and 0xA0 sit just outside the escaped run from 0x7F to 0x9F, so both stay as they
        // are.
        QTest::newRow("first and last printable around the C1 block")
            << QString(QChar(0x7e)) + QChar(0xa0) << QString(QChar(0x7e)) + QChar(0xa0);
    }

    void escapedValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(LogLineText::escapedValue(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestLogLineText)
#include "tst_loglinetext.moc"
