// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageMemoryCache.h"

// Keeps pictures in a list, most recent first, with a hash from key to list iterator so finding
// and removing need no search. insert evicts from the back until both bounds fit, and remove is
// the one path that takes an entry out of list, index and byte total together.
ImageMemoryCache::ImageMemoryCache(qsizetype maximumCount, qint64 maximumBytes)
    : m_maximumCount(maximumCount)
    , m_maximumBytes(maximumBytes)
{
}

const QImage *ImageMemoryCache::object(const QString &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return nullptr;
    // splice moves the node without copying it, so the iterators held in the index stay valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return &m_entries.front().image;
}

void ImageMemoryCache::insert(const QString &key, const QImage &image)
{
    if (const auto found = m_index.constFind(key); found != m_index.cend())
        remove(*found);
    const qint64 bytes = image.sizeInBytes();
    // Checked after the old entry went, so a too-large replacement leaves the key absent.
    if (bytes > m_maximumBytes || m_maximumCount <= 0)
        return;
    while (!m_entries.empty() && (count() >= m_maximumCount || m_totalBytes + bytes > m_maximumBytes))
        remove(std::prev(m_entries.end()));
    m_entries.push_front(Entry { key, image, bytes });
    m_index.insert(key, m_entries.begin());
    m_totalBytes += bytes;
}

QStringList ImageMemoryCache::keys() const
{
    QStringList keys;
    keys.reserve(count());
    for (const Entry &entry : m_entries)
        keys.append(entry.key);
    return keys;
}

void ImageMemoryCache::clear()
{
    m_entries.clear();
    m_index.clear();
    m_totalBytes = 0;
}

void ImageMemoryCache::remove(Entries::iterator entry)
{
    m_totalBytes -= entry->bytes;
    m_index.remove(entry->key);
    m_entries.erase(entry);
}
