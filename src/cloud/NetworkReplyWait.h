// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <vector>

// How a wait for a reply ended.
enum class ReplyWaitEnd {
    Finished, // the reply finished (with whatever status or error it has)
    Abandoned, // given up before it finished, or deleted with its network
};

// Waits for one network reply inside a coroutine: `co_await wait` gives how
// the wait ended.  A finished reply resumes the task at once, inside its
// `finished` signal.  A wait that is abandoned (its owner is going, its
// caller gave up) or whose reply is deleted first (the network manager went)
// resumes the task on a later turn of the event loop through
// PostedWorkDrain, never inside the call that gave up: by then the owner is
// gone, the task sees so and runs to its end, and its frame is freed instead
// of waiting for ever.
//
// Copies share one wait, so a cancellation or an owner can hold one and
// abandon it.  Main thread only; a wait is awaited once.
class NetworkReplyWait
{
public:
    explicit NetworkReplyWait(QNetworkReply *reply);

    // Ends the wait as Abandoned and aborts the reply when it still runs (its
    // finished signal then resumes nobody).  Nothing once the wait has ended.
    void abandon() const;
    // Aborts the reply now, so it reads and holds nothing more, and ends the
    // wait as Finished; the task resumes on a later turn of the event loop,
    // never inside the signal or timer that decided to abort.  Nothing once
    // the wait has ended.
    void abortNow() const;
    // Not ended yet (whether or not a task is suspended on it).
    bool isWaiting() const;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiting);
    ReplyWaitEnd await_resume() const noexcept;

private:
    struct State;
    static void end(const std::shared_ptr<State> &state, ReplyWaitEnd how);

    std::shared_ptr<State> m_state;
};

// The waits of one owner (a web client): the owner abandons every wait still
// running as it goes, so no task stays suspended on a reply of a client that
// no longer exists.
class NetworkReplyWaits
{
public:
    NetworkReplyWaits() = default;
    NetworkReplyWaits(const NetworkReplyWaits &) = delete;
    NetworkReplyWaits &operator=(const NetworkReplyWaits &) = delete;
    // Abandons the waits still running.
    ~NetworkReplyWaits();

    // A wait for `reply` that abandonAll() gives up.
    NetworkReplyWait track(QNetworkReply *reply);
    void abandonAll();
    // Waits not ended yet.
    int waiting() const;

private:
    std::vector<NetworkReplyWait> m_waits;
};

// A reply owned by the task that sent it: when it goes out of scope a reply
// still running is aborted and the reply is deleted later.  A reply the
// network manager already deleted is simply forgotten.
class OwnedNetworkReply
{
public:
    explicit OwnedNetworkReply(QNetworkReply *reply);
    OwnedNetworkReply(const OwnedNetworkReply &) = delete;
    OwnedNetworkReply &operator=(const OwnedNetworkReply &) = delete;
    ~OwnedNetworkReply();

    // Null once the network manager has deleted it.
    QNetworkReply *get() const { return m_reply.data(); }
    QNetworkReply *operator->() const { return m_reply.data(); }
    QNetworkReply &operator*() const { return *m_reply; }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};
