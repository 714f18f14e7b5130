// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"

#include <functional>
#include <memory>

// A repeating timer: fires every interval until cancelled or re-armed;
// re-arming replaces the running timer.
class ZozavRepeatingTimerScheduler final
{
public:
    explicit ZozavRepeatingTimerScheduler(Clock &clock);

    void schedule(double interval, std::function<void()> action);
    void cancel();
    bool isActive() const;

private:
    std::unique_ptr<ClockTimer> m_timer;
};
