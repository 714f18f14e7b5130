// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonePageTask.h"

#include <QFutureWatcher>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

// Suspends a waiter until its load ends or its token fires, whichever comes
// first, and resumes it once.  The load's end resumes it from the watcher's
// own signal, in the turn of the event loop that reports the end; a
// cancellation is handed to the event loop first, so the waiter never runs
// inside the token's cancel().  The watcher only watches; it never cancels
// the load.  Copies share one wait.
class LoadEndOrCancel
{
public:
    LoadEndOrCancel(QFuture<ToneCachedPage> future, CancellationToken cancel)
        : m_wait(std::make_shared<Wait>(std::move(future), std::move(cancel)))
    {
    }

    bool await_ready() const { return m_wait->future.isFinished() || m_wait->cancel.isCancelled(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto wake = std::make_shared<Wake>();
        wake->waiting = waiting;
        auto *watcher = new QFutureWatcher<ToneCachedPage>();
        wake->watcher = watcher;
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [wake] { wake->resume(); });
        watcher->setFuture(m_wait->future);
        m_wait->cancellation = m_wait->cancel.onCancel([wake] {
            if (wake->watcher)
                QMetaObject::invokeMethod(
                    wake->watcher, [wake] { wake->resume(); }, Qt::QueuedConnection);
        });
        m_wait->wake = std::move(wake);
    }

    void await_resume() const { }

private:
    struct Wake
    {
        std::coroutine_handle<> waiting;
        QPointer<QFutureWatcher<ToneCachedPage>> watcher;

        void resume()
        {
            if (!waiting)
                return;
            const std::coroutine_handle<> resumed = std::exchange(waiting, {});
            // Deleted later: the waiter may be running inside its signal.
            if (watcher)
                watcher->deleteLater();
            resumed.resume();
        }

        void forget()
        {
            waiting = {};
            if (watcher)
                watcher->deleteLater();
        }
    };

    struct Wait
    {
        Wait(QFuture<ToneCachedPage> future, CancellationToken cancel)
            : future(std::move(future))
            , cancel(std::move(cancel))
        {
        }
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        // A waiter that goes away while suspended is never resumed.
        ~Wait()
        {
            if (wake)
                wake->forget();
        }

        QFuture<ToneCachedPage> future;
        CancellationToken cancel;
        std::shared_ptr<Wake> wake;
        std::shared_ptr<void> cancellation;
    };

    std::shared_ptr<Wait> m_wait;
};

} // namespace

QCoro::Task<ToneCachedPage> TonePageTask::value(CancellationToken cancel) const
{
    return wait(m_future, std::move(cancel));
}

QCoro::Task<ToneCachedPage> TonePageTask::wait(QFuture<ToneCachedPage> future, CancellationToken cancel)
{
    if (!future.isValid())
        throw CancelledError();
    if (!future.isFinished()) {
        if (cancel.isCancelled())
            throw CancelledError();
        // Named, not a temporary of the co_await: GCC 12 destroys such
        // temporaries twice.
        LoadEndOrCancel ended(future, cancel);
        co_await ended;
        if (!future.isFinished())
            throw CancelledError();
    }
    if (future.resultCount() == 0) {
        // Rethrows the load's error; a load that ended without one was
        // abandoned.
        future.waitForFinished();
        throw CancelledError();
    }
    co_return future.result();
}
