// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page bar: which buttons are usable in each state of the store, its
// texts, and what each button loads (from the page cache when it can).
#include "ToneBrowserFixture.h"
#include "TonesPaginationControls.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Route = ToneShareStandIn::Route;

class TestTonesPagination : public QObject
{
    Q_OBJECT

private slots:
    void enabling_data();
    void enabling();
    void firstPageFromTheCache_data();
    void firstPageFromTheCache();
    void eachClickReadsThePageWhenItsLoadStarts();
};

void TestTonesPagination::enabling_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // Previous needs a page above 1 and next needs hasMore, both only while nothing loads.
    QTest::newRow("page 1") << 1 << false << true << int(ToneSource::Browse) << false << true;
    QTest::newRow("page 2") << 2 << false << true << int(ToneSource::Browse) << true << true;
    // Loading wins over page 3 and hasMore: neither button is usable.
    QTest::newRow("loading") << 3 << true << true << int(ToneSource::Browse) << false << false;
    QTest::newRow("last page") << 3 << false << false << int(ToneSource::Browse) << true << false;
    // A Recent source allows neither button, even at page 3 with more to come.
    QTest::newRow("recent") << 3 << false << true << int(ToneSource::Recent) << false << false;
}

void TestTonesPagination::enabling()
{
    QFETCH(int, page);
    QFETCH(bool, loading);
    QFETCH(bool, hasMore);
    QFETCH(int, source);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    ToneBrowserFixture f;
    TonesPaginationControls bar;
    bar.start(f.environment);
    // The spy is made after start, so any count comes from the writes below reaching the bar.
    QSignalSpy changed(&bar, &TonesPaginationControls::changed);
    f.write().setSource(ToneSource::Value(source));
    f.write().setPage(page);
    f.write().setHasMore(hasMore);
    f.write().setIsLoading(loading);
    // At least one write must have reached the bar before its derived values are read.
    QVERIFY(changed.count() > 0);
    QCOMPARE(bar.canGoPrevious(), previous);
    QCOMPARE(bar.canGoNext(), next);
    QCOMPARE(bar.isLoading(), loading);
    // The label follows the store's page even while loading: the "loading" row expects "Page 3".
    QCOMPARE(bar.pageText(), u"Page %1"_s.arg(page));
    QCOMPARE(bar.pageAccessibleText(), u"Current page %1"_s.arg(page));
    // A disabled button does nothing.
    const qint64 before = f.store->page();
    // Only disabled buttons are pressed; each must leave the page unchanged and set no transition
    // trigger.
    if (!previous)
        bar.goToFirstPage();
    if (!next)
        bar.goToNextPage();
    // A zero wait lets any queued load start before the store is checked.
    QTest::qWait(0);
    QCOMPARE(f.store->page(), before);
    QCOMPARE(f.store->pageTransitionTrigger(), QString());
}

void TestTonesPagination::firstPageFromTheCache_data()
{
    QTest::addColumn<bool>("secondCached");
    QTest::addColumn<int>("secondRequests");
    QTest::newRow("pages 1 and 2 cached") << true << 0;
    QTest::newRow("only page 1 cached") << false << 1;
}

void TestTonesPagination::firstPageFromTheCache()
{
    QFETCH(bool, secondCached);
    QFETCH(int, secondRequests);
    ToneBrowserFixture f(200);
    QVERIFY(f.start());
    // Pages 2 to 5 are loaded one at a time, each settled, so the store ends on page 5 with those
    // pages cached beside page 1.
    for (qint64 page = 2; page <= 5; ++page) {
        const auto loaded = runTask(f.store->loadPage(page));
        QVERIFY(loaded->finished);
        QVERIFY(f.settle());
    }
    QCOMPARE(f.store->page(), 5);
    QHash<qint64, ToneCachedPage> cache = f.store->pageCache();
    for (const qint64 page : cache.keys()) {
        // Keeps pages 1 and 5, and page 2 only when secondCached; in the "only page 1 cached" row,
        // pages 2, 3 and 4 are dropped.
        if (page != 1 && page != 5 && !(secondCached && page == 2))
            cache.remove(page);
    }
    f.write().setPageCache(cache);
    // Clearing the journal makes the counts below cover only what goToFirstPage causes.
    f.standIn->clearJournal();

    TonesPaginationControls bar;
    bar.start(f.environment);
    QVERIFY(bar.canGoPrevious());
    bar.goToFirstPage();
    // The trigger and the pending render page are set at the click, before the page itself
    // changes, which QTRY then waits for.
    QCOMPARE(f.store->pageTransitionTrigger(), u"first"_s);
    QCOMPARE(f.store->pendingRenderPage(), std::optional<qint64>(1));
    QTRY_COMPARE(f.store->page(), 1);
    QVERIFY(f.settle());
    QTest::qWait(20);
    QCOMPARE(f.requests(Route::Tones, 1), 0);
    // A missing page 2 costs exactly one request, and a cached one none.
    QCOMPARE(f.requests(Route::Tones, 2), secondRequests);
    QCOMPARE(f.requests(Route::Tones), secondRequests);
    // The shown tones are exactly page 1's cached tones.
    QCOMPARE(f.store->tones(), f.store->pageCache().value(1).tones);
}

void TestTonesPagination::eachClickReadsThePageWhenItsLoadStarts()
{
    ToneBrowserFixture f(200);
    QVERIFY(f.start());
    // Pages 2 and 3 in the cache: both loads are served at once.
    for (qint64 page : { 2, 3 }) {
        const auto loaded = runTask(f.store->loadPage(page));
        QVERIFY(loaded->finished);
        QVERIFY(f.settle());
    }
    // Returning to page 1 leaves pages 2 and 3 cached, so both clicks below can be served from the
    // cache.
    const auto back = runTask(f.store->loadPage(1));
    QVERIFY(back->finished);
    QVERIFY(f.settle());
    TonesPaginationControls bar;
    bar.start(f.environment);
    // Two clicks before either load starts: the second load starts from the
    // page the first one showed.
    bar.goToNextPage();
    // Both clicks happen before the event loop runs, so the page still reads 1; ending on 3 shows
    // the second click counted from page 2, not from 1.
    bar.goToNextPage();
    QCOMPARE(f.store->page(), 1);
    QTRY_COMPARE(f.store->page(), 3);
    QCOMPARE(f.store->pageTransitionTrigger(), u"next"_s);
    // Previous from 3 lands on 2, with the previous trigger.
    bar.goToPreviousPage();
    QTRY_COMPARE(f.store->page(), 2);
    QCOMPARE(f.store->pageTransitionTrigger(), u"previous"_s);
}

QTEST_MAIN(TestTonesPagination)
#include "tst_tonespagination.moc"
