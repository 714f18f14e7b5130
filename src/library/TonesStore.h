#pragma once

#include "CloudTone.h"
#include "ToneCachedPage.h"
#include "ToneSource.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class RecentTones;

// The model behind the tone browser: the page of ToneShare tones on screen
// for the chosen source, its artwork, the paging state, the search text, the
// selected tone, the pages of the current source loaded so far and a
// snapshot per source.  Nothing is saved: a new store starts empty (and
// loading, until its first load has run).  The root view makes one and hands
// it to every view of the browser.  Main thread only.
//
// Every observed field has a setter that stores the new value and notifies
// by the field's own rule: most only when the value really changed (tones
// and the selected tone by CloudTone equality: id, like state and like
// count), the page cache and the artwork summary on every write.  The
// derived flags notify when their value changes.  Teardown cancels nothing.
class TonesStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 pageSize READ pageSize CONSTANT)
    Q_PROPERTY(ToneSource source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(qint64 page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString pageTransitionTrigger READ pageTransitionTrigger NOTIFY pageTransitionTriggerChanged)
    Q_PROPERTY(EmptyLoadingStyle emptyLoadingStyle READ emptyLoadingStyle NOTIFY emptyLoadingStyleChanged)
    Q_PROPERTY(bool hasSearchText READ hasSearchText NOTIFY hasSearchTextChanged)
    Q_PROPERTY(bool showsEmptySkeleton READ showsEmptySkeleton NOTIFY showsEmptySkeletonChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY canGoPreviousChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY canGoNextChanged)

public:
    // How a load shows while the list is empty.
    enum class EmptyLoadingStyle { spinner, skeleton };
    Q_ENUM(EmptyLoadingStyle)

    // The snapshot of one source, so switching back is instant.
    struct SourceState
    {
        QList<CloudTone> tones;         // the tones that were visible
        QHash<QString, QImage> images;  // their artwork, keyed as pageImages
        qint64 page = 1;
        bool hasMore = true;
        QHash<qint64, ToneCachedPage> pageCache;
        QDateTime updatedAt;            // decides whether a Favorites snapshot is refreshed
    };

    static constexpr qint64 defaultPageSize = 20;

    explicit TonesStore(QObject *parent = nullptr);
    ~TonesStore() override;

    qint64 pageSize() const { return defaultPageSize; }

    // --- Observed fields ------------------------------------------------------
    ToneSource source() const { return m_source; }
    void setSource(ToneSource source);
    const QList<CloudTone> &tones() const { return m_tones; }
    void setTones(QList<CloudTone> tones);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool isLoading);
    bool isSending() const { return m_isSending; }
    void setIsSending(bool isSending);
    // The user-facing text of the last failed load of the source on screen.
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    qint64 page() const { return m_page; }
    void setPage(qint64 page);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    // As typed; trimmed only where it is used.
    const QString &searchText() const { return m_searchText; }
    void setSearchText(QString searchText);
    const std::optional<CloudTone> &selectedTone() const { return m_selectedTone; }
    void setSelectedTone(std::optional<CloudTone> tone);
    // By ToneImageAddress::key of the tones' artwork.
    const QHash<QString, QImage> &pageImages() const { return m_pageImages; }
    void setPageImages(QHash<QString, QImage> images);
    // Always notifies.
    const QHash<qint64, ToneCachedPage> &pageCache() const { return m_pageCache; }
    void setPageCache(QHash<qint64, ToneCachedPage> pageCache);
    // Always notifies.
    const ToneImageLoadSummary &pageImageLoadSummary() const { return m_pageImageLoadSummary; }
    void setPageImageLoadSummary(ToneImageLoadSummary summary);
    const std::optional<qint64> &prefetchedPage() const { return m_prefetchedPage; }
    void setPrefetchedPage(std::optional<qint64> page);
    const std::optional<qint64> &pendingRenderPage() const { return m_pendingRenderPage; }
    void setPendingRenderPage(std::optional<qint64> page);
    // Seconds on the clock at the pagination tap.
    const std::optional<double> &pageTransitionStartUptime() const { return m_pageTransitionStartUptime; }
    void setPageTransitionStartUptime(std::optional<double> uptime);
    // "first", "previous" or "next".
    const QString &pageTransitionTrigger() const { return m_pageTransitionTrigger; }
    void setPageTransitionTrigger(QString trigger);
    EmptyLoadingStyle emptyLoadingStyle() const { return m_emptyLoadingStyle; }
    void setEmptyLoadingStyle(EmptyLoadingStyle style);

    // --- Bookkeeping that no view reads -----------------------------------------
    // Counts the visible loads; a result of an older generation is stale.
    qint64 loadGeneration() const { return m_loadGeneration; }
    const QHash<ToneSource, SourceState> &sourceCache() const { return m_sourceCache; }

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
    static bool selectedToneDidChange(const std::optional<CloudTone> &current,
                                      const std::optional<CloudTone> &next);
    // The search text without surrounding spaces and tabs (line breaks stay).
    static QString trimmedSearchText(const QString &text);

    // --- List operations of the like flow -------------------------------------
    // Removes every tone of that id; always notifies.
    void removeTone(const QString &id);
    // Inserts at `index`, or at the end when past it; always notifies.
    void insertTone(const CloudTone &tone, qsizetype index);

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
    static bool sameImages(const QHash<QString, QImage> &a, const QHash<QString, QImage> &b);

    ToneSource m_source = ToneSource::browse;
    QList<CloudTone> m_tones;
    bool m_isLoading = true;
    bool m_isSending = false;
    std::optional<QString> m_error;
    qint64 m_page = 1;
    bool m_hasMore = true;
    QString m_searchText;
    std::optional<CloudTone> m_selectedTone;
    QHash<QString, QImage> m_pageImages;
    QHash<qint64, ToneCachedPage> m_pageCache;
    ToneImageLoadSummary m_pageImageLoadSummary;
    std::optional<qint64> m_prefetchedPage;
    std::optional<qint64> m_pendingRenderPage;
    std::optional<double> m_pageTransitionStartUptime;
    QString m_pageTransitionTrigger;
    EmptyLoadingStyle m_emptyLoadingStyle = EmptyLoadingStyle::spinner;

    qint64 m_loadGeneration = 0;
    QHash<ToneSource, SourceState> m_sourceCache;

    Derived m_derived;
};
