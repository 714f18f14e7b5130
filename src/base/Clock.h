// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A timer armed through a Clock.  Arming again replaces whatever was armed;
// destroying the timer disarms it.  Actions run on the thread that owns the
// clock (the main thread in the application).
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    // Runs `action` once after `seconds`, or every `seconds` when `repeating`.
    virtual void start(double seconds, bool repeating, std::function<void()> action) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The one seam between the application and time.  The application runs on a
// SystemClock; tests run on a ManualClock and advance virtual time.
class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic clock; only differences are meaningful.
    virtual double elapsed() const = 0;
    // The wall-clock date and time, in local time.
    virtual QDateTime currentDateTime() const = 0;
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;
};
