// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_base
#include "ManualClock.h"
#include "ZozavSingleShotScheduler.h"

#include <benchmark/benchmark.h>

// Cost of re-arming a throttle timer on every slider move.
static void BM_RearmSingleShot(benchmark::State &state)
{
    ManualClock clock;
    ZozavSingleShotScheduler scheduler(clock);
    int runs = 0;
    for (auto _ : state) {
        scheduler.schedule(0.05, [&] { ++runs; });
        clock.advance(0.01);
    }
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_RearmSingleShot);

BENCHMARK_MAIN();
