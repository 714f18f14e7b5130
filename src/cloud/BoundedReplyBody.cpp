// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoundedReplyBody.h"

#include <QNetworkReply>
#include <QPointer>

struct BoundedReplyBody::State
{
    QPointer<QNetworkReply> reply;
    qint64 limit = 0;
    NetworkReplyWait wait;
    QByteArray body;
    bool tooLarge = false;

    // Takes what has arrived; past the limit, drops it and ends the reply.
    void readAvailable()
    {
        if (tooLarge || !reply)
            return;
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit)
            refuse();
    }

    void refuse()
    {
        tooLarge = true;
        body = QByteArray();
        wait.abortNow();
    }
};

BoundedReplyBody::BoundedReplyBody(QNetworkReply *reply, qint64 limit, NetworkReplyWait wait)
    : m_state(std::make_shared<State>(State { reply, limit, std::move(wait), {}, false }))
{
    if (!reply)
        return;
    reply->setReadBufferSize(readBufferBytes);
    // Weakly held: a reply that outlives its reader keeps nothing alive.
    const std::weak_ptr<State> weak = m_state;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        const auto state = weak.lock();
        if (!state || state->tooLarge || !state->reply)
            return;
        const QVariant length = state->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > state->limit)
            state->refuse();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [weak] {
        if (const auto state = weak.lock())
            state->readAvailable();
    });
}

qint64 BoundedReplyBody::limit() const
{
    return m_state->limit;
}

bool BoundedReplyBody::isTooLarge() const
{
    return m_state->tooLarge;
}

QByteArray BoundedReplyBody::take() const
{
    m_state->readAvailable();
    return m_state->tooLarge ? QByteArray() : std::exchange(m_state->body, QByteArray());
}
