// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavSingleShotScheduler.h"

ZozavSingleShotScheduler::ZozavSingleShotScheduler(Clock &clock)
    : m_timer(clock.createTimer())
{
}

void ZozavSingleShotScheduler::schedule(double after, std::function<void()> action)
{
    // false asks for a one-shot timer. Re-arming reuses the same timer, so the new action takes
    // the old one's place.
    m_timer->start(after, false, std::move(action));
}

void ZozavSingleShotScheduler::cancel()
{
    m_timer->stop();
}

// Pending while the timer still counts down; once a one-shot timer fires, it reports inactive.
bool ZozavSingleShotScheduler::isPending() const
{
    return m_timer->isActive();
}
