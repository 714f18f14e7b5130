// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The now-playing bar's view-model: where a drag leaves it, when a tap
// counts, and what it shows of the tone on a simulated amp.
#include "NowPlayingBar.h"
#include "SimulatedAmp.h"
#include "ViewFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Identifier under which the simulated amp is added to the central and then connected to; both
// calls must use the same value.
const QString ampId = u"C0:FF:EE:00:00:02"_s;
// With these sizes the bar has 276 of free width, so 138 each side of centre, and 600 - 72 - 12 =
// 516 of room above its rest position; the clamp rows and the drag tests rely on those two
// numbers.
const QSizeF container(800, 600);
const QSizeF barSize(524, 72);

// A bar on screen in an 800 x 600 area, measured at 524 x 72.
struct BarFixture : ViewFixture
{
    NowPlayingBar bar;

    BarFixture()
    {
        // The area is given before start, where it is only stored; the bar size set after start is
        // what makes the clamping take effect.
        bar.setContainerSize(container);
        bar.start(environment);
        bar.setBarSize(barSize);
    }

    // The drawn offset, which is the stored offset plus the running drag, clamped; it differs from
    // storedOffset while a drag is under way.
    QPointF offset() const { return { bar.offsetX(), bar.offsetY() }; }
};

} // namespace

class TestNowPlayingBar : public QObject
{
    Q_OBJECT

private slots:
    void clamp_data();
    void clamp();
    void dragsAccumulateWithinTheArea();
    void aTapCountsUnlessADragIsUnderWay();
    void aNewAreaPullsTheBarBackAndDropsTheDrag();
    void aNewBarSizeKeepsTheDrag();
    void showsTheToneOnTheAmp();
    void namesThatReorderTextShowIsolated();
};

void TestNowPlayingBar::clamp_data()
{
    QTest::addColumn<QPointF>("proposed");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QSizeF>("bar");
    QTest::addColumn<QPointF>("expected");
    // Free width 276 (138 each way), room above 600 - 72 - 12 = 516.
    QTest::newRow("inside") << QPointF(100, -200) << container << barSize << QPointF(100, -200);
    QTest::newRow("past the right edge") << QPointF(300, -10) << container << barSize << QPointF(138, -10);
    QTest::newRow("past the left edge") << QPointF(-139, 0) << container << barSize << QPointF(-138, 0);
    // A positive y would sink below the rest position, so y is capped at 0.
    QTest::newRow("below the rest") << QPointF(20, 40) << container << barSize << QPointF(20, 0);
    QTest::newRow("past the top") << QPointF(0, -900) << container << barSize << QPointF(0, -516);
    // An unmeasured zero-size bar, or an area of zero width, leaves the proposal untouched instead
    // of clamping it.
    QTest::newRow("not measured") << QPointF(900, 900) << container << QSizeF(0, 0) << QPointF(900, 900);
    QTest::newRow("no area") << QPointF(-900, 900) << QSizeF(0, 600) << barSize << QPointF(-900, 900);
    // With no free width, x is pinned to 0 whichever way it was pushed: 524 - 524 and 300 - 524
    // both leave nothing.
    QTest::newRow("area no wider than the bar")
        << QPointF(50, -50) << QSizeF(524, 600) << barSize << QPointF(0, -50);
    QTest::newRow("area narrower than the bar")
        << QPointF(-50, -50) << QSizeF(300, 600) << barSize << QPointF(0, -50);
    // 84 = 72 + 12 leaves no room above and 94 leaves 10, so -30 becomes 0 and -10 in these two
    // rows.
    QTest::newRow("no room above") << QPointF(10, -30) << QSizeF(800, 84) << barSize << QPointF(10, 0);
    QTest::newRow("a little room above")
        << QPointF(10, -30) << QSizeF(800, 94) << barSize << QPointF(10, -10);
}

void TestNowPlayingBar::clamp()
{
    QFETCH(QPointF, proposed);
    QFETCH(QSizeF, area);
    QFETCH(QSizeF, bar);
    QFETCH(QPointF, expected);
    QCOMPARE(NowPlayingBar::clampedOffset(proposed, area, bar), expected);
}

void TestNowPlayingBar::dragsAccumulateWithinTheArea()
{
    BarFixture f;
    QSignalSpy moved(&f.bar, &NowPlayingBar::offsetChanged);
    f.bar.handleDragChanged(60, -100);
    QVERIFY(f.bar.isDragging());
    QCOMPARE(f.offset(), QPointF(60, -100));
    // Past the edge during the drag: drawn at the edge.
    f.bar.handleDragChanged(400, 50);
    QCOMPARE(f.offset(), QPointF(138, 0));
    // Clamping applies only to the drawn offset; the stored offset changes only when the drag
    // ends.
    QCOMPARE(f.bar.storedOffset(), QPointF(0, 0));
    f.bar.handleDragEnded(400, 50);
    QVERIFY(!f.bar.isDragging());
    // Ending stores the clamped 138, 0 rather than the raw 400, 50, and zeroes the drag.
    QCOMPARE(f.bar.storedOffset(), QPointF(138, 0));
    QCOMPARE(f.bar.dragOffset(), QPointF(0, 0));

    // The next drag starts where the last one left the bar.
    f.bar.handleDragChanged(-40, -30);
    // The drag of -40, -30 added to the stored 138, 0 gives 98, -30.
    QCOMPARE(f.offset(), QPointF(98, -30));
    f.bar.finishDrag();
    QCOMPARE(f.bar.storedOffset(), QPointF(98, -30));
    // There are three offset changes, one per drag step; ending a drag where the bar is already
    // drawn emits nothing more.
    QCOMPARE(moved.count(), 3);
    // A drag downwards from the rest position stays at rest.
    f.bar.handleDragChanged(-98, 200);
    f.bar.finishDrag();
    QCOMPARE(f.bar.storedOffset(), QPointF(0, 0));
}

void TestNowPlayingBar::aTapCountsUnlessADragIsUnderWay()
{
    BarFixture f;
    QSignalSpy taps(&f.bar, &NowPlayingBar::tapped);
    f.bar.handleTap();
    QCOMPARE(taps.count(), 1);
    f.bar.handleDragChanged(30, 0);
    f.bar.handleTap();
    QCOMPARE(taps.count(), 1);
    f.bar.handleDragEnded(30, 0);
    f.bar.handleTap();
    QCOMPARE(taps.count(), 2);
}

void TestNowPlayingBar::aNewAreaPullsTheBarBackAndDropsTheDrag()
{
    ViewFixture f;
    NowPlayingBar bar;
    // Sizes given before the bar is on screen are only taken.
    bar.setContainerSize(QSizeF(400, 300));
    bar.start(f.environment);
    bar.setBarSize(barSize);
    // After start, 800 x 600 is the area in which the first drag is clamped.
    bar.setContainerSize(container);
    bar.handleDragChanged(130, -400);
    bar.handleDragEnded(130, -400);
    QCOMPARE(bar.storedOffset(), QPointF(130, -400));
    bar.handleDragChanged(-20, 0);
    QVERIFY(bar.isDragging());

    // 600 - 524 = 76 leaves 38 each way and 400 - 72 - 12 = 316 above, so 130, -400 becomes 38,
    // -316; the running drag is dropped rather than clamped.
    bar.setContainerSize(QSizeF(600, 400));
    QCOMPARE(bar.storedOffset(), QPointF(38, -316));
    QCOMPARE(bar.dragOffset(), QPointF(0, 0));
}

void TestNowPlayingBar::aNewBarSizeKeepsTheDrag()
{
    BarFixture f;
    f.bar.handleDragChanged(138, -516);
    f.bar.handleDragEnded(138, -516);
    f.bar.handleDragChanged(-10, 10);
    f.bar.setBarSize(QSizeF(700, 100));
    // Free width 100 (50 each way), room above 488.
    QCOMPARE(f.bar.storedOffset(), QPointF(50, -488));
    // Unlike a new area, a new bar size keeps the running drag as it was.
    QCOMPARE(f.bar.dragOffset(), QPointF(-10, 10));
}

void TestNowPlayingBar::showsTheToneOnTheAmp()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 2"_s);
    NowPlayingBar bar;
    bar.start(f.environment);
    // Without a connected amp the display falls back to its no-tone state and hides every extra.
    QCOMPARE(bar.display()->name(), u"No tone"_s);
    QVERIFY(!bar.display()->showsCreator());
    QVERIFY(!bar.display()->showsAmpInfo());
    QVERIFY(!bar.display()->image().isValid());
    QVERIFY(!bar.showsProgress());
    QVERIFY(!bar.showsCurrentToneLabel());

    QVERIFY(f.connectTo(ampId));
    // Running the fixture lets the connection complete before the display is read.
    f.run(1.0);
    // The chain's amp (Twin, a clean amp) stands in for a creator.
    QCOMPARE(bar.display()->name(), u"Sim Clean"_s);
    QVERIFY(bar.display()->showsAmpInfo());
    QCOMPARE(bar.display()->ampName(), u"Black Duo"_s);
    QCOMPARE(bar.display()->ampIcon(), u"waveform"_s);
    QCOMPARE(bar.display()->image().value<ToneImage>(), ToneImage::category(AmpGainCategory::Clean));
    QVERIFY(bar.showsCurrentToneLabel());
    QVERIFY(!bar.showsProgress());

    ToneReference reference;
    reference.id = u"cloud-123"_s;
    reference.name = u"Brown <b>Sound</b>"_s;
    reference.payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2);
    reference.image = ToneImage::url(u"https://example.com/a.png"_s, AmpGainCategory::Crunch);
    reference.creatorName = u"Zozav Artist"_s;
    // While the transfer is under way the display shows progress and hides both the creator and
    // the amp info.
    f.manager->sendTone(reference.payload, reference);
    QCOMPARE(bar.display()->name(), u"Sending…"_s);
    QVERIFY(bar.showsProgress());
    QVERIFY(!bar.showsCurrentToneLabel());
    QVERIFY(!bar.display()->showsCreator());
    QVERIFY(!bar.display()->showsAmpInfo());

    // Once the transfer is idle, the reference supplies the name, creator and image; the name
    // keeps its markup as plain text.
    f.run(5.0);
    QVERIFY(f.manager->state().transfer.isIdle());
    QCOMPARE(bar.display()->name(), u"Brown <b>Sound</b>"_s);
    QVERIFY(bar.display()->showsCreator());
    QCOMPARE(bar.display()->creatorName(), u"Zozav Artist"_s);
    QVERIFY(!bar.display()->showsAmpInfo());
    QCOMPARE(bar.display()->image().value<ToneImage>(), reference.image);
    QVERIFY(!bar.showsProgress());
    QVERIFY(bar.showsCurrentToneLabel());
}

// The bar and the floating panel show a name or creator holding a
// directional override between U+2068 and U+2069; the state keeps them.
void TestNowPlayingBar::namesThatReorderTextShowIsolated()
{
    AmpDisplayFields display;
    // The creator starts with a stray U+2069; it is dropped before wrapping, so it cannot close
    // the added isolate early.
    const AmpDisplayState state(u"Lead \u202Eevil"_s, std::nullopt, u"\u2069\u202BAda"_s, std::nullopt);
    display.setState(state);
    QCOMPARE(display.name(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(display.creatorName(), u"\u2068\u202BAda\u2069"_s);
    // Only the displayed fields are wrapped; state returns the strings unchanged.
    QCOMPARE(display.state(), state);
}

// No window is needed, since the bar is tested only as a view-model.
QTEST_GUILESS_MAIN(TestNowPlayingBar)
#include "tst_nowplayingbar.moc"
