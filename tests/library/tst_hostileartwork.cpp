// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a careless or hostile server's artwork may cost: pictures that decode
// to 4096 x 4096 cost what their frames show or are refused, a page decodes
// within the budget of decoding, a page of thousands of tones
// warms only the tones asked for, and downloads run a few at a time, each
// given up as long after it was asked for as any.
#include "ArtworkDecodeBudget.h"
#include "ArtworkFixture.h"
#include "ImageDownloader.h"
#include "ImageMemoryDiskCache.h"
#include "StoreFixture.h"
#include "ToneImageFiles.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"

#include <QNetworkReply>

using Route = ToneShareStandIn::Route;

namespace {

QCoro::Task<QList<CloudTone>> listed(QList<CloudTone> tones)
{
    co_return tones;
}

// A grid card, a drawer and a thumbnail, on a screen of two pixels a point.
const ArtworkDecodeSize shownOnCards({ QSizeF(260, 195), QSizeF(308, 180), QSizeF(48, 48) }, 2);

// A page of the tones, its pictures warmed through the cache.
std::optional<ToneCachedPage> warmPage(ImageMemoryDiskCache &cache, const QList<CloudTone> &tones)
{
    TonePageImageWarmup warmup(cache);
    TonePageLoadCoordinator loader(warmup);
    const auto join = loader.loadOrJoin(TonePageRequestKey { ToneSource::Browse, {}, 1, 20 },
        [tones](CancellationToken) { return listed(tones); });
    auto page = std::make_shared<TaskOutcome<ToneCachedPage>>();
    auto runner = captureOutcome(join.task.value(), page);
    if (!QTest::qWaitFor([&] { return page->finished; }, 60000))
        return std::nullopt;
    return page->value;
}

// Counts the requests made through it and the most open at once, as they
// are asked for (before the network manager's own queue per host).
class CountingNetwork final : public QNetworkAccessManager
{
public:
    int requested = 0;
    int open = 0;
    int mostOpen = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        ++requested;
        mostOpen = std::max(mostOpen, ++open);
        connect(reply, &QNetworkReply::finished, this, [this] { --open; });
        return reply;
    }
};

} // namespace

class TestHostileArtwork : public QObject
{
    Q_OBJECT

private slots:
    // Twenty small PNGs of 4096 x 4096 pixels.  Of 8 bits a channel, 64 MiB
    // each when whole, they are decoded a row at a time: the page holds only
    // their keys, and the one cache holds each at the size its frames show,
    // all twenty at once.  Of 16 bits, 128 MiB each when whole, they can only
    // be decoded whole and copied to be scaled: each would take 256 MiB, and
    // is refused before it is decoded.
    void hugePicturesCostWhatTheirFramesShow_data()
    {
        QTest::addColumn<int>("bitsPerChannel");
        QTest::addColumn<int>("pictures");
        QTest::newRow("8 bits a channel") << 8 << 20;
        QTest::newRow("16 bits a channel") << 16 << 0;
    }

    void hugePicturesCostWhatTheirFramesShow()
    {
        QFETCH(int, bitsPerChannel);
        QFETCH(int, pictures);
        ArtworkFixture f;
        QVERIFY(f.started);
        f.standIn.library().giveEveryToneArtwork();
        f.standIn.library().setPictureBombEdge(4096, bitsPerChannel);
        const QList<CloudTone> tones = f.tonesWithArtwork(20);
        QCOMPARE(tones.size(), 20);

        // A grid card, a drawer and a thumbnail, on a screen of two pixels
        // a point: 616 x 616 covers them all.
        ImageMemoryDiskCache cache(f.network, f.clock, f.artworkRule(), f.folder.path(), shownOnCards);
        const auto page = warmPage(cache, tones);
        QVERIFY(page);
        QCOMPARE(page->imageLoadSummary, (ToneImageLoadSummary { 0, 0, 20 }));
        QCOMPARE(page->images.size(), pictures);
        QCOMPARE(f.imageRequests(), 20);

        for (auto picture = page->images.cbegin(); picture != page->images.cend(); ++picture) {
            const std::optional<QImage> held = cache.permittedMemoryImage(picture.key());
            QVERIFY(held);
            QCOMPARE(held->size(), QSize(616, 616));
            QCOMPARE(held->cacheKey(), picture.value());
        }
        QCOMPARE(cache.memoryBytes(), pictures * qint64(616 * 616 * 4));
        QVERIFY(cache.memoryBytes() <= ImageMemoryDiskCache::memoryByteLimit);
    }

    // Eight 16-bit PNGs of 2048 x 2048 without alpha, each taking 35 MiB to
    // decode: decoded one at a time, however many decoding threads there
    // are, so that decoding never holds more than its budget of 64 MiB.
    void aPageDecodesWithinTheBudget()
    {
        ArtworkFixture f;
        QVERIFY(f.started);
        f.standIn.library().giveEveryToneArtwork();
        f.standIn.library().setPictureBombEdge(2048, 16, false);
        const QList<CloudTone> tones = f.tonesWithArtwork(2 * ToneImageFiles::decodingThreads);
        QCOMPARE(tones.size(), 2 * ToneImageFiles::decodingThreads);

        ArtworkDecodeBudget &budget = ToneImageFiles::decodingBudget();
        budget.resetMostReserved();
        ImageMemoryDiskCache cache(f.network, f.clock, f.artworkRule(), f.folder.path(), shownOnCards);
        const auto page = warmPage(cache, tones);
        QVERIFY(page);
        QCOMPARE(page->images.size(), tones.size());
        QVERIFY2(budget.mostReserved() > 32 * 1024 * 1024 && budget.mostReserved() <= budget.bytes(),
            qPrintable(QStringLiteral("%1 MiB held at once").arg(budget.mostReserved() / 1048576.0)));
    }

    // A server that ignores the page size lists 120 tones, each with a
    // picture of its own (as many as a reply may carry, roughly; a longer
    // listing is refused whole as an invalid response): the page comes with
    // only its 20 tones' pictures fetched, and counts the rest as not loaded.
    void aLongPageWarmsOnlyItsPageSize()
    {
        StoreFixture f(120);
        f.standIn->library().giveEveryToneArtwork();
        f.standIn->setPageSizeIgnored(true);
        f.standIn->clearJournal();

        const auto loaded = runTask(f.store->loadPage(1));
        QVERIFY(loaded->finished);
        QVERIFY(f.settle());
        QCOMPARE(f.store->tones().size(), 120);
        QVERIFY(f.store->hasMore());
        QCOMPARE(f.requests(Route::Image), 20);
        QCOMPARE(f.store->pageImages().size(), 20);
        QCOMPARE(f.store->pageImageLoadSummary(), (ToneImageLoadSummary { 0, 0, 120 }));
        // The pictures warmed are those of the first 20 tones.
        for (const CloudTone &tone : f.store->tones().mid(0, 20))
            QVERIFY(f.store->pageImages().contains(TonesStore::pageImageKey(tone)));
    }

    // Two more pictures than may download at once, from a server that
    // answers after `delay` seconds: the two wait their turn; past the
    // time-out, counted from when they were asked for, they are not
    // fetched at all.
    void downloadsRunAFewAtATime_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("requests");
        const int asked = ImageMemoryDiskCache::downloadLimit + 2;
        QTest::newRow("slow server") << 1.0 << asked << asked;
        QTest::newRow("server past the time-out")
            << ImageDownloader::timeoutSeconds + 15 << 0 << ImageMemoryDiskCache::downloadLimit;
    }

    void downloadsRunAFewAtATime()
    {
        QFETCH(double, delay);
        QFETCH(int, pictures);
        QFETCH(int, requests);
        ArtworkFixture f;
        QVERIFY(f.started);
        f.standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(delay));
        CountingNetwork network;
        ImageMemoryDiskCache cache(network, f.clock, f.artworkRule(), f.folder.path());
        const QList<CloudTone> tones = f.tonesWithArtwork(ImageMemoryDiskCache::downloadLimit + 2);
        QCOMPARE(tones.size(), ImageMemoryDiskCache::downloadLimit + 2);

        QList<std::shared_ptr<TaskOutcome<ImageMemoryDiskCache::Lookup>>> outcomes;
        std::vector<QCoro::Task<void>> runners;
        for (const CloudTone &tone : tones) {
            outcomes.append(std::make_shared<TaskOutcome<ImageMemoryDiskCache::Lookup>>());
            runners.push_back(captureOutcome(cache.load(QUrl(*tone.imageUrl)), outcomes.last()));
        }
        QTRY_COMPARE(f.standIn.heldReplies(), ImageMemoryDiskCache::downloadLimit);
        QTest::qWait(50);
        QCOMPARE(network.requested, ImageMemoryDiskCache::downloadLimit);
        QCOMPARE(cache.downloadsInFlight(), int(tones.size()));

        const auto finished = [&] {
            return std::all_of(
                outcomes.cbegin(), outcomes.cend(), [](const auto &outcome) { return outcome->finished; });
        };
        if (delay < ImageDownloader::timeoutSeconds) {
            f.clock.advance(delay);
            QTRY_COMPARE(f.standIn.heldReplies(), 2);
            f.clock.advance(delay);
        } else {
            f.clock.advance(ImageDownloader::timeoutSeconds - 0.5);
            QTest::qWait(50);
            QVERIFY(!std::any_of(
                outcomes.cbegin(), outcomes.cend(), [](const auto &outcome) { return outcome->finished; }));
            f.clock.advance(0.5);
        }
        QTRY_VERIFY(finished());
        const int got = int(std::count_if(outcomes.cbegin(), outcomes.cend(),
            [](const auto &outcome) { return outcome->value && outcome->value->image.has_value(); }));
        QCOMPARE(got, pictures);
        QCOMPARE(network.requested, requests);
        QCOMPARE(network.mostOpen, ImageMemoryDiskCache::downloadLimit);
        QCOMPARE(cache.downloadsRunning(), 0);
        QCOMPARE(cache.downloadsInFlight(), 0);
    }
};

QTEST_MAIN(TestHostileArtwork)
#include "tst_hostileartwork.moc"
