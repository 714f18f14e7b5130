// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// The one timeline of a simulated Bluetooth world: every callback that the
// simulated central, peripherals and amps deliver is posted here and runs
// later through the clock, never inside the call that caused it.  Actions due
// at the same instant run in the order they were posted; an action posted
// with no delay while the queue runs still runs in the same pass.  On a
// ManualClock nothing happens until the test advances the clock.
class SimulatedEventQueue
{
public:
    explicit SimulatedEventQueue(Clock &clock);
    ~SimulatedEventQueue();
    SimulatedEventQueue(const SimulatedEventQueue &) = delete;
    SimulatedEventQueue &operator=(const SimulatedEventQueue &) = delete;

    Clock &clock() const { return m_clock; }
    double now() const { return m_clock.elapsed(); }

    // Runs `action` `delay` seconds from now.  `tag` groups actions so that
    // they can be cancelled together (null: no group).
    void post(double delay, std::function<void()> action, const void *tag = nullptr);
    // Runs `action` at the absolute time `due` (not before now).
    void postAt(double due, std::function<void()> action, const void *tag = nullptr);
    // Drops every pending action posted with `tag`.
    void cancel(const void *tag);
    int pendingCount() const { return int(m_items.size()); }
    int pendingCount(const void *tag) const;

private:
    struct Key
    {
        double due;
        std::uint64_t order;
        bool operator<(const Key &other) const
        {
            return due < other.due || (due == other.due && order < other.order);
        }
    };
    struct Item
    {
        std::function<void()> action;
        const void *tag;
    };

    void arm();
    void runDue();

    Clock &m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    std::map<Key, Item> m_items;
    std::uint64_t m_nextOrder = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_running = false;
};
