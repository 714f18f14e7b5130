// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemClock.h"

#include <QTimer>

#include <cmath>

namespace {

// The QTimer is owned by value, so destroying this ClockTimer also destroys its timer, and a
// pending action can no longer fire.
class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer()
    {
        // PreciseTimer asks Qt for millisecond accuracy, which the default coarse timer type does
        // not promise.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    void start(double seconds, bool repeating, std::function<void()> action) override
    {
        m_timer.stop();
        m_action = std::move(action);
        m_repeating = repeating;
        m_timer.setSingleShot(!repeating);
        // Negative seconds start at zero, and part of a millisecond rounds up, so 0.0015 s waits 2
        // ms and never less than asked. The cap at the largest int keeps the conversion from
        // overflowing.
        const double ms = std::ceil(std::max(0.0, seconds) * 1000.0);
        m_timer.start(static_cast<int>(std::min(ms, double(std::numeric_limits<int>::max()))));
    }

    void stop() override
    {
        m_timer.stop();
        m_action = nullptr;
    }

    bool isActive() const override { return m_timer.isActive(); }

private:
    void fire()
    {
        // Copy first: the action may re-arm or destroy this timer.
        auto action = m_action;
        // A one-shot action is cleared before it is called, so an action set by a re-arm inside
        // the call survives. A repeating action stays for the next timeout.
        if (!m_repeating)
            m_action = nullptr;
        if (action)
            action();
    }

    QTimer m_timer;
    std::function<void()> m_action;
    bool m_repeating = false;
};

} // namespace

SystemClock::SystemClock()
{
    m_elapsed.start();
}

double SystemClock::elapsed() const
{
    // Nanoseconds since the constructor started the timer, as seconds: 1,500,000,000 ns gives 1.5.
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

QDateTime SystemClock::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer()
{
    return std::make_unique<QtClockTimer>();
}
