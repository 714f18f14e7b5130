// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The remembered amp in memory, with a count of how often it was cleared.
// Header only: a test that uses it links the connection library.

#include "ZozavSavedAmpStore.h"

#include <optional>

class MemorySavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    std::optional<ZozavSavedAmp> amp;
    int clears = 0;

    std::optional<ZozavSavedAmp> load() const override { return amp; }
    void save(const ZozavSavedAmp &saved) override { amp = saved; }
    void clear() override
    {
        amp.reset();
        ++clears;
    }
};
