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

class Clock;
class QNetworkAccessManager;

// Warms the artwork of a whole page before the page is shown: every distinct
// artwork address of the page's tones (ToneImageAddress::ofTone) is loaded at
// once, from its own memory cache, the shared artwork folder or the network,
// and the page gets the pictures by address with a count of where they came
// from.  The application makes one; the page loader uses it for every page
// and the settings' "Clear Tone Caches" empties it.  Main thread only.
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

    // Keeps its files in ToneImageFiles::defaultFolder() unless given a
    // folder; fetches only what `rule` permits.  `network` and `clock` must
    // outlive the warm-up.
    TonePageImageWarmup(
        QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent = nullptr);
    TonePageImageWarmup(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder,
        QObject *parent = nullptr);

    // The page's pictures by address, and per tone where its picture came
    // from: a tone without an address counts as a miss, and tones that share
    // an address each count.  Never fails.
    QCoro::Task<Warmed> warm(QList<CloudTone> tones);

    // One picture, from memory, its file or the network (joining a download
    // of that address that is already running).  Never fails.
    QCoro::Task<ImageLoad> loadImage(QUrl url);

    // Empties the memory cache, cancels the running downloads and removes
    // every file of the artwork folder (the browser's ImageCache keeps its
    // memory).  Finishes when the files are gone.
    QCoro::Task<void> clear();

    const QString &folder() const { return m_cache.folder(); }
    bool isInMemory(const QUrl &url) const { return m_cache.isInMemory(url); }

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

    static QCoro::Task<Warmed> warmTones(QPointer<TonePageImageWarmup> self, QList<CloudTone> tones);
    static QCoro::Task<ImageLoad> toImageLoad(QCoro::Task<ImageMemoryDiskCache::Lookup> lookup);

    ImageMemoryDiskCache m_cache;
    QHash<QString, Address> m_addresses;
};
