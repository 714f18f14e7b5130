#pragma once

#include "ArtworkAddressRule.h"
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

#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;

// What the two artwork caches have in common: pictures in memory (at most
// 300 and 256 MiB of pixels), their files in the shared artwork folder, and at most one download
// per address at a time.  A request is answered from memory, else from the
// picture's file, else by joining the download of that address that is
// already running, else by a download of its own; a downloaded picture goes
// into memory and its bytes into its file.  Decoding and all file work run on
// worker threads; everything else on the main thread.  Nothing here fails:
// a picture that cannot be had is simply absent, and the next request tries
// again.
class ImageMemoryDiskCache final : public QObject
{
    Q_OBJECT

public:
    static constexpr int memoryLimit = 300;
    // One picture may decode to 64 MiB: the count alone bounds nothing.
    static constexpr qint64 memoryByteLimit = 256 * 1024 * 1024;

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
    // are fetched.
    ImageMemoryDiskCache(QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule,
        QString folder, QObject *parent = nullptr);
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

    const QString &folder() const { return m_folder; }
    void clearMemory() { m_memory.clear(); }
    // Cancels every running download; their waiters get nothing.
    void cancelDownloads();
    bool isInMemory(const QUrl &url) const;
    int downloadsInFlight() const { return int(m_inFlight.size()); }

private:
    struct Download
    {
        quint64 id = 0;
        QFuture<std::optional<QImage>> result;
        CancellationToken cancel;
    };

    static QCoro::Task<Lookup> loadFrom(QPointer<ImageMemoryDiskCache> self, QUrl url);
    using DownloadPromise = QPromise<std::optional<QImage>>;

    static QCoro::Task<void> runDownload(QPointer<ImageMemoryDiskCache> self,
        QPointer<QNetworkAccessManager> network, Clock *clock, QUrl url, ArtworkAddressRule rule,
        QString path, quint64 id, CancellationToken cancel, std::shared_ptr<DownloadPromise> promise);
    // Starts the download of an address and registers it as running.
    Download startDownload(const QUrl &url, const QString &key);
    void remember(const QString &key, const QImage &image);

    QNetworkAccessManager &m_network;
    Clock &m_clock;
    ArtworkAddressRule m_rule;
    QString m_folder;
    ImageMemoryCache m_memory { memoryLimit, memoryByteLimit };
    QHash<QString, Download> m_inFlight;
    quint64 m_nextDownloadId = 1;
};
