// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NetworkReplyWait.h"

#include "PostedWorkDrain.h"

#include <QNetworkReply>

#include <algorithm>

struct NetworkReplyWait::State
{
    QPointer<QNetworkReply> reply;
    std::coroutine_handle<> waiting;
    bool ended = false;
    // Resume through the event loop even when the reply finished (abortNow).
    bool resumeLater = false;
    ReplyWaitEnd how = ReplyWaitEnd::Finished;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;
};

NetworkReplyWait::NetworkReplyWait(QNetworkReply *reply)
    : m_state(std::make_shared<State>())
{
    m_state->reply = reply;
    if (!reply) {
        m_state->ended = true;
        m_state->how = ReplyWaitEnd::Abandoned;
    } else if (reply->isFinished()) {
        m_state->ended = true;
    }
}

void NetworkReplyWait::end(const std::shared_ptr<State> &state, ReplyWaitEnd how)
{
    if (state->ended)
        return;
    state->ended = true;
    state->how = how;
    QObject::disconnect(state->finished);
    QObject::disconnect(state->destroyed);
    const std::coroutine_handle<> waiting = std::exchange(state->waiting, {});
    if (!waiting)
        return;
    if (how == ReplyWaitEnd::Finished && !state->resumeLater)
        waiting.resume();
    else
        PostedWorkDrain::post([waiting] { waiting.resume(); });
}

void NetworkReplyWait::abandon() const
{
    if (m_state->ended)
        return;
    // Ended first, so the finished signal of the abort resumes nobody.
    const QPointer<QNetworkReply> reply = m_state->reply;
    end(m_state, ReplyWaitEnd::Abandoned);
    if (reply && reply->isRunning())
        reply->abort();
}

void NetworkReplyWait::abortNow() const
{
    if (m_state->ended)
        return;
    m_state->resumeLater = true;
    // The abort finishes the reply at once, its finished signal ending the
    // wait; a reply that finished unseen ends it here.
    const QPointer<QNetworkReply> reply = m_state->reply;
    if (reply && reply->isRunning())
        reply->abort();
    end(m_state, ReplyWaitEnd::Finished);
}

bool NetworkReplyWait::isWaiting() const
{
    return !m_state->ended;
}

bool NetworkReplyWait::await_ready() const noexcept
{
    return m_state->ended;
}

void NetworkReplyWait::await_suspend(std::coroutine_handle<> waiting)
{
    m_state->waiting = waiting;
    QNetworkReply *reply = m_state->reply.data();
    // The state is held weakly: a reply outliving the wait keeps nothing.
    const std::weak_ptr<State> weak = m_state;
    m_state->finished = QObject::connect(reply, &QNetworkReply::finished, reply, [weak] {
        if (const auto state = weak.lock())
            end(state, ReplyWaitEnd::Finished);
    });
    m_state->destroyed = QObject::connect(reply, &QObject::destroyed, [weak] {
        if (const auto state = weak.lock())
            end(state, ReplyWaitEnd::Abandoned);
    });
}

ReplyWaitEnd NetworkReplyWait::await_resume() const noexcept
{
    return m_state->how;
}

NetworkReplyWaits::~NetworkReplyWaits()
{
    abandonAll();
}

NetworkReplyWait NetworkReplyWaits::track(QNetworkReply *reply)
{
    m_waits.erase(std::remove_if(m_waits.begin(), m_waits.end(),
                      [](const NetworkReplyWait &wait) { return !wait.isWaiting(); }),
        m_waits.end());
    m_waits.emplace_back(reply);
    return m_waits.back();
}

void NetworkReplyWaits::abandonAll()
{
    // Taken out first: abandoning aborts replies, whose signals may reach
    // code that tracks new ones.
    std::vector<NetworkReplyWait> waits = std::exchange(m_waits, {});
    for (const NetworkReplyWait &wait : waits)
        wait.abandon();
}

int NetworkReplyWaits::waiting() const
{
    return int(std::count_if(
        m_waits.begin(), m_waits.end(), [](const NetworkReplyWait &wait) { return wait.isWaiting(); }));
}

OwnedNetworkReply::OwnedNetworkReply(QNetworkReply *reply)
    : m_reply(reply)
{
}

OwnedNetworkReply::~OwnedNetworkReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect();
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
}
