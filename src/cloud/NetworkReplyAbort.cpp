/*
 * Defers the abort through a queued call on the reply itself, which rechecks that it still exists
 * and runs.
 */
#include "NetworkReplyAbort.h"

#include <QNetworkReply>

void abortReplyLater(const QPointer<QNetworkReply> &reply)
{
    if (!reply)
        return;
    QMetaObject::invokeMethod(
        reply.data(),
        [reply] {
            if (reply && reply->isRunning())
                reply->abort();
        },
        Qt::QueuedConnection);
}
