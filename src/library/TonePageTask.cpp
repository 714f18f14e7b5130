#include "TonePageTask.h"

#include <QCoro/QCoroFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <memory>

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
        // Woken by whichever comes first: the load's end or this waiter's
        // cancellation.  The watcher only watches; it never cancels the load.
        auto wake = std::make_shared<QPromise<void>>();
        wake->start();
        const QFuture<void> woken = wake->future();
        QFutureWatcher<ToneCachedPage> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [wake] { wake->finish(); });
        watcher.setFuture(future);
        auto cancellation = cancel.onCancel([wake] { wake->finish(); });
        co_await woken;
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
