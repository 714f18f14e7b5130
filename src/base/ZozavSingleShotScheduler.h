// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"

#include <functional>
#include <memory>

// A re-armable one-shot timer: arming again replaces the pending action.
// The owner keeps it for its life; destroying it cancels what is pending, so
// no action ever runs after its owner is gone.
class ZozavSingleShotScheduler final
{
public:
    explicit ZozavSingleShotScheduler(Clock &clock);

    void schedule(double after, std::function<void()> action);
    void cancel();
    bool isPending() const;

private:
    std::unique_ptr<ClockTimer> m_timer;
};
