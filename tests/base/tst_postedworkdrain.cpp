// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Work posted for a later turn of the event loop: when it runs on its own,
// and what drain() runs when the loop will not turn again.
#include "PostedWorkDrain.h"

#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>

namespace {

// Posts a chain of `depth` pieces of work, each posting the next and
// recording its step.
void postChain(QStringList *ran, int step, int depth)
{
    PostedWorkDrain::post([ran, step, depth] {
        ran->append(QStringLiteral("step %1").arg(step));
        if (step < depth)
            postChain(ran, step + 1, depth);
    });
}

} // namespace

class TestPostedWorkDrain : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Nothing of one case is left for the next.
        QVERIFY(PostedWorkDrain::drain());
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void runsOnTheNextTurnNotInsidePost()
    {
        QStringList ran;
        PostedWorkDrain::post([&ran] { ran << QStringLiteral("first"); });
        PostedWorkDrain::post([&ran] { ran << QStringLiteral("second"); });
        QVERIFY(ran.isEmpty());
        QCOMPARE(PostedWorkDrain::pending(), 2);
        QTRY_COMPARE(ran, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void drainRunsWorkPostedByWork_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("one piece") << 1;
        QTest::newRow("two in a chain") << 2;
        QTest::newRow("ten in a chain") << 10;
    }

    void drainRunsWorkPostedByWork()
    {
        QFETCH(int, depth);
        QStringList ran;
        postChain(&ran, 1, depth);
        QVERIFY(PostedWorkDrain::drain());
        QCOMPARE(ran.size(), depth);
        QCOMPARE(ran.last(), QStringLiteral("step %1").arg(depth));
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void drainStopsAfterItsRoundsWhenWorkKeepsComing()
    {
        // Work that posts itself again until told to stop.
        auto keepGoing = std::make_shared<bool>(true);
        auto runs = std::make_shared<int>(0);
        auto repost = std::make_shared<std::function<void()>>();
        *repost = [keepGoing, runs, weak = std::weak_ptr<std::function<void()>>(repost)] {
            ++*runs;
            if (*keepGoing)
                if (const auto again = weak.lock())
                    PostedWorkDrain::post(*again);
        };
        PostedWorkDrain::post(*repost);
        QVERIFY(!PostedWorkDrain::drain(5));
        QVERIFY(*runs >= 5);
        QCOMPARE(PostedWorkDrain::pending(), 1);

        *keepGoing = false;
        QVERIFY(PostedWorkDrain::drain());
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    // What work ends often comes back as events: a deferred deletion, the
    // result of a worker thread.  The drain delivers those too.
    void drainDeliversEventsAndDeletionsTheWorkQueued()
    {
        auto *object = new QObject;
        const QPointer<QObject> watched(object);
        bool resultArrived = false;
        QObject receiver;
        PostedWorkDrain::post([object, &receiver, &resultArrived] {
            object->deleteLater();
            // Delivered as an event of the main thread once the worker is done.
            (void)QtConcurrent::run([] { return 42; }).then(&receiver, [&resultArrived](int value) {
                resultArrived = value == 42;
            });
        });
        QVERIFY(PostedWorkDrain::drain());
        QVERIFY(!watched);
        QVERIFY(resultArrived);
    }

    void drainWithNothingPostedIsHarmless()
    {
        QVERIFY(PostedWorkDrain::drain());
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPostedWorkDrain)
#include "tst_postedworkdrain.moc"
