// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CancellationToken.h"
#include "CloudTone.h"
#include "TonePageRequestKey.h"
#include "TonePageTask.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>

class TonePageImageWarmup;

// Fetches one page of tones.  The caller builds it around its request; the
// token fires when the load is cancelled (cancelAll()).  It throws the web
// client's errors.
using TonePageFetch = std::function<QCoro::Task<QList<CloudTone>>(CancellationToken)>;

// Runs each distinct page request at most once at a time.  A request whose
// key equals one still running joins it and gets the same page or error; its
// own fetch function is not called.  A page load fetches the tones, warms
// their artwork through the page warm-up and delivers a ToneCachedPage;
// finished pages are not kept here (the store caches them).  The application
// makes one; the settings' "Clear Tone Caches" calls cancelAll().  Main
// thread only.
class TonePageLoadCoordinator final : public QObject
{
    Q_OBJECT

public:
    struct Join
    {
        TonePageTask task;
        bool started = false; // this call started the load (false: joined one running)
    };

    struct Prefetched
    {
        ToneCachedPage page;
        bool started = false;
    };

    // `warmup` must outlive the coordinator's loads.
    explicit TonePageLoadCoordinator(TonePageImageWarmup &warmup, QObject *parent = nullptr);
    // Cancels what is still running.
    ~TonePageLoadCoordinator() override;

    // The load of `key`: the one running, or a new one with `fetch`.  Never
    // fails itself; the load's outcome comes out of the task.
    Join loadOrJoin(const TonePageRequestKey &key, TonePageFetch fetch);

    // The same, waiting for the page.  Logs the start of a new load as a
    // prefetch.  Throws the load's error, or CancelledError when `cancel`
    // fires (the load goes on for others).
    QCoro::Task<Prefetched> prefetch(
        TonePageRequestKey key, TonePageFetch fetch, CancellationToken cancel = {});

    // Cancels every running load and forgets them; their waiters get
    // CancelledError and the next request of any key starts afresh.
    void cancelAll();
    // The same for the running loads whose key `matches` (for example the
    // loads of one account's listings when the account changes).
    void cancelWhere(const std::function<bool(const TonePageRequestKey &)> &matches);

    bool isLoading(const TonePageRequestKey &key) const { return m_inFlight.contains(key); }
    int loadsInFlight() const { return int(m_inFlight.size()); }

private:
    struct Running
    {
        quint64 id = 0;
        TonePageTask task;
        CancellationToken cancel;
    };
    using PagePromise = QPromise<ToneCachedPage>;

    static QCoro::Task<void> runPage(QPointer<TonePageLoadCoordinator> self,
        QPointer<TonePageImageWarmup> warmup, TonePageRequestKey key, TonePageFetch fetch, quint64 id,
        CancellationToken cancel, std::shared_ptr<PagePromise> promise);
    static QCoro::Task<Prefetched> awaitPrefetch(Join join, CancellationToken cancel);
    static QCoro::Task<ToneCachedPage> loadPage(QPointer<TonePageImageWarmup> warmup, TonePageRequestKey key,
        TonePageFetch fetch, CancellationToken cancel);

    QPointer<TonePageImageWarmup> m_warmup;
    QHash<TonePageRequestKey, Running> m_inFlight;
    quint64 m_nextId = 1;
};
