// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <list>

// Decoded pictures by key, bounded both in number and in bytes (a picture
// costs its QImage::sizeInBytes()).  Past either bound the pictures used
// least recently go first; a picture larger than the whole byte budget is
// not kept at all.  Finding a picture counts as using it.
class ImageMemoryCache
{
public:
    ImageMemoryCache(qsizetype maximumCount, qint64 maximumBytes);

    // The picture under `key`, or null; a found one becomes the most recent.
    const QImage *object(const QString &key);
    bool contains(const QString &key) const { return m_index.contains(key); }
    // Keeps the picture as the most recent, replacing one under the same key.
    void insert(const QString &key, const QImage &image);
    void clear();

    // The keys held, most recently used first.
    QStringList keys() const;
    qsizetype count() const { return m_index.size(); }
    qint64 totalBytes() const { return m_totalBytes; }
    qsizetype maximumCount() const { return m_maximumCount; }
    qint64 maximumBytes() const { return m_maximumBytes; }

private:
    struct Entry
    {
        QString key;
        QImage image;
        qint64 bytes = 0;
    };
    using Entries = std::list<Entry>; // most recent first

    void remove(Entries::iterator entry);

    qsizetype m_maximumCount;
    qint64 m_maximumBytes;
    Entries m_entries;
    QHash<QString, Entries::iterator> m_index;
    qint64 m_totalBytes = 0;
};
