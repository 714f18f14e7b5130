// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoundedReplyBody.h"

#include "ReplyContentDecoder.h"

#include <QNetworkReply>
#include <QPointer>

#include <optional>

struct BoundedReplyBody::State
{
    State(QNetworkReply *reply, qint64 limit, NetworkReplyWait wait)
        : reply(reply)
        , limit(limit)
        , wait(std::move(wait))
        // Asked for by the caller, the encodings are the body's to undo: the
        // network manager undoes only those it asked for itself.
        , decodes(reply && reply->request().hasRawHeader("Accept-Encoding"))
    {
    }

    QPointer<QNetworkReply> reply;
    qint64 limit = 0;
    NetworkReplyWait wait;
    bool decodes = false;
    // Made at the first bytes, when the headers that tell the encoding are in.
    std::optional<ReplyContentDecoder> decoder;
    qint64 received = 0; // as they came over the network, before decoding
    QByteArray body;
    bool tooLarge = false;
    bool unreadable = false;

    // Takes what has arrived; past the limit, drops it and ends the reply.
    // The limit holds both for the bytes that arrive (a stream that decodes
    // to nothing may not run on for ever) and for what they decode to.
    void readAvailable()
    {
        if (tooLarge || !reply || !reply->isOpen())
            return;
        const QByteArray encoded = reply->read(limit + 1 - received);
        if (encoded.isEmpty())
            return;
        received += encoded.size();
        if (received > limit) {
            refuse();
            return;
        }
        if (!decoder)
            decoder.emplace(decodes ? reply->rawHeader("Content-Encoding") : QByteArray());
        if (unreadable)
            return;
        switch (decoder->decode(encoded, body, limit)) {
        case ReplyContentDecoder::Outcome::Decoded:
            break;
        case ReplyContentDecoder::Outcome::TooLarge:
            refuse();
            break;
        case ReplyContentDecoder::Outcome::Unreadable:
            unreadable = true;
            body = QByteArray();
            break;
        }
    }

    void refuse()
    {
        tooLarge = true;
        body = QByteArray();
        wait.abortNow();
    }
};

void BoundedReplyBody::prepare(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", ReplyContentDecoder::acceptedEncodings);
}

BoundedReplyBody::BoundedReplyBody(QNetworkReply *reply, qint64 limit, NetworkReplyWait wait)
    : m_state(std::make_shared<State>(reply, limit, std::move(wait)))
{
    if (!reply)
        return;
    Q_ASSERT_X(m_state->decodes, "BoundedReplyBody", "the request was not prepared");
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
    State &state = *m_state;
    if (state.tooLarge || state.unreadable || (state.decoder && !state.decoder->isComplete()))
        return QByteArray();
    return std::exchange(state.body, QByteArray());
}
