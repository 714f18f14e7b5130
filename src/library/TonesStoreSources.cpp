// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Switching sources with their snapshots, the background first-page loads,
// the account change, stopping background work, and the selection.
#include "CancellationToken.h"
#include "Clock.h"
#include "TaskResult.h"
#include "TonePageLoadCoordinator.h"
#include "TonesStore.h"
#include "ZozavSingleShotScheduler.h"

namespace {

// The sources whose first page is loaded in the background while Browse is shown.
constexpr ToneSource::Value backgroundSources[] = { ToneSource::Favorites };

} // namespace

// Switches the shown source and keeps a SourceState snapshot (list, page and page cache) of each
// non-Recent source in m_sourceCache, so going back to a source shows it at once. A switch bumps
// m_loadGeneration so the old source's loads are dropped. It then restores the new source's
// snapshot, refetching Favorites when stale, or else loads page 1. While Browse is shown the
// Favorites first page loads in the background, with at most one run per source held in
// m_sourcePrefetchTasks. accountChanged discards Favorites and My Tones data and reloads them.
void TonesStore::showSource(ToneSource to)
{
    const ToneSource from = m_source;
    if (to == from)
        return;
    setSource(to);
    // Whatever of the old source is still loading can no longer land here.
    ++m_loadGeneration;
    m_loadingPage.reset();

    // An empty list or a list of search results is not kept as a snapshot.
    if (from != ToneSource::Recent && !m_tones.isEmpty() && !hasSearchText()) {
        m_sourceCache.insert(from,
            SourceState { m_tones, m_pageImages, m_page, m_hasMore, m_pageCache, m_clock.currentDateTime() });
    }
    // A search typed on the old source does not run on the new one, and
    // clearing the text starts none.
    m_searchDebounce->cancel();
    m_searchTask.cancel();
    setSearchText(QString());
    setError(std::nullopt);
    m_prefetchTask.cancel();
    setPrefetchedPage(std::nullopt);

    if (to == ToneSource::Recent) {
        setTones({});
        setPageImages({});
        setPageCache({});
        setHasMore(false);
        setIsLoading(false);
        return;
    }

    if (const auto snapshot = m_sourceCache.constFind(to); snapshot != m_sourceCache.cend()) {
        restore(SourceState(*snapshot));
        setIsLoading(false);
        prefetchNextPage(m_page);
        refreshSourceIfStale(to);
        prefetchSources(to);
        return;
    }

    setTones({});
    setPageImages({});
    setPageCache({});
    setPage(1);
    setHasMore(true);
    // An empty Favorites page shows a skeleton while loading; every other source shows a spinner.
    setEmptyLoadingStyle(
        to == ToneSource::Favorites ? EmptyLoadingStyle::Skeleton : EmptyLoadingStyle::Spinner);
    runSourceSwitchLoad(QPointer<TonesStore>(this), to);
}

QCoro::Task<void> TonesStore::runSourceSwitchLoad(QPointer<TonesStore> self, ToneSource to)
{
    QCoro::Task<void> load = self->loadPage(1, true, true);
    co_await std::move(load);
    if (!self)
        co_return;
    self->prefetchSources(self->m_source);
    // prefetchSources only acts for Browse, so it is called for the source now shown and for the
    // source switched to.
    self->prefetchSources(to);
}

void TonesStore::restore(const SourceState &state)
{
    setTones(state.tones);
    setPageImages(state.images);
    setPageCache(state.pageCache);
    setPage(state.page);
    setHasMore(state.hasMore);
    setEmptyLoadingStyle(EmptyLoadingStyle::Spinner);
}

bool TonesStore::isStale(const SourceState &state) const
{
    const qint64 ageMs = state.updatedAt.msecsTo(m_clock.currentDateTime());
    // The age is in milliseconds; an age exactly at the limit counts as stale.
    return double(ageMs) >= snapshotFreshnessSeconds * 1000.0;
}

void TonesStore::refreshSourceIfStale(ToneSource source)
{
    // Only Favorites is refreshed on a revisit, and not while a search is typed.
    if (hasSearchText() || source != ToneSource::Favorites)
        return;
    const auto snapshot = m_sourceCache.constFind(source);
    if (snapshot != m_sourceCache.cend() && isStale(*snapshot))
        startSourcePrefetch(source);
}

void TonesStore::startSourcePrefetch(ToneSource source)
{
    // A source that already has a background load running is not started again.
    if (source == ToneSource::Recent || m_sourcePrefetchTasks.contains(source))
        return;
    const TaskHandle handle = newTask();
    m_sourcePrefetchTasks.insert(source, handle);
    runSourcePrefetch(QPointer<TonesStore>(this), source, handle);
}

void TonesStore::prefetchSources(ToneSource from)
{
    if (hasSearchText() || from != ToneSource::Browse)
        return;
    for (const ToneSource source : backgroundSources) {
        if (const auto snapshot = m_sourceCache.constFind(source); snapshot != m_sourceCache.cend()) {
            // An existing snapshot is only refetched for Favorites when stale; a missing one is
            // always fetched, except for Recent.
            if (source != ToneSource::Favorites || !isStale(*snapshot))
                continue;
        } else if (source == ToneSource::Recent) {
            continue;
        }
        startSourcePrefetch(source);
    }
}

QCoro::Task<void> TonesStore::runSourcePrefetch(
    QPointer<TonesStore> self, ToneSource source, TaskHandle handle)
{
    const TonePageRequestKey key = self->requestKey(source, QString(), 1);
    Result<ToneCachedPage, ErrorInfo> arrived = Failure(ErrorInfo::cancelled());
    if (self->m_loader) {
        const TonePageLoadCoordinator::Join join = self->m_loader->loadOrJoin(key, self->fetchFunction(key));
        QCoro::Task<Result<ToneCachedPage, ErrorInfo>> waiting = resultOf(join.task.value(*handle.token));
        arrived = co_await std::move(waiting);
    }
    if (!self)
        co_return;

    if (arrived && !handle.isCancelled()) {
        SourceState state { arrived->tones, arrived->images, 1, arrived->hasMore,
            QHash<qint64, ToneCachedPage> { { 1, *arrived } }, self->m_clock.currentDateTime() };
        self->m_sourceCache.insert(source, state);
        // The shown source is replaced by the fresh page 1, even if the user had moved to a later
        // page.
        if (self->m_source == source && !self->hasSearchText()) {
            // The shown source goes back to its fresh first page.
            self->restore(state);
            self->setError(std::nullopt);
            self->prefetchNextPage(1);
        }
    } else if (!arrived && !arrived.error().isCancellation() && !handle.isCancelled()) {
        // The error is shown only when the source is on screen with nothing in its list.
        if (self->m_source == source && self->m_tones.isEmpty())
            self->setError(arrived.error().text);
    }

    // Only this run's own entry: a newer run of the source may stand there.
    if (const auto entry = self->m_sourcePrefetchTasks.constFind(source);
        entry != self->m_sourcePrefetchTasks.cend() && entry->id == handle.id)
        self->m_sourcePrefetchTasks.erase(entry);
}

void TonesStore::cancelTasks()
{
    m_searchDebounce->cancel();
    m_searchTask.cancel();
    m_prefetchTask.cancel();
    m_firstPageTask.cancel();
    for (const TaskHandle &task : std::as_const(m_sourcePrefetchTasks))
        task.cancel();
    m_sourcePrefetchTasks.clear();
}

void TonesStore::accountChanged()
{
    static constexpr ToneSource::Value accountSources[] = { ToneSource::Favorites, ToneSource::MyTones };

    if (const auto favorites = m_sourcePrefetchTasks.constFind(ToneSource::Favorites);
        favorites != m_sourcePrefetchTasks.cend()) {
        favorites->cancel();
        m_sourcePrefetchTasks.erase(favorites);
    }
    m_prefetchTask.cancel();
    setPrefetchedPage(std::nullopt);
    ++m_loadGeneration;
    // The page the interrupted load was for is kept so a load on another source can resume it.
    const std::optional<qint64> interruptedPage = std::exchange(m_loadingPage, std::nullopt);

    // The old account's loads end here, so nothing of the new one joins them.
    if (m_loader) {
        m_loader->cancelWhere([](const TonePageRequestKey &key) {
            return key.source == ToneSource::Favorites || key.source == ToneSource::MyTones;
        });
    }
    // Both account sources lose their snapshots, so nothing of the old account is restored.
    for (const ToneSource source : accountSources)
        m_sourceCache.remove(source);

    if (m_source == ToneSource::Favorites || m_source == ToneSource::MyTones) {
        setTones({});
        setPageImages({});
        setPageCache({});
        setPage(1);
        setHasMore(true);
        setError(std::nullopt);
        runSourceSwitchLoad(QPointer<TonesStore>(this), m_source);
    } else if (interruptedPage && m_source != ToneSource::Recent) {
        // The load on screen belongs to no account: it is taken up again
        // (joining the request still under way).
        loadPage(*interruptedPage, true, false);
    }
    prefetchSources(m_source);
}

void TonesStore::toggleSelection(const CloudTone &tone)
{
    // Selecting the selected tone again deselects it; tones are compared by id.
    if (m_selectedTone && m_selectedTone->id == tone.id)
        setSelectedTone(std::nullopt);
    else
        setSelectedTone(tone);
}

void TonesStore::clearSelection()
{
    setSelectedTone(std::nullopt);
}
