// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <optional>

// The memory that the pictures being decoded at once may take together.
// Each decode reserves what it takes at its peak (ArtworkDecodeCost) before
// it starts, waiting on its worker thread while the others hold too much,
// and gives it back when done: however many threads decode, and whatever
// pictures a page holds, decoding never takes more than the budget at once.
// Safe to use from any thread.
class ArtworkDecodeBudget
{
public:
    // Bytes held until it goes.
    class Reservation
    {
    public:
        Reservation(Reservation &&other) noexcept;
        Reservation &operator=(Reservation &&) = delete;
        ~Reservation();

    private:
        friend class ArtworkDecodeBudget;
        Reservation(ArtworkDecodeBudget *budget, qint64 bytes);
        ArtworkDecodeBudget *m_budget;
        qint64 m_bytes;
    };

    explicit ArtworkDecodeBudget(qint64 bytes);
    ArtworkDecodeBudget(const ArtworkDecodeBudget &) = delete;
    ArtworkDecodeBudget &operator=(const ArtworkDecodeBudget &) = delete;

    // `bytes` of the budget once they are free; nothing, at once, for more
    // than the whole budget.
    std::optional<Reservation> reserve(qint64 bytes);

    qint64 bytes() const { return m_bytes; }
    // The most held at once since the budget was made or this was last reset.
    qint64 mostReserved() const;
    void resetMostReserved();

private:
    void release(qint64 bytes);

    const qint64 m_bytes;
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    qint64 m_reserved = 0;
    qint64 m_mostReserved = 0;
};
