// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SerialLane.h"

#include <utility>

SerialLane::Turn::Turn(std::shared_ptr<QPromise<void>> done)
    : m_done(std::move(done))
{
}

SerialLane::Turn &SerialLane::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        // The turn held before the move is ended first, so the unit waiting on it is let go rather
        // than left waiting.
        end();
        m_done = std::move(other.m_done);
    }
    return *this;
}

SerialLane::Turn::~Turn()
{
    end();
}

void SerialLane::Turn::end()
{
    if (m_done) {
        m_done->finish();
        m_done.reset();
    }
}

// A finished future as the tail, so the first ticket's ready is finished at once.
SerialLane::SerialLane()
    : m_tail(QtFuture::makeReadyFuture())
{
}

SerialLane::Ticket SerialLane::take()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The new promise becomes the tail, and the ticket waits on the old tail, so each unit waits
    // on the unit that took its place just before it.
    QFuture<void> previous = std::exchange(m_tail, done->future());
    return Ticket { Turn(std::move(done)), std::move(previous) };
}

bool SerialLane::isBusy() const
{
    // Tells only whether the turn of the latest ticket taken has ended.
    return !m_tail.isFinished();
}
