// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A Bluetooth log store that keeps its entries for assertions.  Header only:
// a test that uses it links the connection library.

#include "BLELogStore.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

// Keeps every entry instead of writing it.
class RecordingLogStore final : public BLELogStore
{
public:
    explicit RecordingLogStore(Clock &clock)
        : BLELogStore(clock, QString(), false)
    {
    }

    void append(const Entry &entry) override
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
    }

    QList<Entry> entries() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // "category/event" of every entry, in order.
    QStringList names() const
    {
        QStringList result;
        for (const Entry &entry : entries())
            result.append(entry.category + QLatin1Char('/') + entry.event);
        return result;
    }
    QList<Entry> named(const QString &category, const QString &event) const
    {
        QList<Entry> result;
        for (const Entry &entry : entries()) {
            if (entry.category == category && entry.event == event)
                result.append(entry);
        }
        return result;
    }

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
