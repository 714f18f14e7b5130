// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ImageMemoryDiskCache.h"
#include "ToneCachedPage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <limits>
#include <memory>

class Clock;
class QNetworkAccessManager;

// Warms the artwork of a page before the page is shown: every distinct
// artwork address of the page's tones (ToneImageAddress::ofTone) is loaded at
// once, from memory, the artwork folder or the network (ImageMemoryDiskCache,
// which bounds the downloads running at once), and the page gets the
// pictures by address with a count of where they came from.  Only the tones
// a page shows are warmed: a server may send far more than it was asked for.
// The application makes one, on the cache it shares with the browser's
// ImageCache; the page loader uses it for every page and the settings'
// "Clear Tone Caches" empties it.  Main thread only.
class TonePageImageWarmup final : public QObject
{
    Q_OBJECT

public:
    using ImageLoadSource = ImageMemoryDiskCache::Source;

    struct ImageLoad
    {
        std::optional<QImage> image;
        ImageLoadSource source = ImageLoadSource::Miss;
    };

    struct Warmed
    {
        QHash<QString, QImage> images; // by ToneImageAddress::key
        ToneImageLoadSummary summary;
    };

    // A cache of its own that keeps its files in
    // ToneImageFiles::defaultFolder() unless given a folder, decodes whole
    // pictures and fetches only what `rule` permits.  `network` and `clock`
    // must outlive the warm-up.
    TonePageImageWarmup(
        QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent = nullptr);
    TonePageImageWarmup(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder,
        QObject *parent = nullptr);
    // Pictures from `shared`, which must outlive the warm-up.
    explicit TonePageImageWarmup(ImageMemoryDiskCache &shared, QObject *parent = nullptr);
    ~TonePageImageWarmup() override;

    // The pictures of the first `limit` tones by address, and per tone where
    // its picture came from: a tone without an address counts as a miss, and
    // tones that share an address each count.  A tone past the limit counts
    // as its address's picture did when one of the first tones lists the
    // same address text, else as a miss.  Never fails.
    QCoro::Task<Warmed> warm(QList<CloudTone> tones, qsizetype limit = std::numeric_limits<qsizetype>::max());

    // One picture, from memory, its file or the network (joining a download
    // of that address that is already running).  Never fails.
    QCoro::Task<ImageLoad> loadImage(QUrl url);

    // Empties the memory cache, cancels the running downloads and removes
    // every file of the artwork folder (the browser's ImageCache keeps its
    // memory).  Finishes when the files are gone.
    QCoro::Task<void> clear();

    const QString &folder() const { return m_cache->folder(); }
    bool isInMemory(const QUrl &url) const { return m_cache->isInMemory(url); }
    ImageMemoryDiskCache &cache() { return *m_cache; }

private:
    // An artwork address text as the warm-up uses it.  Parsing and checking
    // an address is most of the cost of warming a page whose pictures are in
    // memory, and a page fetched again lists the same addresses, so each
    // text's outcome is kept (up to addressLimit texts, then started afresh).
    struct Address
    {
        std::optional<QUrl> url; // ToneImageAddress::normalized; nothing when refused
        QString key; // ToneImageAddress::key of the address
        bool permitted = false; // the cache's rule permits the address
    };
    static constexpr qsizetype addressLimit = 4096;
    Address address(const QString &text);

    static QCoro::Task<Warmed> warmTones(
        QPointer<TonePageImageWarmup> self, QList<CloudTone> tones, qsizetype limit);
    static QCoro::Task<ImageLoad> toImageLoad(QCoro::Task<ImageMemoryDiskCache::Lookup> lookup);

    std::unique_ptr<ImageMemoryDiskCache> m_ownCache;
    ImageMemoryDiskCache *m_cache;
    QHash<QString, Address> m_addresses;
};
