// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class ImageCache;

// The picture of one address, loaded through the shared image cache (memory,
// then disk, then one download per address).  A new address drops the
// picture at once and loads the new one; a picture that arrives for an
// address no longer asked for is dropped, so an old picture never replaces
// the current one.  Nothing is retried; a failed load leaves no picture.
// Main thread only.
class CachedAsyncImage : public QObject
{
    Q_OBJECT

public:
    // `cache` may be null: then nothing is ever loaded.
    explicit CachedAsyncImage(ImageCache *cache, QObject *parent = nullptr);

    const std::optional<QUrl> &url() const { return m_url; }
    // Starts the load of a new address; the same address again does nothing.
    void setUrl(const std::optional<QUrl> &url);

    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // A load is under way.
    bool isLoading() const { return m_loading; }

signals:
    void imageChanged();
    void loadingChanged();

private:
    static QCoro::Task<void> load(
        QPointer<CachedAsyncImage> self, QPointer<ImageCache> cache, QUrl url, quint64 generation);
    void setImage(const QImage &image);
    void setLoading(bool loading);

    QPointer<ImageCache> m_cache;
    std::optional<QUrl> m_url;
    QImage m_image;
    quint64 m_generation = 0;
    bool m_loading = false;
};
