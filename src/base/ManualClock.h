// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <memory>

// Virtual time for tests.  Nothing runs until the test advances the clock;
// then every action that falls due runs in time order, and actions due at the
// same instant run in the order they were armed.  Actions armed while the
// clock advances run in the same advance when they fall due within it.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ~ManualClock() override;

    double elapsed() const override { return m_now; }
    QDateTime currentDateTime() const override;
    std::unique_ptr<ClockTimer> createTimer() override;

    // Moves time forward by `seconds`, running what falls due.
    void advance(double seconds);
    // Runs what is due now without moving time.
    void runDue() { advance(0); }
    void setCurrentDateTime(const QDateTime &dateTime);
    // Number of armed timers.
    int pendingCount() const { return int(m_queue.size()); }
    // Seconds until the next armed timer falls due, or -1 when none is armed.
    double nextDue() const;

private:
    friend class ManualClockTimer;
    struct Key
    {
        double due;
        std::uint64_t order;
        bool operator<(const Key &other) const
        {
            return due < other.due || (due == other.due && order < other.order);
        }
    };
    class Timer;

    Key enqueue(double due, Timer *timer);
    void dequeue(const Key &key);

    double m_now = 0;
    std::uint64_t m_nextOrder = 0;
    QDateTime m_dateBase;
    // m_dateBase as milliseconds since the epoch, when it is valid.
    qint64 m_dateBaseMSecs = 0;
    double m_dateBaseElapsed = 0;
    std::map<Key, Timer *> m_queue;
    std::shared_ptr<bool> m_alive;
};
