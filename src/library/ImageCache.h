// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ImageMemoryDiskCache.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;

// The pictures of the browser's image views, one address at a time: from
// memory, the artwork folder or the network, one download per address at a
// time (ImageMemoryDiskCache).  The address goes through
// ToneImageAddress::normalized first, so only http(s) is fetched.  The
// application's shares its cache with the page warm-up, so a page's pictures
// are decoded and held once.  Main thread only.
class ImageCache final : public QObject
{
    Q_OBJECT

public:
    // A cache of its own that keeps its files in
    // ToneImageFiles::defaultFolder() unless given a folder, decodes whole
    // pictures and fetches only what `rule` permits.  `network` and `clock`
    // must outlive the cache.
    ImageCache(
        QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent = nullptr);
    ImageCache(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder,
        QObject *parent = nullptr);
    // Pictures from `shared`, which must outlive the cache.
    explicit ImageCache(ImageMemoryDiskCache &shared, QObject *parent = nullptr);
    ~ImageCache() override;

    // The picture, or nothing when it cannot be had.  Never fails.
    QCoro::Task<std::optional<QImage>> image(QUrl url);
    // The picture when memory holds it, by its ToneImageAddress::key (a use,
    // as a load would be); nothing when it has to be loaded.
    std::optional<QImage> memoryImage(const QString &key) { return m_cache->permittedMemoryImage(key); }

    const QString &folder() const { return m_cache->folder(); }
    // The cache it serves from (its own, or the one it was given).
    ImageMemoryDiskCache &cache() { return *m_cache; }

private:
    static QCoro::Task<std::optional<QImage>> imageFrom(QPointer<ImageCache> self, QUrl url);

    std::unique_ptr<ImageMemoryDiskCache> m_ownCache;
    ImageMemoryDiskCache *m_cache;
};
