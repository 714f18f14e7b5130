// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavRepeatingTimerScheduler.h"

// The one timer made here serves every schedule call for this scheduler's life.
ZozavRepeatingTimerScheduler::ZozavRepeatingTimerScheduler(Clock &clock)
    : m_timer(clock.createTimer())
{
}

void ZozavRepeatingTimerScheduler::schedule(double interval, std::function<void()> action)
{
    // true asks for a repeating timer. With the QtClockTimer shown, start first stops a running
    // timer and replaces its action.
    m_timer->start(interval, true, std::move(action));
}

void ZozavRepeatingTimerScheduler::cancel()
{
    m_timer->stop();
}

bool ZozavRepeatingTimerScheduler::isActive() const
{
    return m_timer->isActive();
}
