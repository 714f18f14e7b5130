// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesStore.h"

#include "CancellationToken.h"
#include "RecentTones.h"
#include "TextTrim.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareListings.h"
#include "ZozavSingleShotScheduler.h"

namespace {

// Stores `value` and tells whether it differed.
template <typename T> bool assign(T &field, T value)
{
    // Needs only operator== from T; the new value is moved in even when equal, so an equal
    // CloudTone with another name still replaces the stored one.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

// m_derived is declared after every field derived() reads, so it sees their defaults: loading
// true, no tones, Spinner style, page 1, giving all four flags false.
TonesStore::TonesStore(
    Clock &clock, TonePageLoadCoordinator &loader, ToneShareListings &listings, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_loader(&loader)
    , m_listings(&listings)
    , m_searchDebounce(std::make_unique<ZozavSingleShotScheduler>(clock))
    , m_derived(derived())
{
}

TonesStore::~TonesStore() = default;

void TonesStore::TaskHandle::cancel() const
{
    // A default handle has no token, so cancelling it does nothing.
    if (token)
        token->cancel();
}

bool TonesStore::TaskHandle::isCancelled() const
{
    // A default handle reports not cancelled.
    return token && token->isCancelled();
}

TonesStore::TaskHandle TonesStore::newTask()
{
    // Ids start at 1 and grow per call, so a default handle's id 0 never equals a started task's.
    return TaskHandle { m_nextTaskId++, std::make_shared<CancellationToken>() };
}

// --- Setters ---------------------------------------------------------------

void TonesStore::setSource(ToneSource source)
{
    // Setters of fields that the derived flags read refresh them after their own signal.
    if (assign(m_source, source)) {
        Q_EMIT sourceChanged();
        refreshDerived();
    }
}

void TonesStore::setTones(QList<CloudTone> tones)
{
    // CloudTone equality: an equal list with other names is stored silently.
    if (assign(m_tones, std::move(tones))) {
        Q_EMIT tonesChanged();
        refreshDerived();
    }
}

void TonesStore::setIsLoading(bool isLoading)
{
    if (assign(m_isLoading, isLoading)) {
        Q_EMIT isLoadingChanged();
        refreshDerived();
    }
}

void TonesStore::setIsSending(bool isSending)
{
    // isSending feeds no derived flag, so there is nothing to refresh.
    if (assign(m_isSending, isSending))
        Q_EMIT isSendingChanged();
}

void TonesStore::setError(std::optional<QString> error)
{
    if (assign(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void TonesStore::setPage(qint64 page)
{
    if (assign(m_page, page)) {
        Q_EMIT pageChanged();
        refreshDerived();
    }
}

void TonesStore::setHasMore(bool hasMore)
{
    if (assign(m_hasMore, hasMore)) {
        Q_EMIT hasMoreChanged();
        refreshDerived();
    }
}

void TonesStore::setSearchText(QString searchText)
{
    if (assign(m_searchText, std::move(searchText))) {
        Q_EMIT searchTextChanged();
        refreshDerived();
    }
}

void TonesStore::setSelectedTone(std::optional<CloudTone> tone)
{
    // The change test runs before the move; the new value is stored even when it counts as
    // unchanged.
    const bool changed = selectedToneDidChange(m_selectedTone, tone);
    m_selectedTone = std::move(tone);
    if (changed)
        Q_EMIT selectedToneChanged();
}

void TonesStore::setPageImages(TonePageImages images)
{
    // The same picture object (cache key) under every key, not merely equal
    // pixels.
    const bool changed = m_pageImages != images;
    m_pageImages = std::move(images);
    if (changed)
        Q_EMIT pageImagesChanged();
}

void TonesStore::setPageCache(QHash<qint64, ToneCachedPage> pageCache)
{
    // No comparison: every write notifies, even an identical cache.
    m_pageCache = std::move(pageCache);
    Q_EMIT pageCacheChanged();
}

void TonesStore::setPageImageLoadSummary(ToneImageLoadSummary summary)
{
    m_pageImageLoadSummary = summary;
    Q_EMIT pageImageLoadSummaryChanged();
}

void TonesStore::setPrefetchedPage(std::optional<qint64> page)
{
    if (assign(m_prefetchedPage, page))
        Q_EMIT prefetchedPageChanged();
}

void TonesStore::setPendingRenderPage(std::optional<qint64> page)
{
    if (assign(m_pendingRenderPage, page))
        Q_EMIT pendingRenderPageChanged();
}

void TonesStore::setPageTransitionStartUptime(std::optional<double> uptime)
{
    if (assign(m_pageTransitionStartUptime, uptime))
        Q_EMIT pageTransitionStartUptimeChanged();
}

void TonesStore::setPageTransitionTrigger(QString trigger)
{
    if (assign(m_pageTransitionTrigger, std::move(trigger)))
        Q_EMIT pageTransitionTriggerChanged();
}

void TonesStore::setEmptyLoadingStyle(EmptyLoadingStyle style)
{
    if (assign(m_emptyLoadingStyle, style)) {
        Q_EMIT emptyLoadingStyleChanged();
        refreshDerived();
    }
}

// --- Derived ---------------------------------------------------------------

bool TonesStore::hasSearchText() const
{
    // Text of only spaces and tabs counts as no search text.
    return !TextTrim::spacesAndTabs(m_searchText).isEmpty();
}

bool TonesStore::showsEmptySkeleton() const
{
    return m_isLoading && m_tones.isEmpty() && m_emptyLoadingStyle == EmptyLoadingStyle::Skeleton;
}

bool TonesStore::canGoPrevious() const
{
    // Recent has no paging; page 1 has no previous page, and no turn is offered mid-load.
    return m_source != ToneSource::Recent && m_page >= 2 && !m_isLoading;
}

bool TonesStore::canGoNext() const
{
    return m_source != ToneSource::Recent && m_hasMore && !m_isLoading;
}

QList<CloudTone> TonesStore::displayedTones(const RecentTones &recentTones) const
{
    // Other sources show the page's tones as loaded, without filtering here.
    if (m_source != ToneSource::Recent)
        return m_tones;
    QList<CloudTone> recent = recentTones.recentCloudTones();
    if (!hasSearchText())
        return recent;
    // Both sides are lowercased and the query trimmed, so "  Crunch " keeps a tone named "Big
    // crunch".
    const QString query = TextTrim::spacesAndTabs(m_searchText.toLower());
    recent.removeIf([&query](const CloudTone &tone) { return !tone.name.toLower().contains(query); });
    return recent;
}

bool TonesStore::selectedToneDidChange(
    const std::optional<CloudTone> &current, const std::optional<CloudTone> &next)
{
    // One side present and the other absent is a change; both absent falls through to false below.
    if (current.has_value() != next.has_value())
        return true;
    return current && !(*current == *next);
}

TonesStore::Derived TonesStore::derived() const
{
    return { hasSearchText(), showsEmptySkeleton(), canGoPrevious(), canGoNext() };
}

void TonesStore::refreshDerived()
{
    const Derived now = derived();
    // Compares with the flags of the previous call, so a signal fires only on a real flip, e.g.
    // loading ending on an empty Skeleton list flips showsEmptySkeleton from true to false.
    const Derived before = std::exchange(m_derived, now);
    if (now.hasSearchText != before.hasSearchText)
        Q_EMIT hasSearchTextChanged();
    if (now.showsEmptySkeleton != before.showsEmptySkeleton)
        Q_EMIT showsEmptySkeletonChanged();
    if (now.canGoPrevious != before.canGoPrevious)
        Q_EMIT canGoPreviousChanged();
    if (now.canGoNext != before.canGoNext)
        Q_EMIT canGoNextChanged();
}

// --- List operations ---------------------------------------------------------

void TonesStore::removeTone(const QString &id)
{
    // Notifies even when no tone had that id.
    m_tones.removeIf([&id](const CloudTone &tone) { return tone.id == id; });
    Q_EMIT tonesChanged();
    refreshDerived();
}

void TonesStore::insertTone(const CloudTone &tone, qsizetype index)
{
    // Clamps the index: -3 becomes 0, and 10 on a list of four becomes 4, an append.
    m_tones.insert(qBound<qsizetype>(0, index, m_tones.size()), tone);
    Q_EMIT tonesChanged();
    refreshDerived();
}
