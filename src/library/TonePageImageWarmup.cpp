// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonePageImageWarmup.h"

#include "ToneImageAddress.h"
#include "ToneImageFiles.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

TonePageImageWarmup::TonePageImageWarmup(
    QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QObject *parent)
    : TonePageImageWarmup(network, clock, rule, ToneImageFiles::defaultFolder(), parent)
{
}

TonePageImageWarmup::TonePageImageWarmup(
    QNetworkAccessManager &network, Clock &clock, ArtworkAddressRule rule, QString folder, QObject *parent)
    : QObject(parent)
    , m_ownCache(std::make_unique<ImageMemoryDiskCache>(network, clock, rule, std::move(folder)))
    , m_cache(m_ownCache.get())
{
}

TonePageImageWarmup::TonePageImageWarmup(ImageMemoryDiskCache &shared, QObject *parent)
    : QObject(parent)
    , m_cache(&shared)
{
}

TonePageImageWarmup::~TonePageImageWarmup() = default;

QCoro::Task<TonePageImageWarmup::ImageLoad> TonePageImageWarmup::loadImage(QUrl url)
{
    return toImageLoad(m_cache->load(std::move(url)));
}

QCoro::Task<TonePageImageWarmup::ImageLoad> TonePageImageWarmup::toImageLoad(
    QCoro::Task<ImageMemoryDiskCache::Lookup> lookup)
{
    // The cache's lookup is awaited and reshaped field by field into an ImageLoad.
    ImageMemoryDiskCache::Lookup found = co_await std::move(lookup);
    co_return ImageLoad { std::move(found.image), found.source };
}

TonePageImageWarmup::Address TonePageImageWarmup::address(const QString &text)
{
    // A refused text is kept as well, with no url, so it is not parsed again either.
    if (const auto known = m_addresses.constFind(text); known != m_addresses.cend())
        return *known;
    Address address;
    address.url = ToneImageAddress::normalized(text);
    if (address.url) {
        address.key = ToneImageAddress::key(*address.url);
        address.permitted = m_cache->rule().permits(*address.url);
    }
    // At 4096 texts the whole table is emptied rather than one entry dropped, so the next new text
    // starts a table of one.
    if (m_addresses.size() >= addressLimit)
        m_addresses.clear();
    m_addresses.insert(text, address);
    return address;
}

QCoro::Task<TonePageImageWarmup::Warmed> TonePageImageWarmup::warm(QList<CloudTone> tones, qsizetype limit)
{
    // The static coroutine holds a QPointer: once the warm-up is gone, self is null and each tone
    // still to be read counts as having no address.
    return warmTones(QPointer<TonePageImageWarmup>(this), std::move(tones), limit);
}

QCoro::Task<TonePageImageWarmup::Warmed> TonePageImageWarmup::warmTones(
    QPointer<TonePageImageWarmup> self, QList<CloudTone> tones, qsizetype limit)
{
    // For example, a limit of 20 with 12 tones warms all 12, a negative limit warms none, and the
    // default limit warms every tone.
    const qsizetype warmedTones = std::clamp<qsizetype>(limit, 0, tones.size());
    // Each warmed tone's address once; a tone without one is left without a
    // key.
    std::vector<std::optional<QString>> keys;
    // keys ends with one entry per tone, warmed or not, in tone order, which is why the summary's
    // counts add up to tones.size().
    keys.reserve(tones.size());
    QHash<QString, QString> keysByText; // of the warmed tones
    Warmed warmed;
    QHash<QString, ImageLoadSource> sources;
    // The distinct addresses memory does not hold load at once, each on its
    // own; those it holds are answered here, without a load.
    std::vector<std::pair<QString, QCoro::Task<ImageMemoryDiskCache::Lookup>>> loads;
    QSet<QString> seen;
    for (qsizetype i = 0; i < warmedTones; ++i) {
        const QString *text = ToneImageAddress::addressText(tones.at(i));
        const Address address = text && self ? self->address(*text) : Address {};
        if (!address.url) {
            keys.emplace_back();
            continue;
        }
        const QString &key = address.key;
        keys.emplace_back(key);
        keysByText.insert(*text, key);
        // A later tone with the same key keeps its key for counting but starts no second load.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Memory answers only a permitted address; any other goes to load(), which decides on it.
        if (address.permitted) {
            if (std::optional<QImage> image = self->m_cache->permittedMemoryImage(key)) {
                warmed.images.insert(key, *std::move(image));
                sources.insert(key, ImageLoadSource::Memory);
                continue;
            }
        }
        loads.emplace_back(key, self->m_cache->load(*address.url));
    }
    // Past the limit only the texts are looked at: thousands of addresses
    // cost neither parsing nor loading.
    for (qsizetype i = warmedTones; i < tones.size(); ++i) {
        const QString *text = ToneImageAddress::addressText(tones.at(i));
        // The match is by raw text, not key: a later tone whose text differs yet normalizes to a
        // warmed key still counts as a miss.
        const auto key = text ? keysByText.constFind(*text) : keysByText.cend();
        keys.emplace_back(key != keysByText.cend() ? std::optional<QString>(*key) : std::nullopt);
    }

    for (auto &[key, load] : loads) {
        ImageMemoryDiskCache::Lookup found = co_await std::move(load);
        // A failed load adds no picture, yet its source is still recorded for the count.
        if (found.image)
            warmed.images.insert(key, *found.image);
        sources.insert(key, found.source);
    }

    // For example, tones A, A and one without an address, with A read from disk, give diskCount 2
    // and missCount 1.
    for (const std::optional<QString> &key : keys) {
        const auto source = key ? sources.constFind(*key) : sources.cend();
        // Every key recorded above also got a source, so only a tone without a key ends up here.
        if (source == sources.cend()) {
            ++warmed.summary.missCount;
            continue;
        }
        switch (*source) {
        case ImageLoadSource::Memory:
            ++warmed.summary.memoryCount;
            break;
        case ImageLoadSource::Disk:
            ++warmed.summary.diskCount;
            break;
        case ImageLoadSource::Miss:
            ++warmed.summary.missCount;
            break;
        }
    }
    co_return warmed;
}

QCoro::Task<void> TonePageImageWarmup::clear()
{
    // Memory and downloads are dealt with on this thread; only the file removal runs on a worker
    // thread, and the task ends when it returns.
    m_cache->clearMemory();
    m_cache->cancelDownloads();
    // The folder stays; only what is in it goes.
    co_await QtConcurrent::run(&ToneImageFiles::removeContents, m_cache->folder());
}
