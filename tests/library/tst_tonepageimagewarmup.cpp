// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page warm-up and the browser's image cache against the stand-in on
// loopback: one download per distinct address, memory then disk on later
// warm-ups, and every download that must not count caching nothing.
#include "ArtworkFixture.h"
#include "ImageCache.h"
#include "ImageDownloader.h"
#include "PostedWorkDrain.h"
#include "ToneImageAddress.h"
#include "ToneImageFiles.h"
#include "TonePageImageWarmup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

using Route = ToneShareStandIn::Route;
using Source = TonePageImageWarmup::ImageLoadSource;

namespace {

// A reply from a remote picture host that answers with a redirect, as
// QNetworkAccessManager reports one under the user-verified policy: the
// redirect is followed only if the downloader emits redirectAllowed().
class RedirectReply final : public QNetworkReply
{
public:
    // The request, address and GET operation are copied from the incoming request so the
    // downloader sees an ordinary reply for what it asked. The reply is opened read-only so it
    // acts as a readable device, though it never has a byte to read.
    RedirectReply(const QNetworkRequest &request, QUrl target, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        // This only records that the downloader allowed the redirect. The reply never makes a
        // second request, so it ends with an error whether the flag is set or not.
        connect(this, &QNetworkReply::redirectAllowed, this, [this] { followed = true; });
        // Queued, so the redirect signals fire only after createRequest has handed the reply back
        // and the downloader has connected to it. Signals emitted inside the constructor would
        // reach no one.
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // The status and Location header are set before metaDataChanged, so a handler that
                // looks at either already sees a 302 to the target.
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 302);
                setRawHeader("Location", target.toEncoded());
                Q_EMIT metaDataChanged();
                Q_EMIT redirected(target);
                // Whether followed or not, nothing more arrives from here.
                QMetaObject::invokeMethod(
                    this, [this] { end(QNetworkReply::ContentNotFoundError); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    // An abort goes through the same end() as the queued error. Whichever comes first wins, and
    // the isFinished() guard stops the other from emitting finished() a second time.
    void abort() override { end(QNetworkReply::OperationCanceledError); }
    // With no bytes available and readData returning -1, any read from this reply yields nothing.
    qint64 bytesAvailable() const override { return 0; }

    // Set by the reply's own connection. The test reads the manager's flag instead, which the
    // manager connects for every reply it creates.
    bool followed = false;

protected:
    qint64 readData(char *, qint64) override { return -1; }

private:
    // The error is set and the reply marked finished before errorOccurred and finished are
    // emitted, so handlers of either signal already see the final state. A second call returns at
    // once.
    void end(QNetworkReply::NetworkError error)
    {
        if (isFinished())
            return;
        setError(error, QStringLiteral("no picture here"));
        setFinished(true);
        Q_EMIT errorOccurred(error);
        Q_EMIT finished();
    }
};

// Sends every request for `remoteHost` to a RedirectReply towards `target`.
class RedirectingNetwork final : public QNetworkAccessManager
{
public:
    // Only requests whose host equals this exact string get a redirecting reply.
    QString remoteHost;
    QUrl target;
    // Guarded pointers, so an entry becomes null rather than dangling if a reply is deleted. The
    // test only counts the entries.
    QList<QPointer<RedirectReply>> replies;
    // Becomes true if any reply created here receives redirectAllowed(), that is, if the
    // downloader agreed to follow.
    bool followed = false;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // Requests for any other host, such as the fixture's loopback server, pass to the normal
        // manager and really go out.
        if (request.url().host() != remoteHost)
            return QNetworkAccessManager::createRequest(op, request, data);
        // Parented to the manager, which therefore owns and deletes the reply.
        auto *reply = new RedirectReply(request, target, this);
        connect(reply, &QNetworkReply::redirectAllowed, this, [this] { followed = true; });
        replies.append(reply);
        return reply;
    }
};

} // namespace

// A fresh ArtworkFixture is built in init() and dropped in cleanup(). Its request count and cache
// folder therefore start empty in every test and every data row, which the exact counts compared
// below rely on.
class TestTonePageImageWarmup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ArtworkFixture> f;
    // Created once for the whole run in initTestCase(), so the SVG data row can point at a picture
    // file that really exists.
    QTemporaryDir localPicture; // a real picture on the disk: picture.png

    // An SVG document, drawing the picture file at `path` when one is given.
    static QByteArray svgDrawing(const QString &path)
    {
        // The red rectangle gives the document something to draw even without a path. The decoding
        // test expects the plain document and the one linking a file both to be refused.
        QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
                         "<rect width=\"16\" height=\"16\" fill=\"red\"/>";
        if (!path.isEmpty())
            svg += "<image width=\"16\" height=\"16\" xlink:href=\"" + QUrl::fromLocalFile(path).toEncoded()
                + "\"/>";
        return svg + "</svg>";
    }

    // Each call makes an independent warm-up with its own memory over the same folder. A second
    // warm-up can therefore answer from disk only what an earlier one wrote.
    std::unique_ptr<TonePageImageWarmup> makeWarmup()
    {
        return std::make_unique<TonePageImageWarmup>(
            f->network, f->clock, f->artworkRule(), f->folder.path());
    }

    // 20 tones: 13 distinct addresses, five tones on one of them, three
    // without any address.
    QList<CloudTone> mixedPage()
    {
        QList<CloudTone> served = f->tonesWithArtwork(13);
        // Each of the 13 served tones keeps its own picture address, so the page starts with 13
        // distinct addresses and 13 tones.
        QList<CloudTone> page = served; // 13, each its own picture
        for (int i = 0; i < 4; ++i) { // 4 more on the first picture
            // Copies of tones 1 to 4 are given tone 0's image address. That puts five tones (tone
            // 0 and these four) on one address without adding a new one, so the total of distinct
            // addresses stays at 13.
            CloudTone copy = served.at(i + 1);
            copy.imageUrl = served.first().imageUrl;
            page.append(copy);
        }
        for (int i = 0; i < 3; ++i) { // 3 without artwork
            CloudTone bare = served.at(i);
            // Both addresses are cleared because an empty image address falls back to the
            // thumbnail (see addressesAreNormalisedBeforeLoading). Clearing only the image would
            // still leave these tones with a picture. Page total: 13 + 4 + 3 = 20 tones, of which
            // 17 have an address.
            bare.imageUrl.reset();
            bare.thumbUrl.reset();
            page.append(bare);
        }
        return page;
    }

    TonePageImageWarmup::ImageLoad load(TonePageImageWarmup &warmup, const QUrl &url)
    {
        // If the task did not finish, value is empty and the helper hands back a default
        // ImageLoad, so the comparisons that follow fail instead of crashing.
        auto outcome = runTask(warmup.loadImage(url));
        // QVERIFY returns from the function it sits in, which must return void. The lambda gives
        // it such a function while this helper still returns a value, though a failure here does
        // not stop the calling test.
        [&] { QVERIFY(outcome->finished); }();
        return outcome->value.value_or(TonePageImageWarmup::ImageLoad {});
    }

    TonePageImageWarmup::Warmed warm(TonePageImageWarmup &warmup, const QList<CloudTone> &tones)
    {
        auto outcome = runTask(warmup.warm(tones));
        [&] { QVERIFY(outcome->finished); }();
        return outcome->value.value_or(TonePageImageWarmup::Warmed {});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Written with QFile and checked for a positive byte count, so an unwritable temporary
        // folder fails the whole run early.
        QFile picture(localPicture.filePath(QStringLiteral("picture.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QVERIFY(picture.write(encodedImage(16, 16)) > 0);
    }

    void init()
    {
        f = std::make_unique<ArtworkFixture>();
        QVERIFY(f->started);
        QVERIFY(f->folder.isValid());
    }
    void cleanup() { f.reset(); }

    void pageIsDownloadedOnceThenServedFromMemoryThenFromDisk()
    {
        // The three summary fields, as compared in this file, count tones answered from memory,
        // from disk, and all the rest, including tones with no address. They count tones, not
        // addresses.
        const QList<CloudTone> page = mixedPage();
        QCOMPARE(page.size(), 20);

        auto warmup = makeWarmup();
        const auto cold = warm(*warmup, page);
        // 17 tones have an address but only 13 requests go out: the five tones on one address
        // share a single download.
        QCOMPARE(f->imageRequests(), 13);
        QCOMPARE(cold.images.size(), 13);
        // Cold run: the 17 addressed tones were all fetched and the 3 bare ones had nothing to
        // load, so 0 + 0 + 20.
        QCOMPARE(cold.summary, (ToneImageLoadSummary { 0, 0, 20 }));
        QCOMPARE(f->filesInFolder(), 13);
        for (const CloudTone &tone : page) {
            const auto url = ToneImageAddress::ofTone(tone);
            if (!url)
                continue;
            QVERIFY(cold.images.contains(ToneImageAddress::key(*url)));
            QVERIFY(QFile::exists(ToneImageFiles::filePath(f->folder.path(), *url)));
        }

        const auto again = warm(*warmup, page);
        QCOMPARE(f->imageRequests(), 13);
        // Same warm-up again: all 17 addressed tones come from memory and the 3 bare ones still
        // fall in the last field, so 17 + 0 + 3 = 20, with no new request.
        QCOMPARE(again.summary, (ToneImageLoadSummary { 17, 0, 3 }));
        QCOMPARE(again.images.keys(), cold.images.keys());

        auto fresh = makeWarmup();
        const auto fromDisk = warm(*fresh, page);
        QCOMPARE(f->imageRequests(), 13);
        // A new warm-up has empty memory, so the 17 addressed tones are read from the 13 files
        // written by the cold run.
        QCOMPARE(fromDisk.summary, (ToneImageLoadSummary { 0, 17, 3 }));
        QCOMPARE(fromDisk.images.size(), 13);
        // The key of the address five tones share. Comparing byte sizes checks that the copy read
        // back from disk matches the downloaded one in size.
        const QString shared = ToneImageAddress::key(*ToneImageAddress::ofTone(page.first()));
        QCOMPARE(fromDisk.images.value(shared).size(), cold.images.value(shared).size());
    }

    void pagePartlyInMemoryReadsOnlyTheRest()
    {
        const QList<CloudTone> page = mixedPage();
        auto cold = makeWarmup();
        QCOMPARE(warm(*cold, page).images.size(), 13);
        QCOMPARE(f->imageRequests(), 13);

        // A fresh warm-up holds the shared picture and four others in memory;
        // the other eight are read from their files, none is fetched again.
        auto warmup = makeWarmup();
        // Tones 0 to 4 hold five different addresses, all on disk from the cold run, so 0 + 5 + 0.
        QCOMPARE(warm(*warmup, page.mid(0, 5)).summary, (ToneImageLoadSummary { 0, 5, 0 }));
        const auto warmed = warm(*warmup, page);
        QCOMPARE(f->imageRequests(), 13);
        // Worked count: tones 0 to 4 plus the four copies on tone 0's address give 9 from memory.
        // Tones 5 to 12 give 8 from disk, and the 3 bare tones bring the total to 20.
        QCOMPARE(warmed.summary, (ToneImageLoadSummary { 9, 8, 3 }));
        QCOMPARE(warmed.images.size(), 13);
        for (const CloudTone &tone : page) {
            if (const auto url = ToneImageAddress::ofTone(tone))
                QVERIFY(!warmed.images.value(ToneImageAddress::key(*url)).isNull());
        }
        // Tones 5 to 12 were read from disk just now. Their being in memory afterwards shows that
        // a disk read also fills memory.
        for (const CloudTone &tone : page.mid(5, 8))
            QVERIFY(warmup->isInMemory(*ToneImageAddress::ofTone(tone)));
    }

    void pageInMemoryIsAnsweredAtOnce()
    {
        const QList<CloudTone> page = mixedPage();
        auto warmup = makeWarmup();
        QCOMPARE(warm(*warmup, page).images.size(), 13);
        QCOMPARE(f->imageRequests(), 13);
        // With the files gone, only memory can answer.
        for (const QString &name : QDir(f->folder.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(QDir(f->folder.path()).filePath(name)));

        // Done before the event loop runs again: no file read, no download,
        // nothing waited for.
        QCoro::Task<TonePageImageWarmup::Warmed> task = warmup->warm(page);
        // Checked before the event loop can run. Any wait on a file read or a reply would leave
        // the task not yet ready at this point.
        QVERIFY(task.isReady());
        const auto warmed = runTask(std::move(task));
        QVERIFY(warmed->finished);
        QCOMPARE(warmed->value->summary, (ToneImageLoadSummary { 17, 0, 3 }));
        QCOMPARE(warmed->value->images.size(), 13);
        for (const QImage &image : std::as_const(warmed->value->images))
            QVERIFY(!image.isNull());
        QCOMPARE(f->imageRequests(), 13);
        // Zero files afterwards also shows that answering from memory writes nothing back to the
        // folder.
        QCOMPARE(f->filesInFolder(), 0);
    }

    void emptyPageLooksAtNothing()
    {
        auto warmup = makeWarmup();
        const auto warmed = warm(*warmup, {});
        // No tones give all three counts zero and an empty map, not an error.
        QCOMPARE(warmed.summary, (ToneImageLoadSummary { 0, 0, 0 }));
        QVERIFY(warmed.images.isEmpty());
        QCOMPARE(f->imageRequests(), 0);
    }

    void addressesAreNormalisedBeforeLoading()
    {
        const CloudTone served = f->tonesWithArtwork(1).first();
        // Only the first four characters, the scheme, are changed, so the address differs from the
        // served one by case alone.
        QString shouted = *served.imageUrl;
        shouted.replace(0, 4, QStringLiteral("HTTP")); // the scheme test ignores case
        CloudTone upper = served;
        upper.imageUrl = shouted;
        CloudTone emptyImage = served; // an empty image address: the thumbnail
        emptyImage.imageUrl = QString();
        emptyImage.thumbUrl = served.imageUrl;
        CloudTone unparsable = served; // no fall-back to the thumbnail
        // The space makes this address unusable. The tone is not given its thumbnail in its place,
        // so it adds nothing to the images while still counting among the 3 tones in the last
        // field.
        unparsable.imageUrl = QStringLiteral("http://127.0.0.1:1/a b.png");
        unparsable.thumbUrl = served.imageUrl;

        auto warmup = makeWarmup();
        const auto warmed = warm(*warmup, { upper, emptyImage, unparsable });
        // Worked: the upper-case address and the thumbnail fallback both come down to the served
        // address, so two tones share one download. The unusable one adds none.
        QCOMPARE(f->imageRequests(), 1);
        QCOMPARE(warmed.images.keys(), QList<QString> { *served.imageUrl }); // loopback stays http
        QCOMPARE(warmed.summary, (ToneImageLoadSummary { 0, 0, 3 }));
    }

    void refusedAddressesAreNeverFetched_data()
    {
        // Each row names a scheme other than the web ones: a local file, inline data, a Qt
        // resource and FTP. Only the file row has a %1, filled with a real folder path.
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file://%1/picture.png");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        QTest::newRow("qrc") << QStringLiteral("qrc:/picture.png");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/picture.png");
    }

    void refusedAddressesAreNeverFetched()
    {
        QFETCH(QString, address);
        // A real picture sits at the file address.
        QTemporaryDir elsewhere;
        // A real picture sits at the file address, so a refusal cannot be put down to a missing
        // file.
        QFile picture(elsewhere.filePath(QStringLiteral("picture.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(encodedImage(8, 8));
        picture.close();
        const QUrl url(address.contains(u"%1") ? address.arg(elsewhere.path()) : address);

        auto warmup = makeWarmup();
        const auto loaded = load(*warmup, url);
        // The refusal is reported as a Miss with no image, the same shape as a failed download.
        QVERIFY(!loaded.image);
        QCOMPARE(loaded.source, Source::Miss);

        CloudTone tone = f->tonesWithArtwork(1).first();
        tone.imageUrl = url.toString();
        const auto warmed = warm(*warmup, { tone });
        QVERIFY(warmed.images.isEmpty());
        // The refused tone is counted in the last field and contributes no image.
        QCOMPARE(warmed.summary, (ToneImageLoadSummary { 0, 0, 1 }));

        // The browser's cache shares the folder and the address rule, and must refuse the same
        // address. The final checks show no file was written and no request reached the loopback
        // server on any of the three paths.
        ImageCache cache(f->network, f->clock, f->artworkRule(), f->folder.path());
        auto single = runTask(cache.image(url));
        QVERIFY(single->finished);
        QVERIFY(!single->value->has_value());
        QCOMPARE(f->filesInFolder(), 0);
        QCOMPARE(f->imageRequests(), 0);
    }

    void failedDownloadsCacheNothing_data()
    {
        // Each row is a server answer that must leave nothing in memory or on disk. Some have a
        // good picture body behind a non-200 status, an over-long body, or content that must not
        // decode.
        QTest::addColumn<ToneShareStandIn::Fault>("fault");
        const QByteArray png = encodedImage(16, 16);
        QTest::newRow("error page") << ToneShareStandIn::Fault::withStatus(
            200, "<html>Service unavailable</html>", "text/html");
        QTest::newRow("empty body") << ToneShareStandIn::Fault::withStatus(200, {}, "image/png");
        QTest::newRow("picture with 404") << ToneShareStandIn::Fault::withStatus(404, png, "image/png");
        QTest::newRow("picture with 500") << ToneShareStandIn::Fault::withStatus(500, png, "image/png");
        QTest::newRow("picture with 304") << ToneShareStandIn::Fault::withStatus(304, png, "image/png");
        // A picture followed by padding still decodes; only its length is wrong.
        QTest::newRow("body past 10 MiB") << ToneShareStandIn::Fault::withStatus(
            200, png + QByteArray(ImageDownloader::maximumBytes + 1 - png.size(), '\0'), "image/png");
        // 4097 x 4097 pixels take more than 64 MiB when decoded.
        QTest::newRow("picture too large to decode") << ToneShareStandIn::Fault::withStatus(
            200, encodedImage(4097, 4097, "PNG", QImage::Format_RGB32), "image/png");
        // An SVG that draws a local picture into the artwork.
        QTest::newRow("svg drawing a local file") << ToneShareStandIn::Fault::withStatus(
            200, svgDrawing(localPicture.filePath(QStringLiteral("picture.png"))), "image/svg+xml");
        // A 302 whose Location is a local file. Following it would read from this machine, so the
        // row expects no image and no file.
        ToneShareStandIn::Fault toFile = ToneShareStandIn::Fault::withStatus(302, {}, "text/plain");
        toFile.headers = { { "Location", "file:///etc/hostname" } };
        QTest::newRow("redirect to a file") << toFile;
    }

    void failedDownloadsCacheNothing()
    {
        QFETCH(ToneShareStandIn::Fault, fault);
        const CloudTone tone = f->tonesWithArtwork(1).first();
        const QUrl url(*tone.imageUrl);
        // Every image request now gets this fault until clearFaults().
        f->standIn.setFault(Route::Image, fault);

        auto warmup = makeWarmup();
        const auto loaded = load(*warmup, url);
        QVERIFY(!loaded.image);
        QCOMPARE(loaded.source, Source::Miss);
        QVERIFY(!warmup->isInMemory(url));
        QCOMPARE(f->filesInFolder(), 0);
        // Exactly one request: the failed download is not retried within the same load.
        QCOMPARE(f->imageRequests(), 1);

        // Not remembered: the next request tries again and succeeds.
        f->standIn.clearFaults();
        // A failure is not remembered as a miss. The same warm-up asks again, this time succeeds
        // and writes exactly one file.
        const auto retried = load(*warmup, url);
        QVERIFY(retried.image);
        QCOMPARE(f->imageRequests(), 2);
        QCOMPARE(f->filesInFolder(), 1);
    }

    // A picture address from the server reaches this machine only when the
    // content service runs here itself, and a remote picture never
    // redirects to it.
    void localAddressesOnlyForALocalService_data()
    {
        QTest::addColumn<bool>("serviceIsLocal");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("service on loopback") << true << true;
        QTest::newRow("remote service") << false << false;
    }

    void localAddressesOnlyForALocalService()
    {
        QFETCH(bool, serviceIsLocal);
        QFETCH(bool, fetched);
        // The fixture's rule allows loopback addresses because its service runs there. A rule
        // built for a remote service address must refuse the loopback picture.
        const ArtworkAddressRule rule = serviceIsLocal
            ? f->artworkRule()
            : ArtworkAddressRule::forService(QUrl(QStringLiteral("https://content.example.com")));
        const QUrl local(*f->tonesWithArtwork(1).first().imageUrl); // http://127.0.0.1:port/...
        TonePageImageWarmup warmup(f->network, f->clock, rule, f->folder.path());
        QCOMPARE(bool(load(warmup, local).image), fetched);
        ImageCache cache(f->network, f->clock, rule, f->folder.path());
        // The browser's cache shares the folder with the warm-up. In the allowed row it finds the
        // file the warm-up just wrote, so the count stays at 1 instead of 2.
        QCOMPARE(runTask(cache.image(local))->value->has_value(), fetched);
        QCOMPARE(f->imageRequests(), fetched ? 1 : 0);
    }

    void remotePicturesNeverRedirectToThisMachine_data()
    {
        // An empty target stands for the fixture's own picture address on loopback. The next three
        // rows name this machine in other spellings. Only the last one, another remote host, may
        // be followed.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("to the stand-in") << QString() << false;
        QTest::newRow("to localhost") << QStringLiteral("https://localhost:9/a.png") << false;
        QTest::newRow("to 0.0.0.0") << QStringLiteral("http://0.0.0.0:9/a.png") << false;
        QTest::newRow("to a mapped loopback")
            << QStringLiteral("https://[::ffff:127.0.0.1]:9/a.png") << false;
        QTest::newRow("to another remote host") << QStringLiteral("https://cdn.example.net/a.png") << true;
    }

    void remotePicturesNeverRedirectToThisMachine()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        RedirectingNetwork network;
        network.remoteHost = QStringLiteral("artwork.example.com");
        // Every request for the remote host gets a 302 towards this target. Other hosts still
        // reach the real network.
        network.target = QUrl(target.isEmpty() ? *f->tonesWithArtwork(1).first().imageUrl : target);
        // The stand-in's rule: local pictures are fine when asked for directly.
        TonePageImageWarmup warmup(network, f->clock, f->artworkRule(), f->folder.path());
        const auto loaded = load(warmup, QUrl(QStringLiteral("https://artwork.example.com/t.png")));
        // No row yields an image, since the redirecting reply ends with an error even when
        // followed. The rows differ only in the followed flag.
        QVERIFY(!loaded.image);
        // One reply and no request at the loopback server: none of the redirects turned into a
        // second request.
        QCOMPARE(network.replies.size(), 1);
        QCOMPARE(network.followed, followed);
        QCOMPARE(f->imageRequests(), 0);
    }

    void redirectToAnotherServedPictureIsFollowed()
    {
        const QList<CloudTone> tones = f->tonesWithArtwork(2);
        ToneShareStandIn::Fault moved = ToneShareStandIn::Fault::withStatus(302, {}, "text/plain");
        moved.headers = { { "Location", tones.at(1).imageUrl->toUtf8() } };
        // Only the first image request gets the 302. The followed request to the second tone's
        // picture gets the real answer.
        moved.times = 1;
        f->standIn.setFault(Route::Image, moved);

        auto warmup = makeWarmup();
        const auto loaded = load(*warmup, QUrl(*tones.at(0).imageUrl));
        QVERIFY(loaded.image);
        // Two requests, the original and the one at the redirect target on the same server, so a
        // redirect between served pictures is followed.
        QCOMPARE(f->imageRequests(), 2);
    }

    void downloadGivesUpAfterThirtySeconds()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        // The reply is held for 45 seconds of the fixture's clock, which the test advances by
        // hand. The server's answer therefore never arrives before the downloader's time-out.
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(45));

        auto warmup = makeWarmup();
        auto outcome = std::make_shared<TaskOutcome<TonePageImageWarmup::ImageLoad>>();
        auto runner = captureOutcome(warmup->loadImage(url), outcome);
        // Time is moved only after the request has reached the server, so the time-out is measured
        // from a request already out.
        QTRY_COMPARE(f->standIn.heldReplies(), 1);

        // Half a second short of timeoutSeconds. The short wait lets queued events run, so a
        // time-out that fired early would show here.
        f->clock.advance(ImageDownloader::timeoutSeconds - 0.5);
        QTest::qWait(20);
        QVERIFY(!outcome->finished);

        // The clock now stands at exactly timeoutSeconds, which ends the download with no image,
        // nothing in memory and no file.
        f->clock.advance(0.5);
        QTRY_VERIFY(outcome->finished);
        QVERIFY(!outcome->value->image);
        QVERIFY(!warmup->isInMemory(url));
        QCOMPARE(f->filesInFolder(), 0);
    }

    void concurrentRequestsShareOneDownload()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(1));

        auto warmup = makeWarmup();
        auto first = std::make_shared<TaskOutcome<TonePageImageWarmup::ImageLoad>>();
        auto second = std::make_shared<TaskOutcome<TonePageImageWarmup::ImageLoad>>();
        // Both loads start before any reply exists, so the second has to join the download the
        // first started rather than find a result.
        auto a = captureOutcome(warmup->loadImage(url), first);
        auto b = captureOutcome(warmup->loadImage(url), second);
        QTRY_COMPARE(f->standIn.heldReplies(), 1);
        f->clock.advance(1);
        QTRY_VERIFY(first->finished && second->finished);

        QCOMPARE(f->imageRequests(), 1);
        // Both report Miss: joining a download is not counted as a memory hit.
        QCOMPARE(first->value->source, Source::Miss);
        QCOMPARE(second->value->source, Source::Miss);
        QVERIFY(first->value->image && second->value->image);
        // Equal cache keys mean the two results share the same image data, not two decodes of the
        // same bytes.
        QCOMPARE(first->value->image->cacheKey(), second->value->image->cacheKey());
    }

    void brokenFileIsPassedOverAndReplaced()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        const QString path = ToneImageFiles::filePath(f->folder.path(), url);
        // A file that is not a picture is placed at the exact path this address maps to.
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        auto warmup = makeWarmup();
        const auto loaded = load(*warmup, url);
        QVERIFY(loaded.image);
        // The broken file is passed over rather than reported as a disk hit, and the picture is
        // downloaded.
        QCOMPARE(loaded.source, Source::Miss);
        QCOMPARE(f->imageRequests(), 1);
        // The download overwrote the broken file with one that reads back as a picture.
        QVERIFY(!ToneImageFiles::readImage(path).isNull());
    }

    void clearForgetsMemoryAndFiles()
    {
        const QList<CloudTone> tones = f->tonesWithArtwork(3);
        const QUrl url(*tones.first().imageUrl);
        auto warmup = makeWarmup();
        ImageCache cache(f->network, f->clock, f->artworkRule(), f->folder.path());
        QCOMPARE(warm(*warmup, tones).summary, (ToneImageLoadSummary { 0, 0, 3 }));
        // The browser's cache finds the file the warm-up wrote in the shared folder, so the count
        // stays at 3.
        auto viaCache = runTask(cache.image(url)); // from the shared folder
        QVERIFY(viaCache->value->has_value());
        QCOMPARE(f->imageRequests(), 3);

        // clear() empties this warm-up's memory and every file, but keeps the folder itself.
        auto cleared = runTask(warmup->clear());
        QVERIFY(cleared->finished);
        QCOMPARE(f->filesInFolder(), 0);
        QVERIFY(QDir(f->folder.path()).exists());

        // Had memory survived the clear, this would be 3 + 0 + 0. Instead all three are fetched
        // again, taking the count from 3 to 6.
        QCOMPARE(warm(*warmup, tones).summary, (ToneImageLoadSummary { 0, 0, 3 }));
        QCOMPARE(f->imageRequests(), 6);
        // The browser's cache still has its own memory.
        auto again = runTask(cache.image(url));
        QVERIFY(again->value->has_value());
        // The browser's cache answers from its own memory and makes no seventh request, so
        // clearing the warm-up does not reach the separate cache.
        QCOMPARE(f->imageRequests(), 6);
    }

    void clearCancelsRunningDownloads()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(5));
        auto warmup = makeWarmup();
        auto outcome = std::make_shared<TaskOutcome<TonePageImageWarmup::ImageLoad>>();
        auto runner = captureOutcome(warmup->loadImage(url), outcome);
        // Clearing only after the request is held at the server, so a download is really running
        // when clear() is called.
        QTRY_COMPARE(f->standIn.heldReplies(), 1);

        auto cleared = runTask(warmup->clear());
        QVERIFY(cleared->finished);
        QTRY_VERIFY(outcome->finished);
        // The running download ends with no image instead of being left waiting.
        QVERIFY(!outcome->value->image);

        // A new request starts a new download.
        f->standIn.clearFaults();
        QVERIFY(load(*warmup, url).image);
        // The second request shows the cancelled download left nothing behind to be joined.
        QCOMPARE(f->imageRequests(), 2);
    }

    // A picture download still out when the cache and its network go (in
    // either order, as an application or a test ends) ends with nothing
    // once the posted work is drained, instead of waiting for ever.
    void downloadsOutWhenTheCacheAndItsNetworkGoEndWithNothing_data()
    {
        QTest::addColumn<bool>("networkGoesFirst");
        QTest::newRow("cache, then network") << false;
        QTest::newRow("network, then cache") << true;
    }

    void downloadsOutWhenTheCacheAndItsNetworkGoEndWithNothing()
    {
        QFETCH(bool, networkGoesFirst);
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(5));
        // A manager owned by this test, unlike the fixture's, so it can be destroyed while the
        // download is out.
        auto network = std::make_unique<QNetworkAccessManager>();
        auto cache = std::make_unique<ImageCache>(*network, f->clock, f->artworkRule(), f->folder.path());
        auto first = std::make_shared<TaskOutcome<std::optional<QImage>>>();
        auto second = std::make_shared<TaskOutcome<std::optional<QImage>>>();
        auto a = captureOutcome(cache->image(url), first);
        auto b = captureOutcome(cache->image(url), second);
        // The two requests for one address share a single held request at the server.
        QTRY_COMPARE(f->standIn.heldReplies(), 1);

        if (networkGoesFirst) {
            network.reset();
            cache.reset();
        } else {
            cache.reset();
            network.reset();
        }
        // Neither task ends inside the resets. Completion has to come from posted work, which
        // drain() processes next.
        QVERIFY(!first->finished && !second->finished);
        QVERIFY(PostedWorkDrain::drain());
        QVERIFY(first->finished && second->finished);
        // Both end with an empty optional, not a picture, and no file is written.
        QVERIFY(first->value && !first->value->has_value());
        QVERIFY(second->value && !second->value->has_value());
        QCOMPARE(f->filesInFolder(), 0);
    }

    void fetchLeftByItsNetworkEndsWithNothing()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(5));
        auto network = std::make_unique<QNetworkAccessManager>();
        auto outcome = std::make_shared<TaskOutcome<std::optional<QByteArray>>>();
        // The downloader gets a guarded pointer to the network, which turns null when the manager
        // is destroyed below.
        auto runner = captureOutcome(ImageDownloader::fetch(QPointer<QNetworkAccessManager>(network.get()),
                                         &f->clock, url, f->artworkRule()),
            outcome);
        QTRY_COMPARE(f->standIn.heldReplies(), 1);
        network.reset();
        // Destroying the network does not end the fetch at once; the event loop finishes it
        // shortly after.
        QVERIFY(!outcome->finished);
        QTRY_VERIFY(outcome->finished);
        QVERIFY(outcome->value && !outcome->value->has_value());
        // Its time-out went with it.
        f->clock.advance(ImageDownloader::timeoutSeconds);
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void imageCacheNormalisesAndSharesDownloads()
    {
        const QUrl url(*f->tonesWithArtwork(1).first().imageUrl);
        f->standIn.setFault(Route::Image, ToneShareStandIn::Fault::delayed(1));
        ImageCache cache(f->network, f->clock, f->artworkRule(), f->folder.path());
        auto first = std::make_shared<TaskOutcome<std::optional<QImage>>>();
        auto second = std::make_shared<TaskOutcome<std::optional<QImage>>>();
        auto a = captureOutcome(cache.image(url), first);
        // Two requests from the browser's cache before any reply: one server request, both get the
        // picture, and one file is written.
        auto b = captureOutcome(cache.image(url), second);
        QTRY_COMPARE(f->standIn.heldReplies(), 1);
        f->clock.advance(1);
        QTRY_VERIFY(first->finished && second->finished);
        QCOMPARE(f->imageRequests(), 1);
        QVERIFY(first->value->has_value() && second->value->has_value());
        QCOMPARE(f->filesInFolder(), 1);
    }

    void decodingTakesOnlyPngAndJpegUpTo64MiB_data()
    {
        // The 64 MiB limit applies to the decoded size, 4 bytes a pixel in RGB32.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QByteArray png = encodedImage(16, 16);
        QTest::newRow("small") << png << true;
        QTest::newRow("padded after its end") << png + QByteArray(4096, '\0') << true;
        // 4096 × 4096 × 4 = 67,108,864 bytes, exactly 64 MiB, which is still accepted.
        QTest::newRow("exactly 64 MiB") << encodedImage(4096, 4096, "PNG", QImage::Format_RGB32) << true;
        // 4097 × 4097 × 4 = 67,141,636 bytes, just over the limit.
        QTest::newRow("one row and column more")
            << encodedImage(4097, 4097, "PNG", QImage::Format_RGB32) << false;
        // 16385 × 1025 × 4 = 67,178,500 bytes, over the limit although one side is small.
        QTest::newRow("wide") << encodedImage(16385, 1025, "PNG", QImage::Format_RGB32) << false;
        QTest::newRow("not a picture") << QByteArray("<html></html>") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        // Only the raster formats artwork comes in, whatever else is installed.
        QTest::newRow("jpeg") << encodedImage(16, 16, "JPEG", QImage::Format_RGB32) << true;
        QTest::newRow("svg") << svgDrawing(QString()) << false;
        QTest::newRow("svg drawing a local file") << svgDrawing(QStringLiteral("/etc/hostname")) << false;
        // A 1x1 GIF (Qt writes none of its own).
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
            35) << false;
        QTest::newRow("bmp") << encodedImage(16, 16, "BMP") << false;
        QTest::newRow("ppm") << encodedImage(16, 16, "PPM") << false;
        QTest::newRow("xpm") << encodedImage(16, 16, "XPM") << false;
    }

    void decodingTakesOnlyPngAndJpegUpTo64MiB()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        // A refused input comes back as a null image. The test compares only null against
        // non-null.
        QCOMPARE(!ToneImageFiles::decode(bytes).isNull(), decodes);
    }

    // Pictures of 64 MiB each: memory keeps what fits in its byte budget,
    // the most recent ones, and the rest stays on disk.
    void memoryKeepsToItsByteBudget()
    {
        // Six addresses, but every image request below gets the same 4096 × 4096 RGB32 picture, 64
        // MiB decoded.
        const QList<CloudTone> page = f->tonesWithArtwork(6);
        QCOMPARE(page.size(), 6);
        f->standIn.setFault(Route::Image,
            ToneShareStandIn::Fault::withStatus(
                200, encodedImage(4096, 4096, "PNG", QImage::Format_RGB32), "image/png"));
        auto warmup = makeWarmup();
        int held = 0;
        for (const CloudTone &tone : page) {
            const QUrl url(*tone.imageUrl);
            QVERIFY(load(*warmup, url).image);
            QVERIFY(warmup->isInMemory(url)); // the latest always stays
        }
        for (const CloudTone &tone : page)
            held += warmup->isInMemory(QUrl(*tone.imageUrl)) ? 1 : 0;
        // Held pictures times 64 MiB must equal the memory limit exactly. With the first picture
        // evicted, fewer than six fit.
        QCOMPARE(qint64(held) * 64 * 1024 * 1024, ImageMemoryDiskCache::memoryByteLimit);
        QVERIFY(warmup->isInMemory(QUrl(*page.last().imageUrl)));
        // The oldest picture is the one evicted, and the newest stays.
        QVERIFY(!warmup->isInMemory(QUrl(*page.first().imageUrl)));
        // Eviction from memory leaves the files: all six are on disk.
        QCOMPARE(f->filesInFolder(), 6);

        // An evicted picture comes back from its file.
        const auto again = load(*warmup, QUrl(*page.first().imageUrl));
        QVERIFY(again.image);
        // The evicted picture is read back from its file without a seventh request.
        QCOMPARE(again.source, Source::Disk);
        QCOMPARE(f->imageRequests(), 6);
    }

    void missingFolderIsCreated()
    {
        // A path two levels deep that does not exist yet. The warm-up creates it before writing
        // the first file.
        const QString nested = f->folder.filePath(QStringLiteral("caches/ToneImages"));
        const QList<CloudTone> tones = f->tonesWithArtwork(1);
        TonePageImageWarmup warmup(f->network, f->clock, f->artworkRule(), nested);
        QCOMPARE(warm(warmup, tones).summary, (ToneImageLoadSummary { 0, 0, 1 }));
        QVERIFY(QFile::exists(ToneImageFiles::filePath(nested, QUrl(*tones.first().imageUrl))));
    }

    void filesAreNamedByTheAddressDigest()
    {
        const QUrl url(QStringLiteral("https://img.test/tones/a.png?size=2"));
        // The name is the SHA-256 of the full address including its query, written as hex.
        const QByteArray expected
            = QCryptographicHash::hash("https://img.test/tones/a.png?size=2", QCryptographicHash::Sha256)
                  .toHex();
        QCOMPARE(ToneImageFiles::fileName(url), QString::fromLatin1(expected));
        // 32 digest bytes give 64 hex characters, all lower case.
        QCOMPARE(ToneImageFiles::fileName(url).size(), 64);
        QCOMPARE(ToneImageFiles::fileName(url), ToneImageFiles::fileName(url).toLower());
    }

    void defaultFolderIsInTheCaches()
    {
        // The default folder is "ToneImages" directly under the application's writable cache
        // location.
        const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(!caches.isEmpty());
        QCOMPARE(ToneImageFiles::defaultFolder(), QDir(caches).filePath(QStringLiteral("ToneImages")));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc output has to be included here for
// the test to link.
QTEST_MAIN(TestTonePageImageWarmup)
#include "tst_tonepageimagewarmup.moc"
