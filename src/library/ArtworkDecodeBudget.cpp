// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkDecodeBudget.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>

ArtworkDecodeBudget::Reservation::Reservation(ArtworkDecodeBudget *budget, qint64 bytes)
    : m_budget(budget)
    , m_bytes(bytes)
{
}

// The moved-from reservation loses its budget pointer, so only this one gives the bytes back.
ArtworkDecodeBudget::Reservation::Reservation(Reservation &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(other.m_bytes)
{
}

ArtworkDecodeBudget::Reservation::~Reservation()
{
    if (m_budget)
        m_budget->release(m_bytes);
}

ArtworkDecodeBudget::ArtworkDecodeBudget(qint64 bytes)
    : m_bytes(bytes)
{
}

std::optional<ArtworkDecodeBudget::Reservation> ArtworkDecodeBudget::reserve(qint64 bytes)
{
    // This is checked before locking because a request above the whole budget could never be met
    // and would wait forever; a negative request then holds nothing.
    if (bytes > m_bytes)
        return std::nullopt;
    bytes = std::max<qint64>(bytes, 0);
    QMutexLocker lock(&m_mutex);
    // Rechecks after each wake, since wakeAll wakes every waiter and another may take the freed
    // bytes first.
    while (m_reserved + bytes > m_bytes)
        m_released.wait(&m_mutex);
    m_reserved += bytes;
    m_mostReserved = std::max(m_mostReserved, m_reserved);
    return Reservation(this, bytes);
}

void ArtworkDecodeBudget::release(qint64 bytes)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_reserved -= bytes;
    }
    // Waiters are woken after the lock is let go, and each one rechecks its own request.
    m_released.wakeAll();
}

qint64 ArtworkDecodeBudget::mostReserved() const
{
    const QMutexLocker lock(&m_mutex);
    return m_mostReserved;
}

void ArtworkDecodeBudget::resetMostReserved()
{
    const QMutexLocker lock(&m_mutex);
    // Resets to what is held now, not to 0, because those bytes are still reserved.
    m_mostReserved = m_reserved;
}
