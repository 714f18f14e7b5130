// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PostedWorkDrain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <deque>

namespace {

std::deque<std::function<void()>> &queue()
{
    static std::deque<std::function<void()>> posted;
    return posted;
}

bool &turnRequested()
{
    static bool requested = false;
    return requested;
}

// Runs what is queued now; work posted while it runs waits for the next
// round.  True when anything ran.
bool runQueued()
{
    turnRequested() = false;
    std::deque<std::function<void()>> taken = std::exchange(queue(), {});
    for (std::function<void()> &work : taken) {
        if (work)
            work();
    }
    return !taken.empty();
}

} // namespace

namespace PostedWorkDrain {

void post(std::function<void()> work)
{
    queue().push_back(std::move(work));
    if (turnRequested())
        return;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        turnRequested() = true;
        QMetaObject::invokeMethod(
            application, [] { runQueued(); }, Qt::QueuedConnection);
    }
}

int pending()
{
    return int(queue().size());
}

bool drain(int maximumRounds)
{
    // Events may lead to events before they lead to work of ours again: a
    // few quiet rounds in a row end the drain, not the first.
    constexpr int quietRoundsToEnd = 3;
    int quietRounds = 0;
    for (int round = 0; round < maximumRounds && quietRounds < quietRoundsToEnd; ++round) {
        const bool ranWork = runQueued();
        // What the work waits on may come from worker threads (decoding,
        // file writes): their results arrive as posted events.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quietRounds = ranWork || !queue().empty() ? 0 : quietRounds + 1;
    }
    return queue().empty();
}

} // namespace PostedWorkDrain
