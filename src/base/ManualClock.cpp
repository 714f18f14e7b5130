// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManualClock.h"

#include <optional>

// Holds at most one queue entry, under m_key. The clock's map points back at this object, so the
// destructor's stop removes that entry.
class ManualClock::Timer final : public ClockTimer
{
public:
    Timer(ManualClock *clock, std::shared_ptr<bool> alive)
        : m_clock(clock)
        , m_alive(std::move(alive))
    {
    }
    ~Timer() override { stop(); }

    void start(double seconds, bool repeating, std::function<void()> action) override
    {
        stop();
        // A negative delay counts as zero: the action falls due now but runs only on the next
        // advance or runDue.
        m_interval = std::max(0.0, seconds);
        m_repeating = repeating;
        m_action = std::move(action);
        // The running order counter makes timers due at the same instant fire in arming order.
        m_key = m_clock->enqueue(m_clock->m_now + m_interval, this);
    }

    void stop() override
    {
        if (m_key && *m_alive)
            m_clock->dequeue(*m_key);
        m_key.reset();
        m_action = nullptr;
    }

    bool isActive() const override { return m_key.has_value(); }

    // Called by the clock once the queue entry has been removed.
    void fire(double due)
    {
        m_key.reset();
        // Copied so that start or stop from inside the action cannot destroy the running function.
        // Re-arming first lets the action cancel the repeat.
        auto action = m_action;
        // Counts from `due`, not m_now: a 1 s timer due at 3.0 next falls due at 4.0 even when
        // advance overshot. A zero interval becomes 1e-9.
        if (m_repeating) {
            // A repeating timer keeps its phase, like a run-loop timer.
            m_key = m_clock->enqueue(due + std::max(m_interval, 1e-9), this);
        } else {
            m_action = nullptr;
        }
        if (action)
            action();
    }

private:
    ManualClock *m_clock;
    std::shared_ptr<bool> m_alive;
    std::optional<Key> m_key;
    std::function<void()> m_action;
    double m_interval = 0;
    bool m_repeating = false;
};

ManualClock::ManualClock(QDateTime start)
    : m_alive(std::make_shared<bool>(true))
{
    setCurrentDateTime(start);
}

ManualClock::~ManualClock()
{
    *m_alive = false;
}

QDateTime ManualClock::currentDateTime() const
{
    const qint64 sinceBase = qint64((m_now - m_dateBaseElapsed) * 1000.0);
    if (!m_dateBase.isValid())
        return m_dateBase.addMSecs(sinceBase);
    // What addMSecs gives, with the base's instant worked out once instead of
    // on every reading: one local-time conversion per reading, as the system
    // clock does.
    QDateTime now = m_dateBase;
    now.setMSecsSinceEpoch(m_dateBaseMSecs + sinceBase);
    return now;
}

void ManualClock::setCurrentDateTime(const QDateTime &dateTime)
{
    m_dateBase = dateTime;
    m_dateBaseMSecs = dateTime.isValid() ? dateTime.toMSecsSinceEpoch() : 0;
    // Ties the base to the current virtual time, so only later advances move the date on.
    m_dateBaseElapsed = m_now;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer()
{
    return std::make_unique<Timer>(this, m_alive);
}

ManualClock::Key ManualClock::enqueue(double due, Timer *timer)
{
    Key key { due, m_nextOrder++ };
    m_queue.emplace(key, timer);
    return key;
}

void ManualClock::dequeue(const Key &key)
{
    m_queue.erase(key);
}

double ManualClock::nextDue() const
{
    if (m_queue.empty())
        return -1;
    return std::max(0.0, m_queue.begin()->first.due - m_now);
}

void ManualClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    // Guard against a zero-interval repeating timer spinning forever.
    for (int guard = 0; guard < 10'000'000 && !m_queue.empty(); ++guard) {
        auto it = m_queue.begin();
        if (it->first.due > target)
            break;
        const Key key = it->first;
        Timer *timer = it->second;
        m_queue.erase(it);
        // While an action runs, elapsed and currentDateTime read its due instant, not the target.
        m_now = std::max(m_now, key.due);
        timer->fire(key.due);
    }
    // The guard caps one advance at ten million firings. Time still lands on the target, and any
    // entries still due stay queued.
    m_now = target;
}
