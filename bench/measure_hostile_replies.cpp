// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What hostile replies cost the client: peak memory, the main thread's time
// and its longest stall, and how far past the limit an endless reply ran.
// Each case runs in a process of its own, so its peak memory is its own.
//   measure_hostile_replies                 every case, one line each
//   measure_hostile_replies <case>          one case
// Cases: endless-listing, endless-picture, containers-log-off, containers-log-on,
// nested-payload, bomb-gzip-listing, bomb-deflate-listing, bomb-gzip-picture,
// bomb-deflate-picture, page-8bit, page-16bit, decode-costs.
#include "APILogStore.h"
#include "ArtworkAddressRule.h"
#include "ArtworkDecodeCost.h"
#include "HostileReplyServer.h"
#include "ImageDownloader.h"
#include "ImageMemoryDiskCache.h"
#include "SystemClock.h"
#include "ToneDetailsClient.h"
#include "ToneShareClient.h"
#include "ToneShareError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>
#include <zlib.h>

namespace {

// The names runCase handles; main checks an argument against these three lists in turn, and with
// no argument it runs every name of all three, each in a child process, in the order listed.
const QStringList cases { QStringLiteral("endless-listing"), QStringLiteral("endless-picture"),
    QStringLiteral("containers-log-off"), QStringLiteral("containers-log-on"),
    QStringLiteral("nested-payload") };
// A megabyte that inflates to a gigabyte.
const QStringList bombCases { QStringLiteral("bomb-gzip-listing"), QStringLiteral("bomb-deflate-listing"),
    QStringLiteral("bomb-gzip-picture"), QStringLiteral("bomb-deflate-picture") };
// Twenty pictures of 4096 x 4096 warmed for cards, and what decodes cost.
const QStringList artworkCases { QStringLiteral("page-8bit"), QStringLiteral("page-16bit"),
    QStringLiteral("decode-costs") };

// A field of /proc/self/status in MiB.
double statusMiB(const char *field)
{
    // Each line reads like "VmHWM:   204800 kB", so the first number after the colon is in KiB;
    // dividing by 1024 gives MiB, here 200.
    QFile status(QStringLiteral("/proc/self/status"));
    // Callers get -1 when the file cannot be read or the field is absent, and that -1 flows into
    // their differences unchecked.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Counts the calling thread only, so work done on other threads never shows in the "main-thread
// cpu" figures.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The longest time the main thread did not turn its event loop.
class StallMeter
{
public:
    // The timer must fire on the main thread's event loop: each timeout stores the gap since the
    // last one, so a loop blocked for 300 ms makes the next timeout record about 300 ms.
    StallMeter()
    {
        m_since.start();
        m_timer.setInterval(1);
        QObject::connect(
            &m_timer, &QTimer::timeout, &m_timer, [this] { m_longest = qMax(m_longest, m_since.restart()); });
        m_timer.start();
    }
    // Up to now, the turn under way included.
    qint64 longestMs() const { return qMax(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// One task's result: either value or error is set once finished is true.
template <typename T> struct Outcome
{
    bool finished = false;
    std::optional<T> value;
    QString error;
};

// Any exception is caught and turned into text, so a failing task still sets finished and run's
// loop ends.
template <typename T> QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T> *outcome)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (const std::exception &e) {
        outcome->error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome->error = QStringLiteral("error");
    }
    outcome->finished = true;
}

// Turns the event loop, with no time limit, until the coroutine has finished; a task that never
// completes hangs the case. The runner coroutine and outcome both live in this frame, so the
// pointer capture keeps stays valid for as long as it runs.
template <typename T> Outcome<T> run(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    auto runner = capture(std::move(task), &outcome);
    while (!outcome.finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return outcome;
}

// One tone of a listing, or the details of one, with `presetData` (JSON
// string text) as its "preset_data".
QByteArray toneWithPresetData(const QByteArray &presetData)
{
    // presetData is inserted between quotes without escaping, so it must already be valid JSON
    // string content.
    return R"({"_id":"nested","name":"Nested","category":"rock","is_featured":false,"preset_scene":[],)"
           R"("status":1,"creator_id":"u","preset_for":"zozav","signal_chain_type":"in1",)"
           R"("active_effects":"EVH","num_likes":0,"num_comments":0,"num_downloads":0,"rating_sum":0,)"
           R"("rating_avg":0,"rating_count":0,"created_on":"","updated_on":"","comments_list":[],)"
           R"("creator":{"_id":"u","userprofile":{"_id":"u","full_name":"U","followed":false}},)"
           R"("user_liked":false,"preset_data":")"
        + presetData + R"("})";
}

// The details request of a signed-in user, straight to the web client.
class SignedInDetails final : public ToneDetailsClient
{
public:
    explicit SignedInDetails(ToneShareClient &client)
        : m_client(client)
    {
    }
    // Answers at once with a fixed string, so Play goes to the details request without any sign-in
    // exchange.
    QCoro::Task<QString> validSession() override { co_return QStringLiteral("used_existing_token"); }
    QCoro::Task<CloudTone> fetchToneDetails(QString toneId, QString authState) override
    {
        return m_client.fetchToneDetails(std::move(toneId), std::move(authState));
    }
    std::exception_ptr noDataError() const override
    {
        return std::make_exception_ptr(ToneShareError::noData());
    }

private:
    ToneShareClient &m_client;
};

// A listing whose one tone carries 14.7 MB of small nested containers as its
// "preset_data", then Play on that tone: the payload load, whose details
// request gets the same tone.  One line for each step; the peak is the
// process's since before the listing.
int runNestedPayload(const QString &name)
{
    // The same tone text feeds both servers: the listing wraps it in a JSON array, the details
    // reply sends it bare.
    const QByteArray tone = toneWithPresetData(HostileReplyServer::manySmallContainers(14'700'000));
    const auto listingServer = HostileReplyServer::fixed('[' + tone + ']');
    const auto detailsServer = HostileReplyServer::fixed(tone);
    const QUrl listingBase(QString::fromLatin1(listingServer->baseUrl()));
    const QUrl detailsBase(QString::fromLatin1(detailsServer->baseUrl()));

    SystemClock clock;
    QNetworkAccessManager network;
    QTemporaryDir logs;
    // The second argument is false here, unlike containers-log-on in runCase.
    APILogStore log(clock, false, logs.path());
    const AuthTokens tokens { QStringLiteral("pg"), QStringLiteral("access"), QStringLiteral("refresh") };
    ToneShareClient listingClient(network, clock, { listingBase, listingBase }, &log);
    listingClient.setTokens(tokens);
    ToneShareClient detailsClient(network, clock, { detailsBase, detailsBase }, &log);
    detailsClient.setTokens(tokens);
    SignedInDetails details(detailsClient);

    // Taken once before the listing, so the play line's "+" figure still includes whatever the
    // listing step peaked at.
    const double rssBefore = statusMiB("VmRSS");
    // VmHWM is read when the line is printed, so each line shows the process's peak up to the end
    // of that step; the result is cut to 44 characters to keep the columns aligned.
    const auto report
        = [&](const char *step, const QString &result, qint64 wallMs, double cpu, qint64 stallMs) {
              std::printf("%-20s %-44s wall %6lld ms  main-thread cpu %7.3f s  longest stall %6lld ms  "
                          "peak rss %7.1f MiB (+%.1f)\n",
                  qPrintable(name + QLatin1Char(' ') + QLatin1String(step)), qPrintable(result.left(44)),
                  static_cast<long long>(wallMs), cpu, static_cast<long long>(stallMs), statusMiB("VmHWM"),
                  statusMiB("VmHWM") - rssBefore);
          };

    std::optional<CloudTone> listed;
    {
        StallMeter stalls;
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuSeconds();
        auto listing = run(listingClient.sendDecoded<QList<CloudTone>>(
            listingClient.makeContentRequest(QStringLiteral("/v2/preset")),
            WebRequestLogContext { QStringLiteral("toneshare"), QStringLiteral("get_tones"), std::nullopt }));
        QString result = listing.error;
        // The preset_data size is reported only when the listing kept it; an empty list leaves the
        // error text (possibly empty) as the result.
        if (listing.value && !listing.value->isEmpty()) {
            listed = listing.value->first();
            result = listed->presetData ? QStringLiteral("preset_data kept, %1 MB")
                                              .arg(double(listed->presetData->size()) / 1e6, 0, 'f', 1)
                                        : QStringLiteral("preset_data dropped");
        }
        report("listing", result, wall.elapsed(), threadCpuSeconds() - cpuBefore, stalls.longestMs());
    }
    // Without a listed tone there is nothing to play, so the case exits with 1 after one line.
    if (!listed)
        return 1;
    {
        StallMeter stalls;
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuSeconds();
        const auto played = run(listed->loadPayload(details));
        const QString result
            = played.value ? QStringLiteral("played") : QStringLiteral("refused: ") + played.error;
        report("play", result, wall.elapsed(), threadCpuSeconds() - cpuBefore, stalls.longestMs());
    }
    // Waits on the log store before the stores, clients and temporary folder are torn down.
    log.waitForIdle();
    return 0;
}

// Fetches the server's picture or its listing once; what came of it.
QString fetchOnce(QNetworkAccessManager &network, SystemClock &clock, ToneShareClient &client,
    const QUrl &base, bool picture)
{
    // The picture path asks for /a.png on the hostile server; it counts as taken only if the task
    // returned a value and that value tests true.
    if (picture) {
        const auto fetched = run(ImageDownloader::fetch(&network, &clock,
            base.resolved(QUrl(QStringLiteral("/a.png"))), ArtworkAddressRule::forService(base)));
        return fetched.value && *fetched.value ? QStringLiteral("picture taken")
                                               : QStringLiteral("no picture");
    }
    const auto listed
        = run(client.sendDecoded<QList<CloudTone>>(client.makeContentRequest(QStringLiteral("/v2/preset")),
            WebRequestLogContext { QStringLiteral("toneshare"), QStringLiteral("get_tones"), std::nullopt }));
    // A listing that decodes reports its tone count, even zero; otherwise the error text is the
    // result.
    return listed.value ? QStringLiteral("%1 tones").arg(listed.value->size()) : listed.error;
}

int runCase(const QString &name)
{
    if (name == u"nested-payload")
        return runNestedPayload(name);
    // Only endless-picture asks for an image reply; endless-listing gets a JSON one, and both
    // containers cases share the same 14.7 MB body, differing only in whether the log store
    // records.
    const bool endless = name.startsWith(u"endless");
    const bool picture = name == u"endless-picture";
    const bool logOn = name == u"containers-log-on";
    const QByteArray body = endless ? QByteArray() : HostileReplyServer::manySmallContainers(14'700'000);
    const auto server = endless ? HostileReplyServer::endless(picture ? "image/png" : "application/json")
                                : HostileReplyServer::fixed(body);
    const QUrl base(QString::fromLatin1(server->baseUrl()));

    SystemClock clock;
    QNetworkAccessManager network;
    QTemporaryDir logs;
    APILogStore log(clock, logOn, logs.path());
    ToneShareClient client(network, clock, { base, base }, &log);
    client.setTokens(
        AuthTokens { QStringLiteral("pg"), QStringLiteral("access"), QStringLiteral("refresh") });

    const double rssBefore = statusMiB("VmRSS");
    StallMeter stalls;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    const QString result = fetchOnce(network, clock, client, base, picture);
    // CPU, wall time and stall are taken before the closing wait below, so the wait is not counted
    // in them.
    const double cpu = threadCpuSeconds() - cpuBefore;
    const qint64 doneMs = wall.elapsed();
    const qint64 longestStallMs = stalls.longestMs();
    // How long the server goes on writing once the client has its answer.
    qint64 closedMs = -1;
    if (endless) {
        QElapsedTimer closing;
        closing.start();
        // Polls for up to 10 s in steps of at most 10 ms; closedMs stays -1 if the client never
        // hung up in that time.
        while (server->clientHangUps() == 0 && closing.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        closedMs = server->clientHangUps() > 0 ? closing.elapsed() : -1;
    }
    log.waitForIdle();

    // No newline yet: the endless cases append their extra figures to the same line.
    std::printf("%-20s %-44s wall %6lld ms  main-thread cpu %7.3f s  longest stall %6lld ms  "
                "peak rss %7.1f MiB (+%.1f)",
        qPrintable(name), qPrintable(result.left(44)), static_cast<long long>(doneMs), cpu,
        static_cast<long long>(longestStallMs), statusMiB("VmHWM"), statusMiB("VmHWM") - rssBefore);
    if (endless) {
        // Total CPU since the fetch began minus the fetch's own, which is the main thread's CPU
        // spent during the closing wait and the log wait.
        const double cpuAfter = threadCpuSeconds() - cpuBefore - cpu;
        std::printf("  body written %.1f MiB; ", server->bodyBytesWritten() / 1048576.0);
        if (closedMs >= 0)
            std::printf("closed %lld ms after the answer", static_cast<long long>(closedMs));
        else
            std::printf("still open 10 s after the answer");
        std::printf(", main-thread cpu meanwhile %.3f s", cpuAfter);
    }
    std::printf("\n");
    return 0;
}

// The peak so far forgotten: from here VmHWM counts what comes after.
void resetPeak()
{
    // If the file cannot be opened nothing is written, and VmHWM keeps counting from the start of
    // the process.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Qt's warnings, counted (and kept out of the table).
std::atomic<int> qtWarnings { 0 };
// Every other message type is dropped too, so nothing of Qt's logging reaches the printed table.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        qtWarnings.fetch_add(1);
}

int runBombCase(const QString &name)
{
    // For "bomb-gzip-listing" the parts are "bomb", "gzip", "listing": the encoding comes from the
    // second part and the third picks image or JSON.
    const QStringList parts = name.split(u'-');
    const QByteArray encoding = parts.at(1).toLatin1();
    const bool picture = parts.at(2) == u"picture";
    // qint64(1) << 30 is 1,073,741,824 bytes, the inflated size the compressed reply stands for.
    const auto server = HostileReplyServer::compressed(
        encoding, qint64(1) << 30, picture ? "image/png" : "application/json");
    const QUrl base(QString::fromLatin1(server->baseUrl()));
    SystemClock clock;
    QNetworkAccessManager network;
    ToneShareClient client(network, clock, { base, base }, nullptr);
    client.setTokens(
        AuthTokens { QStringLiteral("pg"), QStringLiteral("access"), QStringLiteral("refresh") });
    // Installed before the fetch so warnings raised while inflating are counted; it stays
    // installed until the process exits.
    qInstallMessageHandler(&countWarnings);

    resetPeak();
    const double rssBefore = statusMiB("VmRSS");
    StallMeter stalls;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    const QString result = fetchOnce(network, clock, client, base, picture);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const qint64 doneMs = wall.elapsed();
    const qint64 longestStallMs = stalls.longestMs();
    const double peak = statusMiB("VmHWM") - rssBefore;
    std::printf("%-20s %-44s ended after %6lld ms  main-thread cpu %7.3f s  longest stall %6lld ms  "
                "peak rss +%.1f MiB  Qt warnings %d\n",
        qPrintable(name), qPrintable(result.left(44)), static_cast<long long>(doneMs), cpu,
        static_cast<long long>(longestStallMs), peak, qtWarnings.load());
    return 0;
}

// A 4096 x 4096 PNG of one colour, of 8 or 16 bits a channel.
QByteArray bigPicture(bool deep)
{
    QImage image(4096, 4096, deep ? QImage::Format_RGBA64 : QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Quality 0 asks Qt's PNG writer for its strongest compression, which keeps the one-colour
    // file small on the wire.
    image.save(&buffer, "PNG", 0);
    return png;
}

// Frames of a grid card, a drawer and a thumbnail, two pixels a point.
const ArtworkDecodeSize shownOnCards({ QSizeF(260, 195), QSizeF(308, 180), QSizeF(48, 48) }, 2);

QCoro::Task<int> loadAll(ImageMemoryDiskCache *cache, QList<QUrl> urls)
{
    // Every load is created before the first is awaited, so all twenty are under way together, as
    // a page's worth would be.
    std::vector<QCoro::Task<ImageMemoryDiskCache::Lookup>> loads;
    for (const QUrl &url : urls)
        loads.push_back(cache->load(url));
    int pictures = 0;
    for (auto &load : loads) {
        const ImageMemoryDiskCache::Lookup found = co_await std::move(load);
        pictures += found.image ? 1 : 0;
    }
    co_return pictures;
}

int runPageCase(const QString &name)
{
    // The server answers every path with the same picture, so the twenty distinct addresses below
    // each count as a separate picture to the cache.
    const auto server = HostileReplyServer::fixed(bigPicture(name == u"page-16bit"), "image/png");
    const QUrl base(QString::fromLatin1(server->baseUrl()));
    SystemClock clock;
    QNetworkAccessManager network;
    QTemporaryDir folder;
    ImageMemoryDiskCache cache(
        network, clock, ArtworkAddressRule::forService(base), folder.path(), shownOnCards);
    QList<QUrl> urls;
    for (int i = 0; i < 20; ++i)
        urls.append(base.resolved(QUrl(QStringLiteral("/picture-%1.png").arg(i))));

    resetPeak();
    const double rssBefore = statusMiB("VmRSS");
    StallMeter stalls;
    QElapsedTimer wall;
    wall.start();
    const auto loaded = run(loadAll(&cache, urls));
    const qint64 doneMs = wall.elapsed();
    std::printf("%-20s %-44s wall %6lld ms  longest stall %6lld ms  peak rss +%.1f MiB  held %.1f MiB\n",
        qPrintable(name), qPrintable(QStringLiteral("%1 of 20 pictures").arg(loaded.value.value_or(0))),
        static_cast<long long>(doneMs), static_cast<long long>(stalls.longestMs()),
        statusMiB("VmHWM") - rssBefore, cache.memoryBytes() / 1048576.0);
    return 0;
}

// A 4096 x 4096 PNG of one colour, interlaced (Qt writes none): RGBA or
// RGB of 8 bits.
QByteArray interlacedPng(bool alpha)
{
    const int width = 4096;
    const int channels = alpha ? 4 : 3;
    // Each row is a pass's starting column, starting row, column step and row step, per PNG's
    // Adam7 interlacing.
    static constexpr int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
        { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    QByteArray raw;
    for (const auto &pass : passes) {
        // Counts pixels in a pass by rounding up: for pass 1, { 4, 0, 8, 8 }, across = (4096 - 4 +
        // 7) / 8 = 512; for pass 6, { 0, 1, 1, 2 }, down = (4096 - 1 + 1) / 2 = 2048.
        const int across = (width - pass[0] + pass[2] - 1) / pass[2];
        const int down = (width - pass[1] + pass[3] - 1) / pass[3];
        // One filtered scanline: a filter-type byte followed by across * channels identical sample
        // bytes, e.g. 1 + 512 * 3 = 1537 bytes for pass 0 in RGB.
        QByteArray row(1 + across * channels, char(0x40));
        row[0] = 0; // no filter
        for (int y = 0; y < down; ++y)
            raw += row;
    }
    // A PNG chunk: four-byte big-endian data length, the type, the data, then a big-endian CRC-32
    // computed over type and data together.
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        for (int i = 3; i >= 0; --i)
            out += char(data.size() >> (8 * i));
        out += type + data;
        const quint32 crc = quint32(crc32(crc32(0, reinterpret_cast<const Bytef *>(type.constData()), 4),
            reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        for (int i = 3; i >= 0; --i)
            out += char(crc >> (8 * i));
        return out;
    };
    QByteArray header("\0\0\x10\0\0\0\x10\0\x08", 9);
    // PNG's colour type: 6 for RGBA, 2 for RGB, matching the channel count used for the scanlines
    // above.
    header += char(alpha ? 6 : 2);
    header += QByteArray("\0\0\x01", 3);
    QByteArray compressed = qCompress(raw, 9).mid(4); // zlib's stream, without Qt's length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed)
        + chunk("IEND", QByteArray());
}

QByteArray pictureOfKind(const QString &kind)
{
    // Qt writes no interlaced PNGs, so these two kinds are built by hand; every other kind goes
    // through QImageWriter.
    if (kind == u"png-8bit-rgba-interlaced" || kind == u"png-8bit-rgb-interlaced")
        return interlacedPng(kind.contains(u"rgba"));
    static const QHash<QString, QImage::Format> formats { { QStringLiteral("png-16bit-rgba"),
                                                              QImage::Format_RGBA64 },
        { QStringLiteral("png-16bit-rgb"), QImage::Format_RGBX64 },
        { QStringLiteral("png-16bit-grey"), QImage::Format_Grayscale16 },
        { QStringLiteral("png-8bit-grey"), QImage::Format_Grayscale8 },
        { QStringLiteral("png-palette"), QImage::Format_Indexed8 },
        { QStringLiteral("png-1bit"), QImage::Format_Mono },
        { QStringLiteral("png-8bit-rgba"), QImage::Format_ARGB32 },
        { QStringLiteral("png-8bit-rgb"), QImage::Format_RGB32 },
        { QStringLiteral("jpeg"), QImage::Format_RGB32 },
        { QStringLiteral("jpeg-progressive"), QImage::Format_RGB32 },
        { QStringLiteral("jpeg-grey"), QImage::Format_Grayscale8 },
        { QStringLiteral("jpeg-grey-progressive"), QImage::Format_Grayscale8 } };
    QImage image(4096, 4096, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 180));
    // Some detail, so that neither format makes nothing of it.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 13)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256, 200));
    }
    // A kind missing from the table falls back to RGB32.
    image = image.convertToFormat(formats.value(kind, QImage::Format_RGB32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, kind.startsWith(u"jpeg") ? "jpeg" : "png");
    // Only kinds ending in "progressive" ask for a progressive scan.
    writer.setProgressiveScanWrite(kind.endsWith(u"progressive"));
    writer.write(image);
    return bytes;
}

const QStringList decodeKinds { QStringLiteral("png-16bit-rgba"), QStringLiteral("png-16bit-rgb"),
    QStringLiteral("png-16bit-grey"), QStringLiteral("png-8bit-grey"), QStringLiteral("png-palette"),
    QStringLiteral("png-1bit"), QStringLiteral("png-8bit-rgba"), QStringLiteral("png-8bit-rgb"),
    QStringLiteral("png-8bit-rgba-interlaced"), QStringLiteral("png-8bit-rgb-interlaced"),
    QStringLiteral("jpeg"), QStringLiteral("jpeg-progressive"), QStringLiteral("jpeg-grey"),
    QStringLiteral("jpeg-grey-progressive") };

// One picture decoded for the cards as the artwork caches do, beside what
// ArtworkDecodeCost counts for it.
int runDecodeCost(const QString &kind)
{
    const QByteArray bytes = pictureOfKind(kind);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Both are read from the header alone, before any pixels are decoded.
    const QSize natural = reader.size();
    const QImage::Format pixels = reader.imageFormat();
    const ArtworkDecodeSize::Plan plan = shownOnCards.plan(natural);
    // The counted estimate is made from the header and the raw bytes before decoding, so it can be
    // printed beside the measured peak of the real decode.
    const qint64 counted = ArtworkDecodeCost::peakBytes(
        reader.format(), pixels, natural, plan, ArtworkDecodeCost::layout(bytes));
    reader.setScaledSize(plan.scaledSize);
    // A clip is set only when the plan keeps part of the scaled picture.
    if (plan.clip.size() != plan.scaledSize)
        reader.setScaledClipRect(plan.clip);
    // Reset right before read, so the peak printed is the decode's own.
    resetPeak();
    const double rssBefore = statusMiB("VmRSS");
    const QImage image = reader.read();
    std::printf(
        "  %-26s %5lld KiB on the wire, reported format %2d: decode took %6.1f MiB, counted %6.1f MiB\n",
        qPrintable(kind), static_cast<long long>(bytes.size() / 1024), int(pixels),
        statusMiB("VmHWM") - rssBefore, counted / 1048576.0);
    // A picture that fails to decode makes the child exit with 1, which runDecodeCosts does not
    // look at.
    return image.isNull() ? 1 : 0;
}

int runDecodeCosts(const QString &program)
{
    std::printf("decode-costs         4096 x 4096 decoded to 616 x 616, each in a process of its own\n");
    // Flushed so the heading is printed before any child's forwarded output.
    std::fflush(stdout);
    for (const QString &kind : decodeKinds) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Each kind runs in a fresh child of this program, so one decode's peak is never raised by
        // another's; children run one at a time with no timeout.
        child.start(program, { QStringLiteral("decode-cost"), kind });
        child.waitForFinished(-1);
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ampwright.*=false"));
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty()) {
        // Checked before the other lists; "decode-cost" with no kind after it falls through to the
        // unknown-case error.
        if (bombCases.contains(arguments.first()))
            return runBombCase(arguments.first());
        if (arguments.first() == u"decode-costs")
            return runDecodeCosts(app.applicationFilePath());
        if (arguments.first() == u"decode-cost" && arguments.size() > 1)
            return runDecodeCost(arguments.at(1));
        if (artworkCases.contains(arguments.first()))
            return runPageCase(arguments.first());
        if (!cases.contains(arguments.first())) {
            std::fprintf(stderr, "unknown case; cases: %s\n",
                qPrintable((cases + bombCases + artworkCases).join(u", ")));
            return 2;
        }
        return runCase(arguments.first());
    }
    // Each case runs in its own child with output forwarded; children's exit codes are ignored and
    // main returns 0. decode-costs is among these and starts children of its own.
    for (const QString &name : cases + bombCases + artworkCases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), { name });
        child.waitForFinished(-1);
    }
    return 0;
}
