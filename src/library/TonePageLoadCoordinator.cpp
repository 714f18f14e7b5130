// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonePageLoadCoordinator.h"

#include "LibraryLogging.h"
#include "TaskResult.h"
#include "TonePageImageWarmup.h"

#include <utility>

TonePageLoadCoordinator::TonePageLoadCoordinator(TonePageImageWarmup &warmup, QObject *parent)
    : QObject(parent)
    , m_warmup(&warmup)
{
}

TonePageLoadCoordinator::~TonePageLoadCoordinator()
{
    cancelAll();
}

TonePageLoadCoordinator::Join TonePageLoadCoordinator::loadOrJoin(
    const TonePageRequestKey &key, TonePageFetch fetch)
{
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.cend()) {
        qCInfo(lcLibraryPaging, "Awaiting shared in-flight load for page %lld", qint64(key.page));
        return { running->task, false };
    }

    auto promise = std::make_shared<PagePromise>();
    promise->start();
    const quint64 id = m_nextId++;
    Running running { id, TonePageTask(promise->future(), id), CancellationToken() };
    m_inFlight.insert(key, running);
    // Started after the entry is in place: a fetch that ends at once still
    // finds it to remove.
    runPage(QPointer<TonePageLoadCoordinator>(this), m_warmup, key, std::move(fetch), id, running.cancel,
        std::move(promise));
    return { running.task, true };
}

QCoro::Task<TonePageLoadCoordinator::Prefetched> TonePageLoadCoordinator::prefetch(
    TonePageRequestKey key, TonePageFetch fetch, CancellationToken cancel)
{
    Join join = loadOrJoin(key, std::move(fetch));
    if (join.started)
        qCInfo(lcLibraryPaging, "Starting prefetch for page %lld", qint64(key.page));
    return awaitPrefetch(std::move(join), std::move(cancel));
}

QCoro::Task<TonePageLoadCoordinator::Prefetched> TonePageLoadCoordinator::awaitPrefetch(
    Join join, CancellationToken cancel)
{
    ToneCachedPage page = co_await join.task.value(std::move(cancel));
    co_return Prefetched { std::move(page), join.started };
}

void TonePageLoadCoordinator::cancelAll()
{
    QHash<TonePageRequestKey, Running> running = std::exchange(m_inFlight, {});
    for (Running &load : running)
        load.cancel.cancel();
}

void TonePageLoadCoordinator::cancelWhere(const std::function<bool(const TonePageRequestKey &)> &matches)
{
    QList<CancellationToken> cancelled;
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (matches(it.key())) {
            cancelled.append(it->cancel);
            it = m_inFlight.erase(it);
        } else {
            ++it;
        }
    }
    for (CancellationToken &cancel : cancelled)
        cancel.cancel();
}

QCoro::Task<void> TonePageLoadCoordinator::runPage(QPointer<TonePageLoadCoordinator> self,
    QPointer<TonePageImageWarmup> warmup, TonePageRequestKey key, TonePageFetch fetch, quint64 id,
    CancellationToken cancel, std::shared_ptr<PagePromise> promise)
{
    // The load's own error goes to every waiter as it is.
    QCoro::Task<Result<ToneCachedPage, std::exception_ptr>> loading
        = captured(loadPage(std::move(warmup), key, std::move(fetch), cancel));
    Result<ToneCachedPage, std::exception_ptr> page = co_await std::move(loading);

    // Only this very load's entry goes: cancelAll() may have removed it, and
    // a newer load of the same key may stand there now.
    if (self) {
        const auto entry = self->m_inFlight.constFind(key);
        if (entry != self->m_inFlight.cend() && entry->id == id)
            self->m_inFlight.erase(entry);
    }
    if (page)
        promise->addResult(std::move(page).value());
    else
        promise->setException(page.error());
    promise->finish();
}

QCoro::Task<ToneCachedPage> TonePageLoadCoordinator::loadPage(QPointer<TonePageImageWarmup> warmup,
    TonePageRequestKey key, TonePageFetch fetch, CancellationToken cancel)
{
    if (cancel.isCancelled() || !fetch)
        throw CancelledError();
    QList<CloudTone> tones = co_await fetch(cancel);

    // A page past the first with nothing on it ends the listing; its
    // artwork is not looked at.
    if (key.page >= 2 && tones.isEmpty())
        co_return ToneCachedPage {};

    if (!warmup)
        throw CancelledError();
    // Only the tones asked for are warmed: of a server that sends thousands,
    // the rest load their own pictures as their cards come into view.
    TonePageImageWarmup::Warmed warmed = co_await warmup->warm(tones, key.pageSize);
    // The warmed pictures stay in the warm-up's caches either way.
    if (cancel.isCancelled())
        throw CancelledError();

    ToneCachedPage page;
    page.hasMore = tones.size() >= key.pageSize;
    page.tones = std::move(tones);
    page.images = pageImagesOf(warmed.images);
    page.imageLoadSummary = warmed.summary;
    co_return page;
}
