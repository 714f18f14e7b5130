// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkAddressRule.h"
#include "ArtworkDecodeSize.h"
#include "CancellationToken.h"
#include "ImageMemoryCache.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;

// The one owner of decoded artwork: pictures in memory (at most 300 and
// 128 MiB of pixels), their files in the artwork folder, and at most one
// download per address at a time.  The page warm-up and the browser's image
// cache can share one (the application's do), so a picture is decoded and
// held once whoever asked for it; a page keeps only the keys of its
// pictures.  A request is answered from memory, else from the picture's
// file, else by joining the download of that address that is already
// running, else by a download of its own; a downloaded picture goes into
// memory and its bytes into its file.  Pictures are decoded at the size
// they are shown at (ArtworkDecodeSize), so what one costs is bounded by the
// frames it is shown in, not by what the server sent.  At most
// downloadLimit downloads run at once; the others wait their turn, and each
// is given up ImageDownloader::timeoutSeconds after it was asked for, the
// wait included.  Decoding and all file work run on worker threads;
// everything else on the main thread.  Nothing here fails: a picture that
// cannot be had is simply absent, and the next request tries again.
class ImageMemoryDiskCache final : public QObject
{
    Q_OBJECT

public:
    static constexpr int memoryLimit = 300;
    // A whole picture may decode to 64 MiB: the count alone bounds nothing.
    static constexpr qint64 memoryByteLimit = 128 * 1024 * 1024;
    // Downloads running at once.
    static constexpr int downloadLimit = 6;

    enum class Source {
        Memory, // found in memory
        Disk, // read from its file
        Miss, // had to wait for a download (its own or a running one), whatever came of it
    };
    Q_ENUM(Source)

    struct Lookup
    {
        std::optional<QImage> image;
        Source source = Source::Miss;
    };

    // `network` and `clock` must outlive the cache.  The folder is created
    // (on a worker thread) when missing.  `rule` decides which addresses
    // are fetched; pictures are decoded at `decodeSize`.
    ImageMemoryDiskCache(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule,
        QString folder, ArtworkDecodeSize decodeSize = {}, QObject *parent = nullptr);
    // Cancels the downloads still running.
    ~ImageMemoryDiskCache() override;

    // The picture of an address.  An address the rule does not permit gives
    // nothing, with neither a file read nor a download.  Several requests for one address share one download.
    QCoro::Task<Lookup> load(QUrl url);
    // The picture of an address when memory holds it (counted as a use, as a
    // load would), found at once without a coroutine; `key` is the address's
    // ToneImageAddress::key.  Nothing for an address the rule does not permit.
    std::optional<QImage> memoryImage(const QUrl &url, const QString &key);
    // The same for an address the rule has already been asked about (`rule()`
    // permits it), by its key alone.
    std::optional<QImage> permittedMemoryImage(const QString &key);
    const ArtworkAddressRule &rule() const { return m_rule; }
    const ArtworkDecodeSize &decodeSize() const { return m_decodeSize; }

    const QString &folder() const { return m_folder; }
    void clearMemory() { m_memory.clear(); }
    // The pixels held in memory.
    qint64 memoryBytes() const { return m_memory.totalBytes(); }
    // Cancels every running download; their waiters get nothing.
    void cancelDownloads();
    bool isInMemory(const QUrl &url) const;
    // Downloads asked for and not ended, those waiting their turn included.
    int downloadsInFlight() const { return int(m_inFlight.size()); }
    // Downloads under way on the network.
    int downloadsRunning() const { return m_running; }

private:
    struct Download
    {
        quint64 id = 0;
        QFuture<std::optional<QImage>> result;
        CancellationToken cancel;
    };

    static QCoro::Task<Lookup> loadFrom(QPointer<ImageMemoryDiskCache> self, QUrl url);
    using DownloadPromise = QPromise<std::optional<QImage>>;

    // The settings of one download, taken when it is asked for.
    struct DownloadJob
    {
        QPointer<QNetworkAccessManager> network;
        Clock *clock = nullptr;
        QUrl url;
        ArtworkAddressRule rule;
        ArtworkDecodeSize decodeSize;
        QString path;
        quint64 id = 0;
        CancellationToken cancel;
        double askedAt = 0; // on the clock
    };

    static QCoro::Task<void> runDownload(
        QPointer<ImageMemoryDiskCache> self, DownloadJob job, std::shared_ptr<DownloadPromise> promise);
    static QCoro::Task<std::optional<QImage>> download(QPointer<ImageMemoryDiskCache> self, DownloadJob job);
    // Starts the download of an address and registers it as running.
    Download startDownload(const QUrl &url, const QString &key);
    void remember(const QString &key, const QImage &image);
    // A turn on the network: true once the download may run (at once while
    // fewer than downloadLimit run), false when it was given up waiting.
    QFuture<bool> downloadTurn();
    // Hands a finished download's turn to the longest waiting one.
    void endDownloadTurn();

    QNetworkAccessManager &m_network;
    Clock &m_clock;
    ArtworkAddressRule m_rule;
    QString m_folder;
    ArtworkDecodeSize m_decodeSize;
    ImageMemoryCache m_memory { memoryLimit, memoryByteLimit };
    QHash<QString, Download> m_inFlight;
    quint64 m_nextDownloadId = 1;
    int m_running = 0;
    std::deque<std::shared_ptr<QPromise<bool>>> m_waiting; // oldest first
};
