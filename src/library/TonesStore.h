// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ErrorInfo.h"
#include "Result.h"
#include "ToneCachedPage.h"
#include "ToneSource.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AuthClient;
class CancellationToken;
class Clock;
class RecentTones;
class TonePageLoadCoordinator;
class ToneShareListings;
class ZozavBLEManager;
class ZozavSingleShotScheduler;
struct TonePageRequestKey;

// The model behind the tone browser: the page of ToneShare tones on screen
// for the chosen source, its artwork, the paging state, the search text, the
// selected tone, the pages of the current source loaded so far and a
// snapshot per source.  Nothing is saved: a new store starts empty (and
// loading, until its first load has run).  The root view makes one and hands
// it to every view of the browser.  Main thread only.
//
// The views read its fields and call its intents, each one step of the
// user's: show a source, search, turn or reload a page, like, send, select.
// Only the store writes its fields, each through a setter that notifies by
// the field's own rule: most only when the value really changed (tones and
// the selected tone by CloudTone equality: id, like state and like count),
// the page cache and the artwork summary on every write.  The derived flags
// notify when their value changes.  Teardown cancels nothing.
//
// Loading: every page goes through the shared page loader.  A counter of
// visible loads (loadGeneration) makes the last-started load, or the last
// source switch, the only one whose result is shown; only that load clears
// isLoading.  Pages of the current source are cached without limit, and each
// source but Recent keeps a snapshot of what it showed, so switching back is
// instant.  A Favorites snapshot five minutes old or more is refreshed in the
// background.  Search edits wait 0.4 s for the next one; the page after the
// visible one is prefetched.  Likes show at once in every copy the store
// holds and are undone when the request fails.  Pages come from the
// ToneShare listings given at construction; a like and a send take the
// view's AuthClient.  Delays run on the clock given at construction.
class TonesStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 pageSize READ pageSize CONSTANT)
    Q_PROPERTY(ToneSource source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(qint64 page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString pageTransitionTrigger READ pageTransitionTrigger NOTIFY pageTransitionTriggerChanged)
    Q_PROPERTY(EmptyLoadingStyle emptyLoadingStyle READ emptyLoadingStyle NOTIFY emptyLoadingStyleChanged)
    Q_PROPERTY(bool hasSearchText READ hasSearchText NOTIFY hasSearchTextChanged)
    Q_PROPERTY(bool showsEmptySkeleton READ showsEmptySkeleton NOTIFY showsEmptySkeletonChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY canGoPreviousChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY canGoNextChanged)

public:
    // How a load shows while the list is empty.
    enum class EmptyLoadingStyle { Spinner, Skeleton };
    Q_ENUM(EmptyLoadingStyle)
    // The page bar's buttons: page 1, or one page back or on.
    enum class PageTurn { First, Previous, Next };
    Q_ENUM(PageTurn)

    // The snapshot of one source, so switching back is instant.
    struct SourceState
    {
        QList<CloudTone> tones; // the tones that were visible
        TonePageImages images; // their artwork, keyed as pageImages
        qint64 page = 1;
        bool hasMore = true;
        QHash<qint64, ToneCachedPage> pageCache;
        QDateTime updatedAt; // decides whether a Favorites snapshot is refreshed
    };

    static constexpr qint64 defaultPageSize = 20;

    // Waiting after a search edit before the search runs.
    static constexpr double searchDebounceSeconds = 0.4;
    // A Favorites snapshot this old is refreshed when shown.
    static constexpr double snapshotFreshnessSeconds = 300;

    // `clock`, `loader` and `listings` must outlive the store.
    TonesStore(Clock &clock, TonePageLoadCoordinator &loader, ToneShareListings &listings,
        QObject *parent = nullptr);
    ~TonesStore() override;

    qint64 pageSize() const { return defaultPageSize; }

    // --- Observed fields ------------------------------------------------------
    ToneSource source() const { return m_source; }
    const QList<CloudTone> &tones() const { return m_tones; }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    // The user-facing text of the last failed load of the source on screen.
    const std::optional<QString> &error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    qint64 page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    // As typed; trimmed only where it is used.
    const QString &searchText() const { return m_searchText; }
    const std::optional<CloudTone> &selectedTone() const { return m_selectedTone; }
    // The visible page's pictures by ToneImageAddress::key of the tones'
    // artwork: their keys, not their pixels (TonePageImages).
    const TonePageImages &pageImages() const { return m_pageImages; }
    const QHash<qint64, ToneCachedPage> &pageCache() const { return m_pageCache; }
    const ToneImageLoadSummary &pageImageLoadSummary() const { return m_pageImageLoadSummary; }
    const std::optional<qint64> &prefetchedPage() const { return m_prefetchedPage; }
    const std::optional<qint64> &pendingRenderPage() const { return m_pendingRenderPage; }
    // Seconds on the clock at the pagination tap.
    const std::optional<double> &pageTransitionStartUptime() const { return m_pageTransitionStartUptime; }
    // "first", "previous" or "next".
    const QString &pageTransitionTrigger() const { return m_pageTransitionTrigger; }
    EmptyLoadingStyle emptyLoadingStyle() const { return m_emptyLoadingStyle; }

    // --- Bookkeeping that no view reads -----------------------------------------
    // Counts the visible loads; a result of an older generation is stale.
    qint64 loadGeneration() const { return m_loadGeneration; }
    const QHash<ToneSource, SourceState> &sourceCache() const { return m_sourceCache; }
    // The background first-page load of `source` is running.
    bool isPrefetchingSource(ToneSource source) const { return m_sourcePrefetchTasks.contains(source); }
    // A search waits for the end of the typing.
    bool isSearchPending() const;

    // --- Derived ----------------------------------------------------------------
    // The search text, trimmed of spaces and tabs, is not empty.
    bool hasSearchText() const;
    bool showsEmptySkeleton() const;
    bool canGoPrevious() const;
    bool canGoNext() const;
    // What the grid shows: the page's tones, or for Recent the recent cloud
    // tones (those whose name holds the search text, ignoring case).
    QList<CloudTone> displayedTones(const RecentTones &recentTones) const;

    // The change test of selectedTone: one side absent, or the tones unequal.
    static bool selectedToneDidChange(
        const std::optional<CloudTone> &current, const std::optional<CloudTone> &next);

    // The key of the tone's artwork in pageImages: its normalised artwork
    // address (ToneImageAddress), else its id.
    static QString pageImageKey(const CloudTone &tone);

    // --- Intents ----------------------------------------------------------------
    // The source picker: snapshots the source shown, clears the search and
    // shows `source` from its snapshot or loads its first page.  Nothing
    // when it is the source shown.
    void showSource(ToneSource source);
    // The search field: searches 0.4 s after the last edit, or at once when
    // the text is now empty.  Nothing when the text is the one stored.
    void search(const QString &text);
    // Page 1 of the source shown (from the page cache when it is there),
    // then the background loads of the other sources unless cancelTasks()
    // came first.
    QCoro::Task<void> loadFirstPage();
    // Shows page `page` (1-based) of the current source: from the page cache
    // unless `force`, else through the page loader.  `resetCache` drops the
    // page cache and the next-page prefetch first.  Never throws; the outcome
    // is in the store's fields.
    QCoro::Task<void> loadPage(qint64 page, bool force = false, bool resetCache = false);
    // A button of the page bar: the tap is timed at once, and the page loads
    // on the next turn of the event loop, counted from the page shown then,
    // so clicks in a row each move one page further.
    Q_INVOKABLE void turnPage(PageTurn turn);
    // Fetches the visible page again, with the source's page cache dropped.
    QCoro::Task<void> reloadCurrentPage();
    // A card of `page` came on screen; the first one ends the measurement.
    Q_INVOKABLE void pageRendered(qint64 page);
    // On every change of the sign-in state's case: Favorites and My Tones
    // belong to the account, so their loads, pages and snapshots are dropped
    // and the one shown is loaded again.
    void accountChanged();
    // Stops the pending search, the next-page prefetch and the background
    // first-page loads (the browser calls it when it goes away).
    Q_INVOKABLE void cancelTasks();
    void toggleSelection(const CloudTone &tone);
    Q_INVOKABLE void clearSelection();
    // Likes or unlikes `tone` (the card's copy): shown at once in every copy
    // the store holds, undone silently when the request fails.
    QCoro::Task<void> toggleLike(CloudTone tone, AuthClient &auth);
    // Sends a browsed tone to the amp; a second call while the first one's
    // payload loads is ignored.  Ends with the failure of the payload's load
    // (the store's own state shows none of it); what the amp does with the
    // tone shows in the Bluetooth manager's state.
    QCoro::Task<Result<void, ErrorInfo>> send(CloudTone tone, AuthClient &auth, ZozavBLEManager &ble);

Q_SIGNALS:
    void sourceChanged();
    void tonesChanged();
    void isLoadingChanged();
    void isSendingChanged();
    void errorChanged();
    void pageChanged();
    void hasMoreChanged();
    void searchTextChanged();
    void selectedToneChanged();
    void pageImagesChanged();
    void pageCacheChanged();
    void pageImageLoadSummaryChanged();
    void prefetchedPageChanged();
    void pendingRenderPageChanged();
    void pageTransitionStartUptimeChanged();
    void pageTransitionTriggerChanged();
    void emptyLoadingStyleChanged();
    void hasSearchTextChanged();
    void showsEmptySkeletonChanged();
    void canGoPreviousChanged();
    void canGoNextChanged();

private:
    // Tests set observed fields directly to arrange a state.
    friend class TonesStoreWriter;

    void setSource(ToneSource source);
    void setTones(QList<CloudTone> tones);
    void setIsLoading(bool isLoading);
    void setIsSending(bool isSending);
    void setError(std::optional<QString> error);
    void setPage(qint64 page);
    void setHasMore(bool hasMore);
    void setSearchText(QString searchText);
    void setSelectedTone(std::optional<CloudTone> tone);
    void setPageImages(TonePageImages images);
    // Always notifies.
    void setPageCache(QHash<qint64, ToneCachedPage> pageCache);
    // Always notifies.
    void setPageImageLoadSummary(ToneImageLoadSummary summary);
    void setPrefetchedPage(std::optional<qint64> page);
    void setPendingRenderPage(std::optional<qint64> page);
    void setPageTransitionStartUptime(std::optional<double> uptime);
    void setPageTransitionTrigger(QString trigger);
    void setEmptyLoadingStyle(EmptyLoadingStyle style);

    // List operations of the like flow.  Removes every tone of that id;
    // always notifies.
    void removeTone(const QString &id);
    // Inserts at `index`, or at the end when past it; always notifies.
    void insertTone(const CloudTone &tone, qsizetype index);

    // A handle of background work: cancelling asks it to stop; the id tells
    // one run from the next.
    struct TaskHandle
    {
        quint64 id = 0;
        std::shared_ptr<CancellationToken> token;
        void cancel() const;
        bool isCancelled() const;
    };
    TaskHandle newTask();
    // Older than any snapshot: marks a snapshot stale.
    static QDateTime distantPast();

    // Page loading.
    static QCoro::Task<void> runLoadPage(QPointer<TonesStore> self, qint64 page, bool force, bool resetCache);
    static QCoro::Task<void> runReload(QPointer<TonesStore> self);
    static QCoro::Task<void> runFirstPage(QPointer<TonesStore> self, TaskHandle handle);
    // The page loader's fetch of `key` from the listings (a TonePageFetch).
    std::function<QCoro::Task<QList<CloudTone>>(CancellationToken)> fetchFunction(
        const TonePageRequestKey &key) const;
    static QCoro::Task<QList<CloudTone>> fetchTones(
        TonePageRequestKey key, QPointer<ToneShareListings> listings, CancellationToken cancel);
    TonePageRequestKey requestKey(ToneSource source, QString keyword, qint64 page) const;
    void applyPage(const ToneCachedPage &page, qint64 number);
    void cacheVisiblePage();
    void cachePage(const ToneCachedPage &page, qint64 number);
    void saveSourceState(const QDateTime &updatedAt);
    void paginationTapped(qint64 page, const QString &trigger);
    void logPageTiming(const char *stage, qint64 page) const;

    // Sources, search and prefetch.
    void restore(const SourceState &state);
    // Loads the Favorites first page in the background while Browse is shown.
    void prefetchSources(ToneSource from);
    void refreshSourceIfStale(ToneSource source);
    void startSourcePrefetch(ToneSource source);
    bool isStale(const SourceState &state) const;
    static QCoro::Task<void> runSourceSwitchLoad(QPointer<TonesStore> self, ToneSource to);
    static QCoro::Task<void> runSourcePrefetch(
        QPointer<TonesStore> self, ToneSource source, TaskHandle handle);
    void prefetchNextPage(qint64 after);
    static QCoro::Task<void> runNextPagePrefetch(
        QPointer<TonesStore> self, TonePageRequestKey key, QString context, qint64 after, TaskHandle handle);
    static QString prefetchContext(ToneSource source, const QString &searchText);
    static QCoro::Task<void> runSearch(QPointer<TonesStore> self);

    // Likes.
    struct LikeCall;
    static QCoro::Task<void> runLike(
        QPointer<TonesStore> self, QPointer<AuthClient> auth, std::shared_ptr<LikeCall> call);
    void applyLikeChange(const QString &id, bool wasLiked);
    void revertLikeChange(const QString &id, bool wasLiked);
    void changeLikeEverywhere(const QString &id, bool liked, qint64 delta);
    void removeFromVisiblePage(const QString &id);
    void removeFromFavoritesSnapshot(const QString &id);
    void restoreToVisiblePage(const CloudTone &tone, qsizetype index);
    void restoreUnlikedTone(const LikeCall &call);
    void setSnapshotUpdatedAt(const QDateTime &date, ToneSource source);
    void resaveCurrentSnapshot();
    void afterFailedLike(const LikeCall &call);

    // Sending.
    static QCoro::Task<Result<void, ErrorInfo>> runSend(
        QPointer<TonesStore> self, QPointer<AuthClient> auth, QPointer<ZozavBLEManager> ble, CloudTone tone);

    struct Derived
    {
        bool hasSearchText = false;
        bool showsEmptySkeleton = false;
        bool canGoPrevious = false;
        bool canGoNext = false;
    };
    Derived derived() const;
    // Tells the derived flags' observers of what changed since the last call.
    void refreshDerived();

    ToneSource m_source = ToneSource::Browse;
    QList<CloudTone> m_tones;
    bool m_isLoading = true;
    bool m_isSending = false;
    std::optional<QString> m_error;
    qint64 m_page = 1;
    bool m_hasMore = true;
    QString m_searchText;
    std::optional<CloudTone> m_selectedTone;
    TonePageImages m_pageImages;
    QHash<qint64, ToneCachedPage> m_pageCache;
    ToneImageLoadSummary m_pageImageLoadSummary;
    std::optional<qint64> m_prefetchedPage;
    std::optional<qint64> m_pendingRenderPage;
    std::optional<double> m_pageTransitionStartUptime;
    QString m_pageTransitionTrigger;
    EmptyLoadingStyle m_emptyLoadingStyle = EmptyLoadingStyle::Spinner;

    Clock &m_clock;
    QPointer<TonePageLoadCoordinator> m_loader;
    QPointer<ToneShareListings> m_listings;
    std::unique_ptr<ZozavSingleShotScheduler> m_searchDebounce;
    TaskHandle m_searchTask;
    TaskHandle m_prefetchTask;
    // The background loads that follow loadFirstPage().
    TaskHandle m_firstPageTask;
    QHash<ToneSource, TaskHandle> m_sourcePrefetchTasks;
    quint64 m_nextTaskId = 1;
    qint64 m_loadGeneration = 0;
    // The page the current fetching load asks for, while it runs.
    std::optional<qint64> m_loadingPage;
    QHash<ToneSource, SourceState> m_sourceCache;

    Derived m_derived;
};
