// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A tone send held back until the line is free: what the tone reads ask of
// it when a read they waited for turns out to have stopped half-way.
class ZozavWaitingSend
{
public:
    virtual ~ZozavWaitingSend() = default;

    virtual bool hasWaitingSend() const = 0;
    // Lets the waiting send go, or arranges to try again soon.
    virtual void offerWaitingSend() = 0;
};
