// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The store's page loading against the stand-in: the page cache, the last
// page, failures of the first and a later page, our own cancellation against
// a time-out, stale results, and the pagination timing lines.
#include "StoreFixture.h"

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

class TestTonesStorePaging : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

private Q_SLOTS:
    void pagesAreFetchedCachedAndPrefetched()
    {
        StoreFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.store->page(), 1);
        QCOMPARE(f.store->tones().size(), 20);
        QVERIFY(f.store->hasMore());
        QVERIFY(!f.store->error());
        QCOMPARE(f.requests(Route::Tones, 1), 1);
        // The next page came in the background.
        QTRY_VERIFY(f.store->pageCache().contains(2));
        QCOMPARE(f.store->prefetchedPage(), std::optional<qint64>(2));
        QCOMPARE(f.requests(Route::Tones, 2), 1);
        QVERIFY(f.store->sourceCache().contains(ToneSource::Browse));

        // Page 2 from memory: no request, the summary counts memory.
        const auto second = runTask(f.store->loadPage(2));
        QVERIFY(second->finished);
        QCOMPARE(f.store->page(), 2);
        QCOMPARE(f.store->tones(), f.store->pageCache().value(2).tones);
        QCOMPARE(f.store->pageImageLoadSummary(), (ToneImageLoadSummary { 20, 0, 0 }));
        QCOMPARE(f.requests(Route::Tones, 2), 1);
        QVERIFY(f.settle());
        QCOMPARE(f.requests(Route::Tones, 3), 1); // and page 3 is prefetched
        // Each tone's artwork is found under its key.
        for (const CloudTone &tone : f.store->tones()) {
            if (tone.imageUrl || tone.thumbUrl)
                QVERIFY2(f.store->pageImages().contains(TonesStore::pageImageKey(tone)), qPrintable(tone.id));
        }
    }

    void anEmptyPageEndsTheListingOnTheLastFullOne()
    {
        StoreFixture f(40);
        QVERIFY(f.start());
        // Page 3 of 40 tones prefetched empty: page 1's successor is cached,
        // page 2 then learns there is nothing after it.
        const auto second = runTask(f.store->loadPage(2));
        QVERIFY(second->finished);
        QVERIFY(f.settle());
        QTRY_VERIFY(!f.store->hasMore());
        QCOMPARE(f.store->page(), 2);
        QVERIFY(!f.store->pageCache().value(2).hasMore);
        QVERIFY(!f.store->canGoNext());
        QCOMPARE(f.store->prefetchedPage(), std::nullopt);

        // A forced load of page 3 keeps page 2 on screen.
        const auto third = runTask(f.store->loadPage(3, true));
        QVERIFY(third->finished);
        QCOMPARE(f.store->page(), 2);
        QCOMPARE(f.store->tones().size(), 20);
        QVERIFY(!f.store->isLoading());
    }

    void failuresShowTheirText_data()
    {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<int>("status");
        QTest::newRow("first page, 500") << qint64(1) << 500;
        QTest::newRow("first page, 401") << qint64(1) << 401;
        QTest::newRow("second page, 500") << qint64(2) << 500;
    }

    void failuresShowTheirText()
    {
        QFETCH(qint64, page);
        QFETCH(int, status);
        StoreFixture f;
        if (page > 1)
            QVERIFY(f.start());
        f.standIn->setFault(
            Route::Tones, Fault::withStatus(status, "{\"detail\":\"down\"}", "application/json"));
        const auto loaded = runTask(f.store->loadPage(page, true));
        QVERIFY(loaded->finished);
        QVERIFY(f.store->error());
        QVERIFY(!f.store->error()->isEmpty());
        QVERIFY(!f.store->isLoading());
        if (page == 1) {
            QVERIFY(f.store->tones().isEmpty());
            QVERIFY(f.store->pageCache().isEmpty());
            QCOMPARE(f.store->pageImageLoadSummary(), ToneImageLoadSummary {});
        } else {
            QCOMPARE(f.store->page(), 1); // the earlier page stays
            QCOMPARE(f.store->tones().size(), 20);
        }
        // The next load clears the text.
        f.standIn->clearFaults();
        const auto again = runTask(f.store->loadPage(1, true));
        QVERIFY(again->finished);
        QVERIFY(!f.store->error());
    }

    // Our own cancellation is no error; a time-out is one.
    void cancellationIsSilentButATimeOutIsNot_data()
    {
        QTest::addColumn<bool>("timeOut");
        QTest::newRow("cancelAll") << false;
        QTest::newRow("time-out") << true;
    }

    void cancellationIsSilentButATimeOutIsNot()
    {
        QFETCH(bool, timeOut);
        StoreFixture f;
        f.standIn->setFault(Route::Tones, Fault::delayed(1000));
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto running = captureOutcome(f.store->loadPage(1), outcome);
        QVERIFY(f.waitForRequest(Route::Tones));
        QVERIFY(f.store->isLoading());
        if (timeOut)
            f.clock.advance(120);
        else
            f.loader->cancelAll();
        QTRY_VERIFY(outcome->finished);
        QVERIFY(!f.store->isLoading());
        QCOMPARE(f.store->error().has_value(), timeOut);
        f.standIn->clearFaults();
    }

    // A superseded load drops its page and leaves isLoading to the current one.
    void aStaleResultNeverClearsLoading()
    {
        StoreFixture f;
        QVERIFY(f.start());
        f.standIn->clearJournal();
        Fault slow = Fault::delayed(1);
        slow.times = 1;
        f.standIn->setFault(Route::Tones, slow);
        auto older = std::make_shared<TaskOutcome<void>>();
        auto olderRun = captureOutcome(f.store->loadPage(5, true), older);
        QVERIFY(f.waitForRequest(Route::Tones, 1));
        Fault slower = Fault::delayed(5);
        slower.times = 1;
        f.standIn->setFault(Route::Tones, slower);
        auto newer = std::make_shared<TaskOutcome<void>>();
        auto newerRun = captureOutcome(f.store->loadPage(3, true), newer);
        QVERIFY(f.waitForRequest(Route::Tones, 2));

        f.clock.advance(1);
        QTRY_VERIFY(older->finished);
        QVERIFY(f.store->isLoading());
        QCOMPARE(f.store->page(), 1);
        QVERIFY(!f.store->pageCache().contains(5));

        f.clock.advance(4);
        QTRY_VERIFY(newer->finished);
        QVERIFY(!f.store->isLoading());
        QCOMPARE(f.store->page(), 3);
    }

    void paginationTimingIsLogged()
    {
        StoreFixture f;
        QVERIFY(f.start());
        QTRY_VERIFY(f.store->pageCache().contains(2));
        f.store->turnPage(TonesStore::PageTurn::Next);
        QCOMPARE(f.store->pendingRenderPage(), std::optional<qint64>(2));
        QCOMPARE(f.store->pageTransitionTrigger(), QStringLiteral("next"));
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^Loaded memory cache for page 2 after 0\\.250s$"));
        f.clock.advance(0.25);
        // The page loads on the next turn of the event loop.
        QTRY_COMPARE(f.store->page(), 2);
        f.store->pageRendered(1); // another page: nothing
        QCOMPARE(f.store->pendingRenderPage(), std::optional<qint64>(2));
        f.clock.advance(0.5);
        QTest::ignoreMessage(QtInfoMsg, "Page 2 rendered after 0.750s from next click");
        f.store->pageRendered(2);
        QCOMPARE(f.store->pendingRenderPage(), std::nullopt);
        QCOMPARE(f.store->pageTransitionStartUptime(), std::nullopt);
        QVERIFY(f.store->pageTransitionTrigger().isEmpty());
        f.store->pageRendered(2); // a second card logs nothing
    }

    void signedOutFavoritesAreEmptyWithoutARequest()
    {
        StoreFixture f;
        f.auth->logout();
        f.switchTo(ToneSource::Favorites);
        QVERIFY(f.settle());
        QVERIFY(f.store->tones().isEmpty());
        QVERIFY(!f.store->hasMore());
        QVERIFY(!f.store->error());
        QCOMPARE(f.requests(Route::LikedTones), 0);
    }
};

QTEST_MAIN(TestTonesStorePaging)
#include "tst_tonesstorepaging.moc"
