// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFuture>
#include <QPromise>

#include <memory>

// Runs asynchronous units of work one after another, in the order they took
// their place.  A unit takes a ticket (at once, which fixes its place), waits
// for `ready`, does its work and ends its turn by letting the ticket go.
//
//     SerialLane::Ticket ticket = lane.take();
//     co_await ticket.ready;
//     ... work with awaits in between ...
//     // the turn ends when `ticket` is destroyed
//
// A ticket does not refer to the lane, so it may outlive it.  Main thread only.
class SerialLane
{
public:
    // One place in the lane; ends its turn when destroyed or on end().
    class Turn
    {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<QPromise<void>> done);
        Turn(Turn &&other) noexcept = default;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

        // Lets the next unit go.  Further calls do nothing.
        void end();

    private:
        std::shared_ptr<QPromise<void>> m_done;
    };

    struct Ticket
    {
        Turn turn;
        // Finishes when every unit that took its place earlier has ended.
        QFuture<void> ready;
    };

    SerialLane();

    Ticket take();
    // True while some unit holds or awaits a turn.
    bool isBusy() const;

private:
    QFuture<void> m_tail;
};
