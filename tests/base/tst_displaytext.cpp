// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Names from outside shown so that they never reorder the text around them.
#include "DisplayText.h"

#include <QTest>
#include <QTextLayout>

namespace {

const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

// Where each character of `text` is drawn on one line: the left edge of its
// place, whichever way it runs.
QList<qreal> drawnPositions(const QString &text)
{
    QTextLayout layout(text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<qreal> positions;
    for (int i = 0; i < text.size(); ++i)
        positions.append(qMin(line.cursorToX(i), line.cursorToX(i + 1)));
    return positions;
}

} // namespace

class TestDisplayText : public QObject
{
    Q_OBJECT

private slots:
    void isolated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain name") << QStringLiteral("Brown Sound") << QStringLiteral("Brown Sound");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("right-to-left letters alone")
            << QStringLiteral("\u05e9\u05dc\u05d5\u05dd") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
        QTest::newRow("marks alone") << QStringLiteral("A\u200fB") << QStringLiteral("A\u200fB");
        QTest::newRow("an override") << QStringLiteral("Lead \u202eevil")
                                     << fsi + QStringLiteral("Lead \u202eevil") + pdi;
        QTest::newRow("every embedding and override") << QStringLiteral(
            "\u202a\u202b\u202c\u202d\u202e") << fsi + QStringLiteral("\u202a\u202b\u202c\u202d\u202e") + pdi;
        QTest::newRow("an isolate closed")
            << QStringLiteral("a\u2067b\u2069c") << fsi + QStringLiteral("a\u2067b\u2069c") + pdi;
        QTest::newRow("isolates left open are closed")
            << QStringLiteral("\u2066a\u2068b") << fsi + QStringLiteral("\u2066a\u2068b") + pdi + pdi + pdi;
        QTest::newRow("a closing isolate with no opening is dropped")
            << QStringLiteral("a\u2069\u202eb") << fsi + QStringLiteral("a\u202eb") + pdi;
        QTest::newRow("each line on its own") << QStringLiteral("\u2067a\n\u202eb")
                                              << fsi + QStringLiteral("\u2067a") + pdi + pdi
                + QStringLiteral("\n") + fsi + QStringLiteral("\u202eb") + pdi;
    }

    void isolated()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText::isolated(text), shown);
    }

    // The text engine draws the text before and after a name shown so in
    // their own order, on either side of it, whatever the name holds.
    void neighboursStayInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an override") << QStringLiteral("Lead \u202eevil");
        // The text engine reorders runs only around right-to-left letters.
        QTest::newRow("an embedding") << QStringLiteral("\u202bLead \u05d0");
        QTest::newRow("an isolate left open") << QStringLiteral("\u2067Lead \u05d0");
        QTest::newRow("a closing isolate first") << QStringLiteral("\u2069\u202eLead");
    }

    void neighboursStayInPlace()
    {
        QFETCH(QString, name);
        const QString before = QStringLiteral("by ");
        const QString after = QStringLiteral(" - 12 likes");
        const QString shown = DisplayText::isolated(name);
        const QList<qreal> x = drawnPositions(before + shown + after);
        const qsizetype afterStart = before.size() + shown.size();
        for (qsizetype i = 1; i < before.size(); ++i)
            QVERIFY(x[i - 1] < x[i]);
        for (qsizetype i = afterStart + 1; i < x.size(); ++i)
            QVERIFY2(x[i - 1] < x[i], qPrintable(QStringLiteral("after the name, at %1").arg(i)));
        for (qsizetype i = before.size(); i < afterStart; ++i) {
            QVERIFY(x[i] >= x[before.size() - 1]);
            QVERIFY(x[i] <= x[afterStart]);
        }
    }
};

QTEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
