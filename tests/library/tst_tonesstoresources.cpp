// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The store's sources, search and prefetch against the stand-in: snapshots
// and a late reply of the old source, the Favorites refresh after 300 s, the
// search debounce and the skipped edit after a switch, a late prefetch of an
// old search, Recent, the account change, cancelTasks and the selection.
#include "StoreFixture.h"

#include <QSignalSpy>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// The id of the library tone at `index`, known before start, for liking tones on the service.
QString toneId(const StoreFixture &f, int index)
{
    return f.standIn->library().tones().at(index).id;
}

} // namespace

class TestTonesStoreSources : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

private Q_SLOTS:
    void aSwitchBackRestoresThePageAndALateReplyChangesNothing()
    {
        StoreFixture f;
        QVERIFY(f.start());
        // Pages 2 and 3 are each loaded only after their background prefetch lands, so both come
        // from memory.
        QTRY_VERIFY(f.store->pageCache().contains(2));
        QVERIFY(runTask(f.store->loadPage(2))->finished);
        QTRY_VERIFY(f.store->pageCache().contains(3));
        QVERIFY(runTask(f.store->loadPage(3))->finished);
        QVERIFY(f.settle());
        QCOMPARE(f.store->page(), 3);
        const QStringList onPage3 = f.ids(f.store->tones());
        // Kept to show that the switch starts a newer load generation.
        const qint64 generation = f.store->loadGeneration();

        f.standIn->clearJournal();
        // The My Tones reply is held five seconds so it arrives after the switch back.
        f.standIn->setFault(Route::CreatedTones, Fault::delayed(5));
        // Switching away leaves the new source empty on page 1 with more expected and a spinner,
        // while Browse is saved at page 3 with its pages and the current time.
        f.switchTo(ToneSource::MyTones);
        QVERIFY(f.store->loadGeneration() > generation);
        QVERIFY(f.store->tones().isEmpty());
        QCOMPARE(f.store->page(), 1);
        QVERIFY(f.store->hasMore());
        QCOMPARE(f.store->emptyLoadingStyle(), TonesStore::EmptyLoadingStyle::Spinner);
        const TonesStore::SourceState browse = f.store->sourceCache().value(ToneSource::Browse);
        QCOMPARE(browse.page, 3);
        QVERIFY(browse.pageCache.contains(3));
        QCOMPARE(browse.updatedAt, f.clock.currentDateTime());
        QVERIFY(f.waitForRequest(Route::CreatedTones));
        QVERIFY(f.store->isLoading());

        // Switching back restores page 3 from the snapshot straight away and clears loading,
        // although the My Tones request is still open.
        f.switchTo(ToneSource::Browse);
        QCOMPARE(f.store->page(), 3);
        QCOMPARE(f.ids(f.store->tones()), onPage3);
        QVERIFY(!f.store->isLoading());

        // The held My Tones reply arrives late.
        f.clock.advance(5);
        // Waits for the loader to drain, then lets queued events run, so a late reply would have
        // had its chance to change the store.
        QTRY_COMPARE(f.loader->loadsInFlight(), 0);
        QTest::qWait(20);
        QCOMPARE(f.store->source(), ToneSource(ToneSource::Browse));
        QCOMPARE(f.store->page(), 3);
        QCOMPARE(f.ids(f.store->tones()), onPage3);
        QVERIFY(!f.store->isLoading());
        // The stale reply is not even kept as a My Tones snapshot.
        QVERIFY(!f.store->sourceCache().contains(ToneSource::MyTones));
        // Restoring page 3 made no new request for it.
        QCOMPARE(f.requests(Route::Tones, 3), 0);
    }

    void favoritesAreRefreshedFromFiveMinutes_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<int>("refreshes");
        // The boundary is inclusive: 299 s shows the snapshot alone, while at 300 s a background
        // refresh also runs.
        QTest::newRow("299 s") << 299.0 << 0;
        QTest::newRow("300 s") << 300.0 << 1;
    }

    void favoritesAreRefreshedFromFiveMinutes()
    {
        QFETCH(double, age);
        QFETCH(int, refreshes);
        StoreFixture f;
        QVERIFY(f.likeOnService({ toneId(f, 0), toneId(f, 1) }));
        QVERIFY(f.start()); // Browse, then Favorites in the background
        QCOMPARE(f.store->sourceCache().value(ToneSource::Favorites).tones.size(), 2);
        // Liked after Favorites was snapshotted, so only a refresh can show this third tone.
        QVERIFY(f.likeOnService({ toneId(f, 2) }));

        f.clock.advance(age);
        // The snapshot's two tones show at once with no loading state, whatever the age; only the
        // refresh adds the third.
        f.switchTo(ToneSource::Favorites);
        QCOMPARE(f.store->tones().size(), 2);
        QVERIFY(!f.store->isLoading());
        QCOMPARE(f.store->isPrefetchingSource(ToneSource::Favorites), refreshes == 1);
        QVERIFY(f.settle());
        QCOMPARE(f.requests(Route::LikedTones, 1), refreshes);
        QCOMPARE(f.store->tones().size(), 2 + refreshes);
        QCOMPARE(f.store->page(), 1);
    }

    void tenKeystrokesMakeOneSearch()
    {
        StoreFixture f;
        QVERIFY(f.start());
        f.standIn->clearJournal();
        // Ten edits 0.1 s apart; the last one comes 0.9 s after the first and restores the same
        // text as the edit two before it.
        const QStringList typed
            = { "t", "to", "ton", "tone", "tone ", "tone f", "tone fo", "tone for", "tone fo", "tone for" };
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0)
                f.clock.advance(0.1);
            f.store->search(typed.at(i));
        }
        // 0.35 s after the last edit the search is still pending and no request is made; 0.05 s
        // more, 0.4 s in total, lets it run.
        f.clock.advance(0.35);
        QVERIFY(f.store->isSearchPending());
        QTest::qWait(20);
        QCOMPARE(f.requests(Route::SearchTones), 0);
        f.clock.advance(0.05);
        QVERIFY(f.settle());
        // Two requests follow: page 1 and the page-2 prefetch, both carrying the final text "tone
        // for".
        QTRY_COMPARE(f.requests(Route::SearchTones, 2), 1);
        QCOMPARE(f.requests(Route::SearchTones, 1), 1);
        QCOMPARE(f.requests(Route::SearchTones), 2);
        QCOMPARE(f.standIn->journal().constFirst().request.queryValue(QStringLiteral("keyword")),
            std::optional<QString>(QStringLiteral("tone for")));
        QTRY_VERIFY(f.store->pageCache().contains(2));
        // Search results are not snapshotted.
        QCOMPARE(f.store->sourceCache().value(ToneSource::Browse).tones.size(), 20);
        QVERIFY(f.store->sourceCache().value(ToneSource::Browse).pageCache.size() <= 2);
    }

    void aLatePrefetchOfAnOldSearchIsDropped()
    {
        StoreFixture f;
        QVERIFY(f.start());
        f.standIn->clearJournal();
        Fault slow = Fault::delayed(3);
        // Both the page-1 search and its page-2 prefetch are held three seconds; the third request
        // is answered without delay.
        slow.times = 2;
        f.standIn->setFault(Route::SearchTones, slow);
        f.store->search(QStringLiteral("tone for"));
        f.clock.advance(0.4);
        QVERIFY(f.waitForRequest(Route::SearchTones));
        f.clock.advance(3); // page 1 arrives; the page-2 prefetch is held
        QVERIFY(f.waitForRequest(Route::SearchTones, 2));
        QCOMPARE(f.store->prefetchedPage(), std::optional<qint64>(2));

        // The new search supersedes the held prefetch for "tone for".
        f.store->search(QStringLiteral("Dmitri"));
        f.clock.advance(0.4);
        QVERIFY(f.waitForRequest(Route::SearchTones, 3));
        QTRY_VERIFY(!f.store->isLoading());
        const QStringList found = f.ids(f.store->tones());
        // A shorter, non-empty result tells the new search's page apart from a full old page.
        QVERIFY(!found.isEmpty() && found.size() < 20);

        // The old prefetch lands now and is dropped: the cache keeps only page 1, the shown tones
        // stay as they are and no prefetched page is recorded.
        f.clock.advance(3); // the old prefetch arrives now
        QVERIFY(f.settle());
        QTest::qWait(20);
        QCOMPARE(f.store->pageCache().keys(), QList<qint64> { 1 });
        QCOMPARE(f.ids(f.store->tones()), found);
        QCOMPARE(f.store->prefetchedPage(), std::nullopt);
    }

    // The edit that a switch makes by clearing the field is skipped; a
    // switch with an empty field skips nothing.
    void theFirstEditAfterASwitchSearches_data()
    {
        QTest::addColumn<QString>("before");
        // The rows cover an empty field, blanks only and real text before the switch.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  ");
        QTest::newRow("text") << QStringLiteral("fuzz");
    }

    void theFirstEditAfterASwitchSearches()
    {
        QFETCH(QString, before);
        StoreFixture f;
        QVERIFY(f.start());
        f.store->search(before);
        f.switchTo(ToneSource::MyTones);
        // The switch clears the field and cancels any pending search.
        QVERIFY(f.store->searchText().isEmpty());
        QVERIFY(!f.store->isSearchPending());
        QVERIFY(f.settle());
        // One second passes so any delayed search from before the switch would have run before the
        // journal is cleared.
        f.clock.advance(1);
        QVERIFY(f.settle());
        f.standIn->clearJournal();

        // The first edit after the switch starts a search of its own, and the source stays My
        // Tones.
        f.store->search(QStringLiteral("a"));
        f.clock.advance(0.4);
        QVERIFY(f.settle());
        QCOMPARE(f.requests(Route::SearchTones, 1), 1);
        QCOMPARE(f.store->source(), ToneSource(ToneSource::MyTones));
    }

    void recentIsNeverLoaded()
    {
        StoreFixture f;
        QVERIFY(f.start());
        QVERIFY(runTask(f.store->loadPage(2))->finished);
        QVERIFY(f.settle());
        f.standIn->clearJournal();
        // Recent has nothing to fetch: no tones, no more pages, no loading, no snapshot, and page
        // 2 stays from Browse.
        f.switchTo(ToneSource::Recent);
        QVERIFY(f.store->tones().isEmpty());
        QVERIFY(!f.store->hasMore());
        QVERIFY(!f.store->isLoading());
        QCOMPARE(f.store->page(), 2);
        QVERIFY(!f.store->canGoPrevious());
        QVERIFY(!f.store->sourceCache().contains(ToneSource::Recent));
        // A search on Recent sends no request at all.
        f.store->search(QStringLiteral("clean"));
        f.clock.advance(1);
        QVERIFY(f.settle());
        QVERIFY(f.standIn->journal().isEmpty());
    }

    // The account's listings are loaded afresh, never joined.
    void anAccountChangeReloadsTheAccountsListings()
    {
        StoreFixture f;
        // One tone is liked before start; a second is liked while the reload is held.
        QVERIFY(f.likeOnService({ toneId(f, 0) }));
        QVERIFY(f.start());
        f.switchTo(ToneSource::Favorites);
        QCOMPARE(f.store->tones().size(), 1);
        f.switchTo(ToneSource::MyTones);
        QVERIFY(f.settle());
        // Visiting My Tones before Favorites gives it a snapshot, so its loss below can be seen.
        f.switchTo(ToneSource::Favorites);
        QVERIFY(f.store->sourceCache().contains(ToneSource::MyTones));

        f.standIn->clearJournal();
        Fault slow = Fault::delayed(5);
        slow.times = 1;
        // The first Favorites reload is held five seconds, and only that request.
        f.standIn->setFault(Route::LikedTones, slow);
        auto reload = f.store->reloadCurrentPage();
        QVERIFY(f.waitForRequest(Route::LikedTones));
        QVERIFY(f.likeOnService({ toneId(f, 1) }));

        // The account change drops other sources' snapshots, empties the list and sends a fresh
        // Favorites request instead of waiting on the held one.
        f.store->accountChanged();
        QVERIFY(!f.store->sourceCache().contains(ToneSource::MyTones));
        QVERIFY(f.store->tones().isEmpty());
        QVERIFY(f.waitForRequest(Route::LikedTones, 1)); // a new request, not the held one
        QTRY_VERIFY(!f.store->isLoading());
        // The fresh request sees both liked tones.
        QCOMPARE(f.store->tones().size(), 2);
        // Releasing the old account's reply changes neither the two tones nor the error.
        f.clock.advance(5); // the old account's reply
        QVERIFY(f.settle());
        QTest::qWait(20);
        QCOMPARE(f.store->tones().size(), 2);
        QVERIFY(!f.store->error());
    }

    void anAccountChangeLetsABrowseLoadFinish()
    {
        StoreFixture f;
        f.standIn->clearJournal();
        Fault slow = Fault::delayed(2);
        slow.times = 1;
        f.standIn->setFault(Route::Tones, slow);
        auto load = f.store->loadPage(1);
        QVERIFY(f.waitForRequest(Route::Tones));
        // A Browse load already under way is left to run: loading stays on and page 1 is fetched
        // only once.
        f.store->accountChanged();
        QVERIFY(f.store->isLoading());
        f.clock.advance(2);
        QTRY_VERIFY(!f.store->isLoading());
        QCOMPARE(f.store->tones().size(), 20);
        QCOMPARE(f.requests(Route::Tones, 1), 1);
    }

    void showingTheSourceShownChangesNothing()
    {
        StoreFixture f;
        QVERIFY(f.start());
        f.store->search(QStringLiteral("fuzz"));
        const qint64 generation = f.store->loadGeneration();
        QSignalSpy sourceChanged(f.store.get(), &TonesStore::sourceChanged);
        // Switching to the source already shown is ignored: the search text and pending search
        // stay, the generation is unchanged and sourceChanged is not emitted.
        f.switchTo(ToneSource::Browse);
        QCOMPARE(f.store->searchText(), QStringLiteral("fuzz"));
        QVERIFY(f.store->isSearchPending());
        QCOMPARE(f.store->loadGeneration(), generation);
        QCOMPARE(sourceChanged.count(), 0);
    }

    // The screen goes while its first page loads: the page still lands, the
    // background loads that would follow it do not start.
    void cancelTasksAlsoDropsWhatFollowsTheFirstPage()
    {
        StoreFixture f;
        f.standIn->setFault(Route::Tones, Fault::delayed(2));
        auto loading = f.store->loadFirstPage();
        QVERIFY(f.waitForRequest(Route::Tones));
        // Later requests are answered at once, so only cancelTasks can stop the loads that follow
        // the first page.
        f.standIn->clearFaults(); // the page after it comes at once
        f.store->cancelTasks();
        f.clock.advance(2);
        QVERIFY(f.settle());
        QTest::qWait(20);
        // The first page still lands with 20 tones, but no Favorites load starts and the service
        // sees no liked-tones request.
        QCOMPARE(f.store->tones().size(), 20);
        QVERIFY(!f.store->isPrefetchingSource(ToneSource::Favorites));
        QCOMPARE(f.requests(Route::LikedTones), 0);
    }

    void cancelTasksForgetsTheBackgroundLoads()
    {
        StoreFixture f;
        // The Favorites background load is held five seconds so it is still running when
        // cancelTasks is called.
        f.standIn->setFault(Route::LikedTones, Fault::delayed(5));
        QVERIFY(runTask(f.store->loadFirstPage())->finished);
        QVERIFY(f.store->isPrefetchingSource(ToneSource::Favorites));
        f.store->search(QStringLiteral("fuzz"));
        QVERIFY(f.store->isSearchPending());
        QVERIFY(f.waitForRequest(Route::LikedTones));
        // Clears both the running Favorites load and the pending search.
        f.store->cancelTasks();
        QVERIFY(!f.store->isPrefetchingSource(ToneSource::Favorites));
        QVERIFY(!f.store->isSearchPending());
        f.clock.advance(5);
        QVERIFY(f.settle());
        QTest::qWait(20);
        // The released reply leaves no Favorites snapshot, and the cancelled search never sends a
        // request.
        QVERIFY(!f.store->sourceCache().contains(ToneSource::Favorites));
        QCOMPARE(f.requests(Route::SearchTones), 0);
    }

    void selectionToggles()
    {
        StoreParts parts;
        // The store is built directly from its parts, without the fixture's service.
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        CloudTone a;
        a.id = QStringLiteral("a");
        CloudTone b;
        b.id = QStringLiteral("b");
        QSignalSpy changed(&store, &TonesStore::selectedToneChanged);
        // Selecting a tone replaces the selection, and toggling the selected tone again clears it.
        store.toggleSelection(a);
        QCOMPARE(store.selectedTone()->id, QStringLiteral("a"));
        store.toggleSelection(b);
        QCOMPARE(store.selectedTone()->id, QStringLiteral("b"));
        store.toggleSelection(b);
        QVERIFY(!store.selectedTone());
        store.clearSelection();
        // Three changes in all: clearSelection with nothing selected emits no signal.
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_MAIN(TestTonesStoreSources)
#include "tst_tonesstoresources.moc"
