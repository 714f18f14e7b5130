// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The debounced search and the prefetch of the page after the visible one.
#include "CancellationToken.h"
#include "LibraryLogging.h"
#include "TaskResult.h"
#include "TextTrim.h"
#include "TonePageLoadCoordinator.h"
#include "TonesStore.h"
#include "ZozavSingleShotScheduler.h"

// Debounces search text into forced page-1 loads and keeps one prefetch of the page after the
// shown one. search cancels the earlier debounce and search task. Text that trims to empty reloads
// at once; any other text runs runSearch after searchDebounceSeconds, and only if its handle is
// still live. prefetchNextPage marks the next page in m_prefetchedPage and starts
// runNextPagePrefetch. That run caches the fetched page only if the source-and-search context it
// began with still holds; an empty next page ends the listing.
void TonesStore::search(const QString &text)
{
    // The same text is ignored, so it never triggers a reload.
    if (text == m_searchText)
        return;
    setSearchText(text);
    if (m_source == ToneSource::Recent)
        return; // Recent is filtered locally.
    m_searchDebounce->cancel();
    m_searchTask.cancel();
    const TaskHandle handle = newTask();
    m_searchTask = handle;

    const QPointer<TonesStore> self(this);
    if (TextTrim::spacesAndTabs(m_searchText).isEmpty()) {
        // Text that trims to empty reloads the plain listing at once, without waiting.
        runSearch(self);
        return;
    }
    // Every edit within the wait is folded into one search for the latest text.
    m_searchDebounce->schedule(searchDebounceSeconds, [self, handle] {
        if (self && !handle.isCancelled())
            runSearch(self);
    });
}

bool TonesStore::isSearchPending() const
{
    return m_searchDebounce->isPending();
}

QCoro::Task<void> TonesStore::runSearch(QPointer<TonesStore> self)
{
    // Forced with the cache reset, because the cached pages belong to the previous text.
    QCoro::Task<void> load = self->loadPage(1, true, true);
    co_await std::move(load);
    if (self)
        self->prefetchSources(self->m_source);
}

QString TonesStore::prefetchContext(ToneSource source, const QString &searchText)
{
    // The source's raw value, "|" and the trimmed text; searches that differ only in trailing
    // spaces share a context.
    return source.rawValue() + u'|' + TextTrim::spacesAndTabs(searchText);
}

void TonesStore::prefetchNextPage(qint64 after)
{
    if (m_source == ToneSource::Recent || !m_hasMore) {
        m_prefetchTask.cancel();
        setPrefetchedPage(std::nullopt);
        return;
    }
    const qint64 next = after + 1;
    // A page already in the cache counts as prefetched, and nothing is fetched.
    if (m_pageCache.contains(next)) {
        setPrefetchedPage(next);
        return;
    }
    if (m_prefetchedPage == next)
        return; // already on its way
    // A prefetch for a different page is cancelled before the new one starts.
    m_prefetchTask.cancel();
    setPrefetchedPage(next);

    const TonePageRequestKey key = requestKey(m_source, TextTrim::spacesAndTabs(m_searchText), next);
    const TaskHandle handle = newTask();
    m_prefetchTask = handle;
    runNextPagePrefetch(
        QPointer<TonesStore>(this), key, prefetchContext(m_source, m_searchText), after, handle);
}

QCoro::Task<void> TonesStore::runNextPagePrefetch(
    QPointer<TonesStore> self, TonePageRequestKey key, QString context, qint64 after, TaskHandle handle)
{
    const qint64 next = key.page;
    Result<TonePageLoadCoordinator::Prefetched, ErrorInfo> result = Failure(ErrorInfo::cancelled());
    if (self->m_loader) {
        QCoro::Task<Result<TonePageLoadCoordinator::Prefetched, ErrorInfo>> waiting
            = resultOf(self->m_loader->prefetch(key, self->fetchFunction(key), *handle.token));
        result = co_await std::move(waiting);
    }
    if (!self)
        co_return;

    if (!result) {
        // Only the prefetch still in charge clears the mark.
        if (self->m_prefetchTask.id == handle.id && self->m_prefetchedPage == next)
            self->setPrefetchedPage(std::nullopt);
        if (!result.error().isCancellation()) {
            qCInfo(lcLibraryPaging, "Prefetch failed for page %lld: %s", next,
                qUtf8Printable(result.error().text));
        }
        co_return;
    }
    // A page for a source or search that is no longer shown is dropped.
    if (handle.isCancelled() || prefetchContext(self->m_source, self->m_searchText) != context)
        co_return;

    const ToneCachedPage &page = result->page;
    if (!page.tones.isEmpty()) {
        self->cachePage(page, next);
        // The mark is only set if the user is still on the page this prefetch followed.
        if (self->m_page == after)
            self->setPrefetchedPage(next);
        if (result->started) {
            qCInfo(lcLibraryPaging, "Prefetched page %lld with %lld tones", next, qint64(page.tones.size()));
        }
    } else {
        // An empty next page ends the listing, but only while the user is still on the page before
        // it.
        if (self->m_page == after) {
            self->setHasMore(false);
            self->cacheVisiblePage();
        }
        self->setPrefetchedPage(std::nullopt);
        if (result->started)
            qCInfo(lcLibraryPaging, "Prefetch found no data for page %lld", next);
    }
}
