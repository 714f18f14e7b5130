// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CachedAsyncImage.h"

#include "ImageCache.h"

CachedAsyncImage::CachedAsyncImage(ImageCache *cache, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
{
}

void CachedAsyncImage::setUrl(const std::optional<QUrl> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    // Each new address gets a new generation. A load started under generation 3 that finishes
    // after the address moved to 4 is dropped in load.
    ++m_generation;
    // The old picture goes at once, so it never shows under the new address.
    setImage({});
    if (!m_url || !m_cache) {
        setLoading(false);
        return;
    }
    setLoading(true);
    // The task is started and not awaited. It holds only QPointers, so it can outlive this object
    // and find it gone.
    load(this, m_cache, *m_url, m_generation);
}

QCoro::Task<void> CachedAsyncImage::load(
    QPointer<CachedAsyncImage> self, QPointer<ImageCache> cache, QUrl url, quint64 generation)
{
    if (!cache)
        co_return;
    QCoro::Task<std::optional<QImage>> loading = cache->image(url);
    const std::optional<QImage> image = co_await std::move(loading);
    // The view went, or it shows another address by now.
    if (!self || self->m_generation != generation)
        co_return;
    // A failed load (nullopt) ends loading with no picture.
    self->setImage(image.value_or(QImage()));
    self->setLoading(false);
}

void CachedAsyncImage::setImage(const QImage &image)
{
    // Null over null emits nothing, so a failed load on an empty view sends no signal. Any
    // non-null image always emits, even an equal one.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
}

void CachedAsyncImage::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
