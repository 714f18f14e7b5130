// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recent tones popover: at most the eight newest tones, following the
// list while it is open, a click that sends the tone to the amp, and where
// its window goes beside the recents button.
#include "RecentTones.h"
#include "RecentsPopover.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "ViewFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The address the fixture adds the simulated amp under and the one connectTo asks for, so both
// name the same device.
const QString ampId = u"C0:FF:EE:00:00:40"_s;

// Builds a tone numbered n with id "local-n", name "Tone n" copied into the payload's own name,
// and a category image from n % 5, so tone(12) gets category 2. Calling it twice with the same n
// gives equal references, which is how a tone is recorded again.
ToneReference tone(int n)
{
    ToneReference reference;
    reference.id = u"local-%1"_s.arg(n);
    reference.name = u"Tone %1"_s.arg(n);
    reference.payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    reference.payload.meta.name = reference.name;
    reference.image = ToneImage::category(AmpGainCategory(AmpGainCategory::Value(n % 5)));
    return reference;
}

// Reads the name role of column 0 row by row, so lists compare in the model's own order, newest
// first.
QStringList names(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row, 0), RecentTones::NameRole).toString());
    return result;
}

// The popover is built unstarted, so each test chooses whether tones are recorded before or after
// start(environment); the constructor adds the amp so a test can connect.
struct PopoverFixture : ViewFixture
{
    RecentTones &recents = recentTones;
    RecentsPopover popover;

    PopoverFixture() { central->addAmp(ampId, u"Zozav 40"_s); }
};

} // namespace

class TestRecentsPopover : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void listsTheEightNewest();
    void followsTheListWhileOpen();
    void aClickSendsTheToneAndTheListFollows();
    void namesThatReorderTextShowIsolated();
    void placement_data();
    void placement();
};

void TestRecentsPopover::startsEmpty()
{
    PopoverFixture f;
    f.popover.start(f.environment);
    QVERIFY(f.popover.isEmpty());
    QCOMPARE(f.popover.tones()->rowCount(), 0);
}

void TestRecentsPopover::listsTheEightNewest()
{
    PopoverFixture f;
    for (int n = 1; n <= 12; ++n)
        f.recents.record(tone(n));
    // Twelve recorded before start: the popover shows only Tone 12 down to Tone 5, while
    // RecentTones itself still holds all twelve.
    f.popover.start(f.environment);
    QVERIFY(!f.popover.isEmpty());
    QCOMPARE(names(*f.popover.tones()),
        (QStringList { u"Tone 12"_s, u"Tone 11"_s, u"Tone 10"_s, u"Tone 9"_s, u"Tone 8"_s, u"Tone 7"_s,
            u"Tone 6"_s, u"Tone 5"_s }));
    QCOMPARE(f.recents.count(), 12);
    const QModelIndex first = f.popover.tones()->index(0, 0);
    QCOMPARE(f.popover.tones()->data(first, NewestRecentTones::ImageRole).value<ToneImage>(), tone(12).image);
    // Delegates reach the picture by the role name "image", so it must be listed in roleNames as
    // well as readable by number.
    QVERIFY(f.popover.tones()->roleNames().values().contains("image"));
}

void TestRecentsPopover::followsTheListWhileOpen()
{
    PopoverFixture f;
    f.popover.start(f.environment);
    // The tester checks every row signal the model sends while tones arrive, move and vanish
    // below.
    QAbstractItemModelTester tester(
        f.popover.tones(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Only the change from empty to not empty counts: the first of the nine records fires it, the
    // other eight do not, and clearing at the end fires the second.
    QSignalSpy empty(&f.popover, &RecentsPopover::isEmptyChanged);
    for (int n = 1; n <= 9; ++n)
        f.recents.record(tone(n));
    QCOMPARE(empty.count(), 1);
    QCOMPARE(f.popover.tones()->rowCount(), 8);
    QCOMPARE(names(*f.popover.tones()).constFirst(), u"Tone 9"_s);
    QCOMPARE(names(*f.popover.tones()).constLast(), u"Tone 2"_s);

    // A tone sent again moves to the top without a second row.
    f.recents.record(tone(4));
    // RecentTones now holds 4, 9, 8, 7, 6, 5, 3, 2, 1; the popover takes the first eight, so Tone
    // 2 stays last and Tone 1 stays out.
    QCOMPARE(f.popover.tones()->rowCount(), 8);
    QCOMPARE(names(*f.popover.tones()),
        (QStringList { u"Tone 4"_s, u"Tone 9"_s, u"Tone 8"_s, u"Tone 7"_s, u"Tone 6"_s, u"Tone 5"_s,
            u"Tone 3"_s, u"Tone 2"_s }));
    f.recents.setItems({});
    QVERIFY(f.popover.isEmpty());
    QCOMPARE(empty.count(), 2);
}

void TestRecentsPopover::aClickSendsTheToneAndTheListFollows()
{
    PopoverFixture f;
    // The manager records each sent tone into the recents, which is what moves a clicked tone to
    // the top.
    f.manager->setOnToneSent([&f](const ToneReference &sent) { f.recents.record(sent); });
    for (int n = 1; n <= 3; ++n)
        f.recents.record(tone(n));
    f.popover.start(f.environment);
    QVERIFY(f.connectTo(ampId));
    f.run(1.0);

    // The oldest row: Tone 1.
    f.popover.send(2);
    QVERIFY(f.manager->currentTone());
    QCOMPARE(f.manager->currentTone()->id, u"local-1"_s);
    // Tone 1 is back at the top and the count stays 3, because the row moved rather than doubled.
    QCOMPARE(names(*f.popover.tones()).constFirst(), u"Tone 1"_s);
    QCOMPARE(f.popover.tones()->rowCount(), 3);
    // Simulated time for the tone to reach the amp and come back as the amp's current tone name.
    f.run(3.0);
    QCOMPARE(f.manager->ampToneModel()->toneName(), u"Tone 1"_s);

    // Rows 3 and -1 lie outside the three rows; neither changes the current tone.
    f.popover.send(3);
    f.popover.send(-1);
    QCOMPARE(f.manager->currentTone()->id, u"local-1"_s);
}

// A name or creator holding a directional override shows between U+2068 and
// U+2069; the list keeps them.
void TestRecentsPopover::namesThatReorderTextShowIsolated()
{
    PopoverFixture f;
    ToneReference overriding = tone(1);
    overriding.name = u"Lead \u202Eevil"_s;
    overriding.creatorName = u"\u202BAda"_s;
    f.recents.record(overriding);
    f.popover.start(f.environment);
    QAbstractItemModelTester tester(
        f.popover.tones(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex row = f.popover.tones()->index(0, 0);
    QCOMPARE(names(*f.popover.tones()), QStringList { u"\u2068Lead \u202Eevil\u2069"_s });
    QCOMPARE(row.data(Qt::DisplayRole).toString(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(row.data(RecentTones::CreatorNameRole).toString(), u"\u2068\u202BAda\u2069"_s);
    // The isolation marks are added by the popover's model only: the stored item keeps the bare
    // name.
    QCOMPARE(f.recents.items().first().name, u"Lead \u202Eevil"_s);
}

void TestRecentsPopover::placement_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("expected");
    // A 1440 x 900 screen, the popover 240 x 300, 6 pixels off the panel.
    QTest::newRow("horizontal panel at the bottom: above") << QRect(1000, 840, 28,
        28) << QRect(700, 826, 600, 56) << false << QPoint(1000 + 14 - 120, 826 - 6 - 300);
    // Below a top panel, y is the panel's bottom 56 plus the 6-pixel gap, 62; x centres on the
    // button, 1014 - 120 = 894, as in the first row.
    QTest::newRow("horizontal panel at the top: below the panel")
        << QRect(1000, 14, 28, 28) << QRect(700, 0, 600, 56) << false << QPoint(894, 56 + 6);
    // Centred, x would be 1294 and the right edge 1534, past 1440, so x is pulled in to 1440 - 240
    // = 1200; y is 826 - 6 - 300 = 520.
    QTest::newRow("at the right edge: kept on screen")
        << QRect(1400, 840, 28, 28) << QRect(840, 826, 600, 56) << false << QPoint(1200, 520);
    QTest::newRow("at the top right: below the panel, kept on screen")
        << QRect(1400, 14, 28, 28) << QRect(840, 0, 600, 56) << false << QPoint(1200, 62);
    // Beside a vertical panel the popover centres on the button vertically: 614 - 150 = 464.
    QTest::newRow("vertical panel at the right: left of the panel") << QRect(
        1380, 600, 28, 28) << QRect(1360, 255, 68, 390) << true << QPoint(1360 - 6 - 240, 600 + 14 - 150);
    QTest::newRow("vertical panel at the left: right of the panel")
        << QRect(20, 300, 28, 28) << QRect(0, 255, 68, 390) << true << QPoint(68 + 6, 164);
    // Centred, y would be 724 with the bottom at 1024, past 900, so y becomes 900 - 300 = 600; x
    // is 1360 - 6 - 240 = 1114.
    QTest::newRow("vertical near the bottom: kept on screen")
        << QRect(1380, 860, 28, 28) << QRect(1360, 500, 68, 390) << true << QPoint(1114, 600);
}

void TestRecentsPopover::placement()
{
    QFETCH(QRect, button);
    QFETCH(QRect, panel);
    QFETCH(bool, vertical);
    QFETCH(QPoint, expected);
    const QPoint placed
        = RecentsPopover::placement(button, panel, QSize(240, 300), QRect(0, 0, 1440, 900), vertical);
    QCOMPARE(placed, expected);
    // Whatever clamping happens, the popover's rectangle must never overlap the panel.
    QVERIFY(!QRect(placed, QSize(240, 300)).intersects(panel));
}

QTEST_MAIN(TestRecentsPopover)
#include "tst_recentspopover.moc"
