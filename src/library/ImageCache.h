#pragma once

#include "ImageMemoryDiskCache.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <optional>

class Clock;
class QNetworkAccessManager;

// The pictures of the browser's image views, one address at a time: from
// its own memory cache, the artwork folder it shares with the page warm-up,
// or the network, one download per address at a time.  The address goes
// through ToneImageAddress::normalized first, so only http(s) is fetched.
// The application makes one.  Main thread only.
class ImageCache final : public QObject
{
    Q_OBJECT

public:
    // Keeps its files in ToneImageFiles::defaultFolder() unless given a
    // folder; fetches only what `rule` permits.  `network` and `clock` must
    // outlive the cache.
    ImageCache(
        QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent = nullptr);
    ImageCache(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder,
        QObject *parent = nullptr);

    // The picture, or nothing when it cannot be had.  Never fails.
    QCoro::Task<std::optional<QImage>> image(QUrl url);

    const QString &folder() const { return m_cache.folder(); }

private:
    static QCoro::Task<std::optional<QImage>> imageFrom(QPointer<ImageCache> self, QUrl url);

    ImageMemoryDiskCache m_cache;
};
