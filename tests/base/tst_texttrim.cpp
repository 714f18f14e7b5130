// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The trim of typed names and searches.
#include "TextTrim.h"

#include <QTest>

// One data-driven case: each row gives an input and the trim expected of it.
class TestTextTrim : public QObject
{
    Q_OBJECT

private slots:
    void spacesAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing to trim") << QStringLiteral("Blues Lead") << QStringLiteral("Blues Lead");
        QTest::newRow("empty") << QString() << QString();
        // Blanks alone trim to an empty string.
        QTest::newRow("only blanks") << QStringLiteral(" \t \t") << QString();
        QTest::newRow("spaces and tabs at both ends, inner ones kept")
            << QStringLiteral("\t  Blues  Lead \t") << QStringLiteral("Blues  Lead");
        // No-break (U+00A0), em (U+2003) and ideographic (U+3000) spaces count as spaces and are
        // trimmed.
        QTest::newRow("no-break, em and ideographic spaces")
            << QStringLiteral("\u00a0\u2003Crunch\u3000") << QStringLiteral("Crunch");
        // Line breaks are not trimmed, even at either end, so the text comes back unchanged.
        QTest::newRow("line breaks stay") << QStringLiteral("\nClean\r\n") << QStringLiteral("\nClean\r\n");
        QTest::newRow("line and paragraph separators stay")
            << QStringLiteral("\u2028Clean\u2029") << QStringLiteral("\u2028Clean\u2029");
        // U+200B has no width and is not treated as a space, so it stays.
        QTest::newRow("zero-width space is not a space")
            << QStringLiteral("\u200bClean") << QStringLiteral("\u200bClean");
    }

    void spacesAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextTrim::spacesAndTabs(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextTrim)
#include "tst_texttrim.moc"
