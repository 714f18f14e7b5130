// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Clock.h"

#include <QElapsedTimer>

// Real time: QElapsedTimer for the monotonic clock and one owned QTimer per
// ClockTimer.
class SystemClock final : public Clock
{
public:
    SystemClock();
    double elapsed() const override;
    QDateTime currentDateTime() const override;
    std::unique_ptr<ClockTimer> createTimer() override;

private:
    QElapsedTimer m_elapsed;
};
