// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageCache.h"

#include "ToneImageAddress.h"
#include "ToneImageFiles.h"

// Serves pictures to the image views through an ImageMemoryDiskCache: one it owns, built from the
// network, clock, rule and folder, or a shared one it only points at. Each request normalizes the
// address, awaits the cache's load, and keeps the picture but not where it came from.
ImageCache::ImageCache(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent)
    : ImageCache(network, clock, rule, ToneImageFiles::defaultFolder(), parent)
{
}

ImageCache::ImageCache(
    QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder, QObject *parent)
    : QObject(parent)
    , m_ownCache(std::make_unique<ImageMemoryDiskCache>(network, clock, rule, std::move(folder)))
    , m_cache(m_ownCache.get())
{
}

ImageCache::ImageCache(ImageMemoryDiskCache &shared, QObject *parent)
    : QObject(parent)
    , m_cache(&shared)
{
}

ImageCache::~ImageCache() = default;

QCoro::Task<std::optional<QImage>> ImageCache::image(QUrl url)
{
    // A static coroutine holding a guarded pointer, so a cache destroyed before the task runs
    // yields nothing rather than touching a dead object.
    return imageFrom(QPointer<ImageCache>(this), std::move(url));
}

QCoro::Task<std::optional<QImage>> ImageCache::imageFrom(QPointer<ImageCache> self, QUrl url)
{
    const std::optional<QUrl> address = ToneImageAddress::normalized(url.toString(QUrl::FullyEncoded));
    if (!address || !self)
        co_return std::nullopt;
    ImageMemoryDiskCache::Lookup found = co_await self->m_cache->load(*address);
    co_return std::move(found.image);
}
