// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageMemoryDiskCache.h"

#include "Clock.h"
#include "ImageDownloader.h"
#include "ToneImageAddress.h"
#include "ToneImageFiles.h"

#include <QCoro/QCoroFuture>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

ImageMemoryDiskCache::ImageMemoryDiskCache(QNetworkAccessManager &network, Clock &clock,
    ArtworkAddressRule rule, QString folder, ArtworkDecodeSize decodeSize, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_clock(clock)
    , m_rule(rule)
    , m_folder(std::move(folder))
    , m_decodeSize(std::move(decodeSize))
{
    // Off the interface thread like all file work; writes make sure of the
    // folder again.
    (void)QtConcurrent::run(&ToneImageFiles::createFolder, m_folder);
}

ImageMemoryDiskCache::~ImageMemoryDiskCache()
{
    cancelDownloads();
}

bool ImageMemoryDiskCache::isInMemory(const QUrl &url) const
{
    return m_memory.contains(ToneImageAddress::key(url));
}

void ImageMemoryDiskCache::cancelDownloads()
{
    // Taken out first: a cancelled download must find no entry of its own.
    QHash<QString, Download> running = std::exchange(m_inFlight, {});
    for (Download &download : running)
        download.cancel.cancel();
    // Those still waiting for their turn give up waiting.
    for (const std::shared_ptr<QPromise<bool>> &waiting : std::exchange(m_waiting, {})) {
        waiting->addResult(false);
        waiting->finish();
    }
}

QFuture<bool> ImageMemoryDiskCache::downloadTurn()
{
    auto turn = std::make_shared<QPromise<bool>>();
    turn->start();
    if (m_running < downloadLimit) {
        ++m_running;
        turn->addResult(true);
        turn->finish();
    } else {
        m_waiting.push_back(turn);
    }
    return turn->future();
}

void ImageMemoryDiskCache::endDownloadTurn()
{
    if (m_waiting.empty()) {
        --m_running;
        return;
    }
    const std::shared_ptr<QPromise<bool>> next = m_waiting.front();
    m_waiting.pop_front();
    next->addResult(true);
    next->finish();
}

void ImageMemoryDiskCache::remember(const QString &key, const QImage &image)
{
    m_memory.insert(key, image);
}

std::optional<QImage> ImageMemoryDiskCache::memoryImage(const QUrl &url, const QString &key)
{
    if (!m_rule.permits(url))
        return std::nullopt;
    return permittedMemoryImage(key);
}

std::optional<QImage> ImageMemoryDiskCache::permittedMemoryImage(const QString &key)
{
    if (const QImage *cached = m_memory.object(key))
        return *cached;
    return std::nullopt;
}

QCoro::Task<ImageMemoryDiskCache::Lookup> ImageMemoryDiskCache::load(QUrl url)
{
    return loadFrom(QPointer<ImageMemoryDiskCache>(this), std::move(url));
}

QCoro::Task<ImageMemoryDiskCache::Lookup> ImageMemoryDiskCache::loadFrom(
    QPointer<ImageMemoryDiskCache> self, QUrl url)
{
    if (!self || !self->m_rule.permits(url))
        co_return Lookup { std::nullopt, Source::Miss };
    const QString key = ToneImageAddress::key(url);

    if (const QImage *cached = self->m_memory.object(key))
        co_return Lookup { *cached, Source::Memory };

    // A missing, unreadable or broken file is passed over and left alone; the
    // next download replaces it.
    const QString path = ToneImageFiles::filePath(self->m_folder, url);
    const QImage fromDisk = co_await QtConcurrent::run(
        ToneImageFiles::decodingPool(), &ToneImageFiles::readImage, path, self->m_decodeSize);
    if (!self)
        co_return Lookup { std::nullopt, Source::Miss };
    if (!fromDisk.isNull()) {
        self->remember(key, fromDisk);
        co_return Lookup { fromDisk, Source::Disk };
    }

    // Another request may have brought it meanwhile.
    if (const QImage *cached = self->m_memory.object(key))
        co_return Lookup { *cached, Source::Memory };

    const auto running = self->m_inFlight.constFind(key);
    const QFuture<std::optional<QImage>> result
        = running != self->m_inFlight.cend() ? running->result : self->startDownload(url, key).result;
    const std::optional<QImage> image = co_await result;
    co_return Lookup { image, Source::Miss };
}

ImageMemoryDiskCache::Download ImageMemoryDiskCache::startDownload(const QUrl &url, const QString &key)
{
    auto promise = std::make_shared<DownloadPromise>();
    promise->start();
    Download download;
    download.id = m_nextDownloadId++;
    download.result = promise->future();
    m_inFlight.insert(key, download);
    DownloadJob job { QPointer<QNetworkAccessManager>(&m_network), &m_clock, url, m_rule, m_decodeSize,
        ToneImageFiles::filePath(m_folder, url), download.id, download.cancel, m_clock.elapsed() };
    runDownload(QPointer<ImageMemoryDiskCache>(this), std::move(job), std::move(promise));
    return download;
}

QCoro::Task<void> ImageMemoryDiskCache::runDownload(
    QPointer<ImageMemoryDiskCache> self, DownloadJob job, std::shared_ptr<DownloadPromise> promise)
{
    const QString key = ToneImageAddress::key(job.url);
    const quint64 id = job.id;
    std::optional<QImage> result = co_await download(self, std::move(job));
    // Only the entry of this very download goes: cancelling may have put a
    // newer one there.  Requests from now on start afresh or find the picture.
    if (self) {
        const auto entry = self->m_inFlight.constFind(key);
        if (entry != self->m_inFlight.cend() && entry->id == id)
            self->m_inFlight.erase(entry);
    }
    promise->addResult(result);
    promise->finish();
}

QCoro::Task<std::optional<QImage>> ImageMemoryDiskCache::download(
    QPointer<ImageMemoryDiskCache> self, DownloadJob job)
{
    if (!self)
        co_return std::nullopt;
    const QFuture<bool> turn = self->downloadTurn();
    if (!co_await turn)
        co_return std::nullopt;
    // Given up as long after it was asked for as any download: waiting for
    // its turn does not lengthen that.
    const double left = ImageDownloader::timeoutSeconds - (job.clock->elapsed() - job.askedAt);
    std::optional<QByteArray> bytes;
    if (!job.cancel.isCancelled() && left > 0)
        bytes = co_await ImageDownloader::fetch(job.network, job.clock, job.url, job.rule, job.cancel, left);
    // Off the network: the next one may go while this one decodes.
    if (self)
        self->endDownloadTurn();
    if (!bytes || job.cancel.isCancelled())
        co_return std::nullopt;
    const QImage image = co_await QtConcurrent::run(
        ToneImageFiles::decodingPool(), &ToneImageFiles::decode, *bytes, job.decodeSize);
    if (image.isNull() || !self || job.cancel.isCancelled())
        co_return std::nullopt;
    self->remember(ToneImageAddress::key(job.url), image);
    // Written before the download counts as done, so a later read of the
    // folder finds it.
    (void)co_await QtConcurrent::run(&ToneImageFiles::writeAtomically, job.path, *bytes);
    co_return image;
}
