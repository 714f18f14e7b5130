// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"
#include "SystemClock.h"
#include "ZozavRepeatingTimerScheduler.h"
#include "ZozavSingleShotScheduler.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

// Every case except the last runs on a ManualClock, whose advance() runs due actions in virtual
// time, with no waiting.
class SchedulersTest : public QObject
{
    Q_OBJECT
private slots:
    // A second schedule replaces the pending action. "first" at 0.25 is dropped; "second" is due
    // at 2.0. 1.9 seconds run nothing, 0.1 more runs it, and as a single shot it does not recur
    // over the next 10.
    void rearmingReplacesThePendingAction()
    {
        ManualClock clock;
        ZozavSingleShotScheduler scheduler(clock);
        QStringList ran;
        scheduler.schedule(0.25, [&] { ran << QStringLiteral("first"); });
        scheduler.schedule(2.0, [&] { ran << QStringLiteral("second"); });
        clock.advance(1.9);
        QCOMPARE(ran, QStringList());
        QVERIFY(scheduler.isPending());
        clock.advance(0.1);
        QCOMPARE(ran, QStringList { QStringLiteral("second") });
        QVERIFY(!scheduler.isPending());
        clock.advance(10);
        QCOMPARE(ran.size(), 1);
    }

    // cancel() with nothing armed is a no-op; after a real cancel the clock holds no entry, so
    // cancel removes it from the clock too.
    void cancelStopsAndIsHarmlessWhenEmpty()
    {
        ManualClock clock;
        ZozavSingleShotScheduler scheduler(clock);
        scheduler.cancel();
        int runs = 0;
        scheduler.schedule(1, [&] { ++runs; });
        scheduler.cancel();
        clock.advance(5);
        QCOMPARE(runs, 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

    // The destructor cancels; otherwise the clock would later call a lambda whose scheduler is
    // gone.
    void destroyingTheSchedulerCancels()
    {
        ManualClock clock;
        int runs = 0;
        {
            ZozavSingleShotScheduler scheduler(clock);
            scheduler.schedule(1, [&] { ++runs; });
        }
        clock.advance(5);
        QCOMPARE(runs, 0);
    }

    void dueActionsRunInTimeThenArmingOrder()
    {
        ManualClock clock;
        ZozavSingleShotScheduler a(clock), b(clock), c(clock), d(clock);
        QStringList order;
        QList<double> times;
        auto note = [&](const QString &name) {
            order << name;
            times << clock.elapsed();
        };
        a.schedule(0.5, [&] { note(QStringLiteral("a")); });
        b.schedule(0.2, [&] { note(QStringLiteral("b")); });
        c.schedule(0.5, [&] { note(QStringLiteral("c")); });
        // An action armed by another action runs in the same advance.
        d.schedule(0.1, [&] {
            note(QStringLiteral("d"));
            d.schedule(0.3, [&] { note(QStringLiteral("d2")); });
        });
        clock.advance(1.0);
        QCOMPARE(order, (QStringList { "d", "b", "d2", "a", "c" }));
        // Each action sees elapsed() at its own due time, not at the end of the advance; only
        // after it does the clock stand at 1.0.
        QCOMPARE(times, (QList<double> { 0.1, 0.2, 0.4, 0.5, 0.5 }));
        QCOMPARE(clock.elapsed(), 1.0);
    }

    // The action resets the unique_ptr and so destroys the scheduler that is running it; it must
    // still run exactly once.
    void actionMayDestroyItsOwnScheduler()
    {
        ManualClock clock;
        auto scheduler = std::make_unique<ZozavSingleShotScheduler>(clock);
        int runs = 0;
        scheduler->schedule(0.1, [&] {
            ++runs;
            scheduler.reset();
        });
        clock.advance(1);
        QCOMPARE(runs, 1);
    }

    void repeatingTimerFiresEveryIntervalAndRearmingKeepsOne()
    {
        ManualClock clock;
        ZozavRepeatingTimerScheduler timer(clock);
        int ticks = 0;
        timer.schedule(1.0, [&] { ++ticks; });
        timer.schedule(1.0, [&] { ++ticks; });
        // Rearming the repeating timer replaces its entry, so the clock holds one.
        QCOMPARE(clock.pendingCount(), 1);
        clock.advance(3.5);
        // An interval of 1.0 over 3.5 seconds fires at 1, 2 and 3, so 3 ticks; the timer stays
        // active until cancel().
        QCOMPARE(ticks, 3);
        QVERIFY(timer.isActive());
        timer.cancel();
        clock.advance(3);
        QCOMPARE(ticks, 3);
        QVERIFY(!timer.isActive());
    }

    void repeatingActionCanCancelItself()
    {
        ManualClock clock;
        ZozavRepeatingTimerScheduler timer(clock);
        int ticks = 0;
        timer.schedule(1.0, [&] {
            // Cancelled from inside the second tick: no third tick in 10 seconds and no clock
            // entry left.
            if (++ticks == 2)
                timer.cancel();
        });
        clock.advance(10);
        QCOMPARE(ticks, 2);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void dateTimeFollowsVirtualTime()
    {
        ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
        clock.advance(2);
        // 23:59:59 plus 2 seconds crosses midnight into 2 March.
        QCOMPARE(clock.currentDateTime().date(), QDate(2026, 3, 2));
        // Sets a new start; later advances count from it.
        clock.setCurrentDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        clock.advance(1);
        QCOMPARE(clock.currentDateTime(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    }

    // The reading is the start moved on by the virtual time, in the start's
    // own kind of time: across a daylight-saving change of a zone the wall
    // time jumps with it, and a start that names no real instant stays so.
    void dateTimeKeepsTheStartsKindOfTime_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QDateTime>("expected");
        const QTimeZone berlin("Europe/Berlin");
        // 01:30 CET is 00:30 UTC; one hour on is 01:30 UTC, which is 03:30 CEST, because the wall
        // clock skips 02:00 to 03:00.
        QTest::newRow("zone, into summer time") << QDateTime(QDate(2026, 3, 29), QTime(1, 30),
            berlin) << 3600.0 << QDateTime(QDate(2026, 3, 29), QTime(3, 30), berlin);
        // 01:30 CEST is 23:30 UTC the day before; two hours on is 01:30 UTC, which is 02:30 CET,
        // the second 02:30 of that night.
        QTest::newRow("zone, back to winter time")
            << QDateTime(QDate(2026, 10, 25), QTime(1, 30), berlin) << 7200.0
            << QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC)
                   .toTimeZone(berlin); // 02:30 again, an hour on
        // 1.5 seconds keep their half second as 500 ms: 23:59:59 becomes 00:00:00.500 of the next
        // year.
        QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC) << 1.5
                             << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 500), Qt::UTC);
        // A fixed offset of -5 hours stays fixed: 12:00 plus 60.25 s is 12:01:00.250.
        QTest::newRow("offset") << QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, -5 * 3600)
                                << 60.25
                                << QDateTime(
                                       QDate(2026, 6, 1), QTime(12, 1, 0, 250), Qt::OffsetFromUTC, -5 * 3600);
        // An invalid start stays invalid however far the clock runs.
        QTest::newRow("no date") << QDateTime() << 5.0 << QDateTime();
    }

    void dateTimeKeepsTheStartsKindOfTime()
    {
        QFETCH(QDateTime, start);
        QFETCH(double, seconds);
        QFETCH(QDateTime, expected);
        ManualClock clock;
        clock.advance(7); // before the start is set: only time after it counts
        clock.setCurrentDateTime(start);
        clock.advance(seconds);
        const QDateTime now = clock.currentDateTime();
        // Validity is compared first; for the invalid row the other fields say nothing, so it
        // stops here.
        QCOMPARE(now.isValid(), expected.isValid());
        if (!expected.isValid())
            return;
        // The instant, kind of time, offset and wall time are checked apart, since the
        // daylight-saving rows change the offset but not the kind of time.
        QCOMPARE(now.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(now.timeSpec(), start.timeSpec());
        QCOMPARE(now.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(now.time(), expected.time());
    }

    // The one real-time case: SystemClock runs actions from the event loop. "first" is rearmed to
    // 0.01 s and never runs; "second" follows at 0.03 s.
    void systemClockRunsActionsOnTheEventLoop()
    {
        SystemClock clock;
        ZozavSingleShotScheduler first(clock), second(clock);
        QStringList ran;
        first.schedule(0.05, [&] { ran << QStringLiteral("first"); });
        first.schedule(0.01, [&] { ran << QStringLiteral("rearmed"); });
        second.schedule(0.03, [&] { ran << QStringLiteral("second"); });
        // Bounded at 2000 ms so a stalled loop fails instead of hanging.
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 2, 2000);
        QCOMPARE(ran, (QStringList { "rearmed", "second" }));
        // Waits past the 0.05 s of the replaced action to show it never fires.
        QTest::qWait(80);
        QCOMPARE(ran.size(), 2);
        QVERIFY(clock.elapsed() > 0);
    }
};

QTEST_GUILESS_MAIN(SchedulersTest)
#include "tst_schedulers.moc"
