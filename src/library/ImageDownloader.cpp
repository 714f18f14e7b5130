#include "ImageDownloader.h"

#include "LibraryLogging.h"
#include "NetworkReplyAbort.h"
#include "NetworkReplyWait.h"
#include "ZozavSingleShotScheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace {

// Why the download was given up, for the log.
struct GiveUp
{
    const char *reason = nullptr;
};

} // namespace

namespace ImageDownloader {

QCoro::Task<std::optional<QByteArray>> fetch(QPointer<QNetworkAccessManager> network, Clock *clock, QUrl url,
    ArtworkAddressRule rule, CancellationToken cancel, double timeout)
{
    if (!network || !clock || cancel.isCancelled())
        co_return std::nullopt;
    if (!rule.permits(url)) {
        qCDebug(lcTonesPaging) << "Refusing to fetch an image from" << url.scheme() << "address";
        co_return std::nullopt;
    }

    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    const OwnedNetworkReply reply(network->get(request));
    const QPointer<QNetworkReply> watched(reply.get());
    auto giveUp = std::make_shared<GiveUp>();
    const auto stop = [watched, giveUp](const char *reason) {
        if (!giveUp->reason)
            giveUp->reason = reason;
        abortReplyLater(watched);
    };

    // Each hop is judged from the address that redirected.
    auto hop = std::make_shared<QUrl>(url);
    QObject::connect(
        reply.get(), &QNetworkReply::redirected, reply.get(), [watched, stop, rule, hop](const QUrl &target) {
            const QUrl resolved = hop->resolved(target);
            if (watched && rule.permitsRedirect(*hop, resolved)) {
                *hop = resolved;
                Q_EMIT watched->redirectAllowed();
            } else {
                stop("redirect to a refused address");
            }
        });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [watched, stop] {
        if (!watched)
            return;
        const QVariant length = watched->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumBytes)
            stop("announced body too large");
    });
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, reply.get(), [stop](qint64 received, qint64) {
            if (received > maximumBytes)
                stop("body too large");
        });

    ZozavSingleShotScheduler timer(*clock);
    timer.schedule(timeout, [watched, stop] {
        if (watched && !watched->isFinished())
            stop("timed out");
    });
    // A cancellation gives up the wait at once rather than through a queued
    // abort: the caches cancel as they go, and the event loop may not turn
    // again to deliver the abort.
    NetworkReplyWait wait(reply.get());
    auto cancellation = cancel.onCancel([wait, giveUp] {
        if (!wait.isWaiting())
            return;
        if (!giveUp->reason)
            giveUp->reason = "cancelled";
        wait.abandon();
    });

    const ReplyWaitEnd waited = co_await wait;
    timer.cancel();
    cancellation.reset();

    // Abandoned without a reason of ours: the network manager went first.
    if (waited == ReplyWaitEnd::Abandoned || !reply || giveUp->reason) {
        qCDebug(lcTonesPaging) << "Image download given up:"
                               << (giveUp->reason ? giveUp->reason : "network gone");
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCDebug(lcTonesPaging) << "Image download failed with status" << status << reply->error();
        co_return std::nullopt;
    }
    QByteArray body = reply->readAll();
    if (body.size() > maximumBytes)
        co_return std::nullopt;
    co_return body;
}

} // namespace ImageDownloader
