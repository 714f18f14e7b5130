// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CancellationToken.h"
#include "ToneCachedPage.h"

#include <QCoro/QCoroTask>
#include <QFuture>

// A handle of one page load of the page loader, shared by everybody who
// started or joined it.  Waiting never cancels the load: a waiter that gives
// up (through its own token, or by going away) only stops waiting itself;
// the load goes on for the others.  Only the loader's cancelAll() stops it.
class TonePageTask
{
public:
    TonePageTask() = default;
    TonePageTask(QFuture<ToneCachedPage> future, quint64 id)
        : m_future(std::move(future))
        , m_id(id)
    {
    }

    bool isValid() const { return m_id != 0; }
    bool isFinished() const { return m_future.isFinished(); }

    // Waits for the page.  Throws the load's error (the fetch's, or
    // CancelledError after cancelAll()), or CancelledError when `cancel`
    // fires first; the load itself goes on.
    QCoro::Task<ToneCachedPage> value(CancellationToken cancel = {}) const;

    // The same load (handles of one load are equal).
    friend bool operator==(const TonePageTask &a, const TonePageTask &b) { return a.m_id == b.m_id; }

private:
    static QCoro::Task<ToneCachedPage> wait(QFuture<ToneCachedPage> future, CancellationToken cancel);

    QFuture<ToneCachedPage> m_future;
    quint64 m_id = 0;
};
