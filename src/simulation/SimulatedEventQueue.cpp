// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedEventQueue.h"

#include <algorithm>

SimulatedEventQueue::SimulatedEventQueue(Clock &clock)
    : m_clock(clock)
    , m_timer(clock.createTimer())
{
}

// runDue keeps its own copy of this flag, so it can stop after an action that destroyed the queue.
SimulatedEventQueue::~SimulatedEventQueue()
{
    *m_alive = false;
}

void SimulatedEventQueue::post(double delay, std::function<void()> action, const void *tag)
{
    // A negative delay counts as zero.
    postAt(now() + std::max(0.0, delay), std::move(action), tag);
}

void SimulatedEventQueue::postAt(double due, std::function<void()> action, const void *tag)
{
    // The ever-growing order number breaks ties, so actions due at the same instant run in posting
    // order.
    m_items.emplace(Key { std::max(due, now()), m_nextOrder++ }, Item { std::move(action), tag });
    // While running, runDue re-arms once at the end, so posts made by actions do not restart the
    // timer midway.
    if (!m_running)
        arm();
}

void SimulatedEventQueue::cancel(const void *tag)
{
    std::erase_if(m_items, [tag](const auto &entry) { return entry.second.tag == tag; });
    if (!m_running)
        arm();
}

int SimulatedEventQueue::pendingCount(const void *tag) const
{
    return int(std::count_if(
        m_items.begin(), m_items.end(), [tag](const auto &entry) { return entry.second.tag == tag; }));
}

void SimulatedEventQueue::arm()
{
    if (m_items.empty()) {
        m_timer->stop();
        return;
    }
    const double delay = std::max(0.0, m_items.begin()->first.due - now());
    m_timer->start(delay, false, [this] { runDue(); });
}

void SimulatedEventQueue::runDue()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_running = true;
    // Actions posted during this pass with no delay are already due, so they run in the same loop.
    while (!m_items.empty() && m_items.begin()->first.due <= now()) {
        auto it = m_items.begin();
        // The entry is removed before running, so an action that posts or cancels never meets its
        // own entry.
        std::function<void()> action = std::move(it->second.action);
        m_items.erase(it);
        action();
        if (!*alive)
            return; // the action destroyed the queue's owner
    }
    m_running = false;
    arm();
}
