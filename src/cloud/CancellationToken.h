// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <exception>
#include <functional>
#include <memory>

// Thrown when a request is given up because its caller cancelled it.
class CancelledError final : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// A caller's way to give up work it started.  Copies share one state:
// cancelling any copy cancels them all.  Work that supports cancellation
// subscribes with onCancel() while it waits and checks isCancelled() after
// each wait.  Main thread only.
class CancellationToken
{
public:
    CancellationToken();

    // Marks the token cancelled and runs every subscribed action once, in
    // the order they subscribed.  Later calls do nothing.
    void cancel();
    bool isCancelled() const;

    // Runs `action` when the token is cancelled (at once when it already is)
    // for as long as the returned handle lives.
    [[nodiscard]] std::shared_ptr<void> onCancel(std::function<void()> action) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
