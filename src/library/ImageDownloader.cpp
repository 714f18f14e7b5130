// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageDownloader.h"

#include "BoundedReplyBody.h"
#include "LibraryLogging.h"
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
        qCDebug(lcLibrary) << "Refusing to fetch an image from" << url.scheme() << "address";
        co_return std::nullopt;
    }

    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    BoundedReplyBody::prepare(request);
    const OwnedNetworkReply reply(network->get(request));
    const QPointer<QNetworkReply> watched(reply.get());
    NetworkReplyWait wait(reply.get());
    // Read as it comes, and given up the moment it runs past the limit.
    const BoundedReplyBody body(reply.get(), maximumBytes, wait);
    auto giveUp = std::make_shared<GiveUp>();
    // At once (the reply reads nothing more); the task resumes on a later turn.
    const auto stop = [wait, giveUp](const char *reason) {
        if (!giveUp->reason)
            giveUp->reason = reason;
        wait.abortNow();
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

    ZozavSingleShotScheduler timer(*clock);
    timer.schedule(timeout, [watched, stop] {
        if (watched && !watched->isFinished())
            stop("timed out");
    });
    // A cancellation gives up the wait at once, the task resuming through
    // PostedWorkDrain: the caches cancel as they go, and the event loop may
    // not turn again.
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

    if (body.isTooLarge() && !giveUp->reason)
        giveUp->reason = "body too large";
    // Abandoned without a reason of ours: the network manager went first.
    if (waited == ReplyWaitEnd::Abandoned || !reply || giveUp->reason) {
        qCDebug(lcLibrary) << "Image download given up:"
                           << (giveUp->reason ? giveUp->reason : "network gone");
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCDebug(lcLibrary) << "Image download failed with status" << status << reply->error();
        co_return std::nullopt;
    }
    QByteArray data = body.take();
    if (body.isTooLarge())
        co_return std::nullopt;
    co_return data;
}

} // namespace ImageDownloader
