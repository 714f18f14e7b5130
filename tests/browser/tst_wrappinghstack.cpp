// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The flow layout of the drawers' chips: which child goes into which row,
// how tall the rows make it, and where the children land, in the pure row
// function and in a stack of chips on screen.
#include "ViewFixture.h"
#include "ViewHarness.h"
#include "WrappingHStack.h"

#include <QQmlEngineExtensionPlugin>
#include <QTest>

#include <limits>

// Checks WrappingHStack's static layout functions, then the WrappingChips QML item built on it.
// rows splits child sizes into lists of indexes for a width and a spacing; height and positions
// take that output with the same sizes and spacing, so the three must be called with matching
// inputs. chipsOnScreen loads the real QML module, imported here as a static plugin, and checks
// rows and texts in both colour schemes.
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

using Rows = WrappingHStack::Rows;

namespace {

// Children of the given widths, all of one height (20 by default), as rows_data uses them.
QList<QSizeF> widths(const QList<qreal> &widths, qreal height = 20)
{
    QList<QSizeF> sizes;
    for (qreal w : widths)
        sizes.append(QSizeF(w, height));
    return sizes;
}

// An infinite width never forces a wrap, however wide the children.
constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();

} // namespace

class TestWrappingHStack : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void heightAndPlacement();
    void chipsOnScreen();
};

void TestWrappingHStack::rows_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<qreal>("maxWidth");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<qreal>("height");
    // No children still give one row, empty, of height 0.
    QTest::newRow("no children: one empty row") << QList<QSizeF>() << qreal(150) << Rows { {} } << qreal(0);
    // With spacing 6: 50+6+50 = 106 fits 150, adding 6+50 reaches 162, so the third wraps; height
    // 20+6+20 = 46.
    QTest::newRow("gap counted before the next child")
        << widths({ 50, 50, 50 }) << qreal(150) << Rows { { 0, 1 }, { 2 } } << qreal(46);
    // 50+6+50+6+38 = 150 exactly, so all three share one row.
    QTest::newRow("exact fit stays in the row")
        << widths({ 50, 50, 38 }) << qreal(150) << Rows { { 0, 1, 2 } } << qreal(20);
    QTest::newRow("too wide alone in its row")
        << widths({ 200, 30 }) << qreal(150) << Rows { { 0 }, { 1 } } << qreal(46);
    // 30+6+200 exceeds 150, so 200 starts a row and takes it alone, and 30 follows on a third;
    // height 3×20+2×6 = 72.
    QTest::newRow("too wide after others starts a row")
        << widths({ 30, 200, 30 }) << qreal(150) << Rows { { 0 }, { 1 }, { 2 } } << qreal(72);
    QTest::newRow("no width: one row")
        << widths({ 300, 300, 300 }) << unbounded << Rows { { 0, 1, 2 } } << qreal(20);
    // 40+6+40 = 86 fits 100 but adding 6+100 does not; the rows are 30 and 12 tall.
    QTest::newRow("tallest child sets the row height")
        << QList<QSizeF> { { 40, 10 }, { 40, 30 }, { 100, 12 } } << qreal(100) << Rows { { 0, 1 }, { 2 } }
        << qreal(30 + 6 + 12);
}

void TestWrappingHStack::rows()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(qreal, maxWidth);
    QFETCH(Rows, expected);
    QFETCH(qreal, height);
    // Spacing 6 in both calls, the value the expected heights are built with.
    const Rows rows = WrappingHStack::rows(sizes, maxWidth, 6);
    QCOMPARE(rows, expected);
    QCOMPARE(WrappingHStack::height(sizes, rows, 6), height);
}

void TestWrappingHStack::heightAndPlacement()
{
    // Rows top-aligned and left-aligned; the second row starts below the
    // tallest of the first plus the spacing.
    const QList<QSizeF> sizes { { 40, 10 }, { 40, 30 }, { 100, 12 } };
    const Rows rows = WrappingHStack::rows(sizes, 100, 6);
    const QList<QPointF> placed = WrappingHStack::positions(sizes, rows, 6);
    // The second child starts at 40+6 = 46; the second row at 30+6 = 36, below the taller
    // first-row child.
    QCOMPARE(placed, (QList<QPointF> { { 0, 0 }, { 46, 0 }, { 0, 36 } }));
}

void TestWrappingHStack::chipsOnScreen()
{
    ViewFixture f;
    ViewHarness harness(f.environment, u"browser"_s);
    // Any QML warning fails the test.
    ViewHarness::failOnWarnings();
    for (const ColorScheme scheme : { ColorScheme::Light, ColorScheme::Dark }) {
        // The same layout is checked in the light and the dark scheme.
        harness.setAppearance(scheme);
        // A duplicate word stays: chips are kept by position.
        const QStringList words { u"Compressor"_s, u"Overdrive"_s, u"Delay"_s, u"Delay"_s, u"Plate Reverb"_s,
            u"Noise Gate"_s };
        // The source is shown 300 wide, with the word list passed in as its words property.
        QQuickItem *chips = harness.showSource(R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    required property ViewEnvironment environment
    property var words
    implicitHeight: stack.implicitHeight
    WrappingChips {
        id: stack
        objectName: "chips"
        width: parent.width
        items: parent.words
    }
}
)",
            { { u"words"_s, words } }, QSize(300, 0));
        QVERIFY(chips);
        harness.settle();
        auto *stack = qobject_cast<WrappingHStack *>(harness.findItem(u"chips"_s));
        QVERIFY(stack);
        // At 300 wide the six chips take two rows.
        QCOMPARE(stack->currentRows().size(), 2);
        // Every word shows, in order, both Delay chips included.
        QCOMPARE(harness.visibleTexts(), words);
        QVERIFY(stack->implicitHeight() > 0);
        QVERIFY(!harness.grab(u"chips-two-rows"_s).isEmpty());
    }
}

QTEST_MAIN(TestWrappingHStack)
#include "tst_wrappinghstack.moc"
