// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loading the visible page: the page cache, the generation counter, the
// fetch through the shared page loader, and the pagination timing lines.
#include "CancellationToken.h"
#include "Clock.h"
#include "LibraryLogging.h"
#include "TaskResult.h"
#include "TextTrim.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareListings.h"
#include "TonesStore.h"

namespace {

// Loads the page shown for the current source: from m_pageCache when possible, otherwise through
// m_loader, which may join a request already under way for the same key. Each network load takes a
// new m_loadGeneration number. If that number has changed when the result arrives, a newer load or
// a source switch took over and the result is dropped. A committed page goes into the page cache
// and the source snapshot, then the next page is prefetched. turnPage and paginationTapped start a
// timing that logPageTiming reports at each stage and pageRendered closes.
constexpr auto popularOrder = "popular";

} // namespace

QDateTime TonesStore::distantPast()
{
    // Year 1 UTC, far enough back that any age check sees it as old.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

TonePageRequestKey TonesStore::requestKey(ToneSource source, QString keyword, qint64 page) const
{
    // The page size is part of the key, so the same page at another size is a different request.
    return TonePageRequestKey { source, std::move(keyword), page, pageSize() };
}

QCoro::Task<void> TonesStore::loadPage(qint64 page, bool force, bool resetCache)
{
    return runLoadPage(QPointer<TonesStore>(this), page, force, resetCache);
}

QCoro::Task<void> TonesStore::runLoadPage(QPointer<TonesStore> self, qint64 page, bool force, bool resetCache)
{
    if (!self)
        co_return;
    // Recent has no remote pages; only the loading flag is cleared.
    if (self->m_source == ToneSource::Recent) {
        self->setIsLoading(false);
        co_return;
    }
    // Pages start at 1; zero or negative numbers are ignored.
    if (page < 1)
        co_return;
    // A reset drops the prefetch and every cached page, so the load below cannot be answered from
    // cache.
    if (resetCache) {
        self->m_prefetchTask.cancel();
        self->setPrefetchedPage(std::nullopt);
        self->setPageCache({});
    }
    self->setEmptyLoadingStyle(EmptyLoadingStyle::Spinner);

    if (!force) {
        if (const auto cached = self->m_pageCache.constFind(page); cached != self->m_pageCache.cend()) {
            const ToneCachedPage hit = *cached;
            self->applyPage(hit, page);
            self->setPageImageLoadSummary(ToneImageLoadSummary { hit.tones.size(), 0, 0 });
            self->logPageTiming("Loaded memory cache for", page);
            self->prefetchNextPage(page);
            co_return;
        }
    }

    // The number is taken before the await so it can be compared against later loads afterwards.
    const qint64 generation = ++self->m_loadGeneration;
    const TonePageRequestKey key
        = self->requestKey(self->m_source, TextTrim::spacesAndTabs(self->m_searchText), page);
    self->m_loadingPage = page;
    self->setIsLoading(true);
    self->setError(std::nullopt);

    // Without a loader the result stays cancelled, which only clears isLoading and shows no error.
    Result<ToneCachedPage, ErrorInfo> arrived = Failure(ErrorInfo::cancelled());
    if (self->m_loader) {
        const TonePageLoadCoordinator::Join join = self->m_loader->loadOrJoin(key, self->fetchFunction(key));
        QCoro::Task<Result<ToneCachedPage, ErrorInfo>> waiting = resultOf(join.task.value());
        arrived = co_await std::move(waiting);
    }

    // A later load or a source switch has taken over: this result is
    // dropped, and that one clears isLoading when it ends.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    self->m_loadingPage.reset();

    if (!arrived) {
        if (arrived.error().isCancellation()) {
            self->setIsLoading(false);
            co_return;
        }
        // A failed first page clears the list and page cache; a failed later page keeps what is
        // shown and only sets the error.
        if (page == 1) {
            self->setTones({});
            self->setPageImages({});
            self->setPageCache({});
            self->setPageImageLoadSummary({});
        }
        self->setError(arrived.error().text);
        self->setIsLoading(false);
        co_return;
    }

    self->logPageTiming("Resolved page data for", page);
    if (page != 1 && arrived->tones.isEmpty()) {
        // The listing ended: the user stays on the last page with tones.
        self->setHasMore(false);
        self->cacheVisiblePage();
        self->setIsLoading(false);
        co_return;
    }
    self->cachePage(*arrived, page);
    self->applyPage(*arrived, page);
    // The snapshot is dated now, making the source fresh for isStale.
    self->saveSourceState(self->m_clock.currentDateTime());
    self->logPageTiming("Committed visible state for", page);
    self->prefetchNextPage(page);
    self->setIsLoading(false);
}

TonePageFetch TonesStore::fetchFunction(const TonePageRequestKey &key) const
{
    // Captures the key and the listings pointer by value, not the store, so the fetch does not
    // depend on the store.
    return [key, listings = m_listings](
               CancellationToken cancel) { return fetchTones(key, listings, std::move(cancel)); };
}

QCoro::Task<QList<CloudTone>> TonesStore::fetchTones(
    TonePageRequestKey key, QPointer<ToneShareListings> listings, CancellationToken cancel)
{
    if (!listings)
        throw CancelledError();
    const QString order = QString::fromLatin1(popularOrder);
    if (!key.keyword.isEmpty()) {
        // A search covers the whole public listing, whatever the source.
        QCoro::Task<QList<CloudTone>> search
            = listings->searchTones(key.keyword, key.page, key.pageSize, order, cancel);
        co_return co_await std::move(search);
    }
    switch (key.source) {
    case ToneSource::Browse: {
        QCoro::Task<QList<CloudTone>> listing = listings->fetchTones(key.page, key.pageSize, order, cancel);
        co_return co_await std::move(listing);
    }
    case ToneSource::Favorites: {
        // When signed out the result is empty: page 1 then shows an empty list, and a later page
        // ends the listing.
        if (!listings->isLoggedIn())
            co_return QList<CloudTone> {};
        QCoro::Task<QList<CloudTone>> liked
            = listings->fetchLikedTones(key.page, key.pageSize, order, cancel);
        co_return co_await std::move(liked);
    }
    case ToneSource::MyTones: {
        if (!listings->isLoggedIn())
            co_return QList<CloudTone> {};
        QCoro::Task<QList<CloudTone>> created = listings->fetchCreatedTones(key.page, key.pageSize, cancel);
        co_return co_await std::move(created);
    }
    case ToneSource::Recent:
        break;
    }
    // Recent, and any source not matched above, yields an empty page.
    co_return QList<CloudTone> {};
}

void TonesStore::applyPage(const ToneCachedPage &page, qint64 number)
{
    setTones(page.tones);
    setPageImages(page.images);
    setHasMore(page.hasMore);
    setPageImageLoadSummary(page.imageLoadSummary);
    setPage(number);
}

void TonesStore::cacheVisiblePage()
{
    // The hash is copied and changed, then set whole through setPageCache.
    QHash<qint64, ToneCachedPage> cache = m_pageCache;
    cache.insert(m_page, ToneCachedPage { m_tones, m_pageImages, m_hasMore, m_pageImageLoadSummary });
    setPageCache(std::move(cache));
}

void TonesStore::cachePage(const ToneCachedPage &page, qint64 number)
{
    QHash<qint64, ToneCachedPage> cache = m_pageCache;
    cache.insert(number, page);
    setPageCache(std::move(cache));
}

void TonesStore::saveSourceState(const QDateTime &updatedAt)
{
    // Search results are never snapshotted.
    if (m_source == ToneSource::Recent || hasSearchText())
        return;
    m_sourceCache.insert(
        m_source, SourceState { m_tones, m_pageImages, m_page, m_hasMore, m_pageCache, updatedAt });
}

QCoro::Task<void> TonesStore::reloadCurrentPage()
{
    return runReload(QPointer<TonesStore>(this));
}

QCoro::Task<void> TonesStore::runReload(QPointer<TonesStore> self)
{
    if (!self || self->m_source == ToneSource::Recent)
        co_return;
    // Forced and with the cache reset, so the page comes from the network.
    QCoro::Task<void> load = self->loadPage(self->m_page, true, true);
    co_await std::move(load);
    if (self)
        self->prefetchSources(self->m_source);
}

QCoro::Task<void> TonesStore::loadFirstPage()
{
    // Cancelling the previous handle stops that run's background loads once its own load ends.
    m_firstPageTask.cancel();
    m_firstPageTask = newTask();
    return runFirstPage(QPointer<TonesStore>(this), m_firstPageTask);
}

QCoro::Task<void> TonesStore::runFirstPage(QPointer<TonesStore> self, TaskHandle handle)
{
    // Not forced, so a cached page 1 is used.
    QCoro::Task<void> load = self->loadPage(1);
    co_await std::move(load);
    // The page stays; the loads that follow it are given up with the rest.
    if (self && !handle.isCancelled())
        self->prefetchSources(self->m_source);
}

// --- Pagination and its timing -------------------------------------------------

void TonesStore::turnPage(PageTurn turn)
{
    static constexpr const char *triggers[] = { "first", "previous", "next" };
    // First gives page 1, Previous gives m_page−1 and Next gives m_page+1; on page 4, Next
    // requests page 5.
    const qint64 step = turn == PageTurn::First ? 0 : turn == PageTurn::Previous ? -1 : 1;
    paginationTapped(step == 0 ? 1 : m_page + step, QLatin1String(triggers[int(turn)]));
    // The load is not tied to whoever tapped: the store drops it when a newer
    // load overtakes it.
    QMetaObject::invokeMethod(
        this, [this, step] { loadPage(step == 0 ? 1 : m_page + step); }, Qt::QueuedConnection);
}

void TonesStore::paginationTapped(qint64 page, const QString &trigger)
{
    setPendingRenderPage(page);
    setPageTransitionStartUptime(m_clock.elapsed());
    setPageTransitionTrigger(trigger);
    qCInfo(lcLibraryPaging, "Pagination %s tapped for page %lld", qUtf8Printable(trigger), page);
}

void TonesStore::logPageTiming(const char *stage, qint64 page) const
{
    // Only the page whose tap started the timing is logged.
    if (m_pendingRenderPage != page || !m_pageTransitionStartUptime)
        return;
    const double elapsed = m_clock.elapsed() - *m_pageTransitionStartUptime;
    qCInfo(lcLibraryPaging, "%s page %lld after %.*fs", stage, page, 3, elapsed);
}

void TonesStore::pageRendered(qint64 page)
{
    if (m_pendingRenderPage != page || !m_pageTransitionStartUptime)
        return;
    const double elapsed = m_clock.elapsed() - *m_pageTransitionStartUptime;
    qCInfo(lcLibraryPaging, "Page %lld rendered after %.*fs from %s click", page, 3, elapsed,
        qUtf8Printable(m_pageTransitionTrigger));
    // The timing is cleared, so a later render of the same page logs nothing.
    setPendingRenderPage(std::nullopt);
    setPageTransitionStartUptime(std::nullopt);
    setPageTransitionTrigger(QString());
}
