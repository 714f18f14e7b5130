// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "KeyringLock.h"

#include <QCoro/QCoroTimer>

#include <chrono>

// A keyring lock a test sets, answering on a later turn of the event loop as
// D-Bus does.  changed() is the test's to emit, as the Secret Service
// announces a lock or an unlock.
class FakeKeyringLock final : public KeyringLock
{
public:
    QCoro::Task<bool> isLocked() override
    {
        ++asked;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return locked;
    }

    bool locked = false;
    int asked = 0;
};
