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
    QByteArray undecoded; // read, and left for the next turn to decode
    bool continuing = false; // the next turn is to decode it
    std::weak_ptr<State> weak; // itself
    QByteArray body;
    bool tooLarge = false;
    bool unreadable = false;

    // Takes what has arrived; past the limit, drops it and ends the reply.
    // The limit holds both for the bytes that arrive (a stream that decodes
    // to nothing may not run on for ever) and for what they decode to.  A
    // turn of the event loop decodes at most decodedBytesATurn, unless
    // `wholly` (the reply has finished): what arrived beyond that waits for
    // the next turn, and meanwhile nothing more is read, so the network
    // waits too.
    void readAvailable(bool wholly = false)
    {
        if (tooLarge || !reply || !reply->isOpen())
            return;
        if (!decoder)
            decoder.emplace(decodes ? reply->rawHeader("Content-Encoding") : QByteArray());
        qint64 decodedThisTurn = 0;
        for (;;) {
            if (undecoded.isEmpty() && !decoder->holdsOutput()) {
                undecoded = reply->read(limit + 1 - received);
                received += undecoded.size();
                if (received > limit) {
                    refuse();
                    return;
                }
                if (undecoded.isEmpty())
                    return;
            }
            if (unreadable) {
                undecoded.clear();
                continue;
            }
            if (!wholly && decodedThisTurn >= decodedBytesATurn) {
                continueNextTurn();
                return;
            }
            const qsizetype before = body.size();
            const bool given = !undecoded.isEmpty();
            const ReplyContentDecoder::Step step = decoder->decodeSome(
                undecoded, body, limit, wholly ? limit + 1 : decodedBytesATurn - decodedThisTurn);
            decodedThisTurn += body.size() - before;
            undecoded.remove(0, step.used);
            if (step.outcome == ReplyContentDecoder::Outcome::TooLarge) {
                refuse();
                return;
            }
            // (Bytes given that lead nowhere are as broken as a broken stream.)
            const bool stuck = given && step.used == 0 && body.size() == before;
            if (step.outcome == ReplyContentDecoder::Outcome::Unreadable || stuck) {
                unreadable = true;
                undecoded.clear();
                body = QByteArray();
            }
        }
    }

    void continueNextTurn()
    {
        if (continuing || !reply)
            return;
        continuing = true;
        QMetaObject::invokeMethod(
            reply.data(),
            [weak = weak] {
                if (const auto state = weak.lock()) {
                    state->continuing = false;
                    state->readAvailable();
                }
            },
            Qt::QueuedConnection);
    }

    void refuse()
    {
        tooLarge = true;
        body = QByteArray();
        undecoded = QByteArray();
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
    m_state->weak = m_state;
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
    m_state->readAvailable(true);
    State &state = *m_state;
    if (state.tooLarge || state.unreadable || (state.decoder && !state.decoder->isComplete()))
        return QByteArray();
    return std::exchange(state.body, QByteArray());
}
