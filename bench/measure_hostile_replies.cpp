// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What hostile replies cost the client: peak memory, the main thread's time
// and its longest stall, and how far past the limit an endless reply ran.
// Each case runs in a process of its own, so its peak memory is its own.
//   measure_hostile_replies                 every case, one line each
//   measure_hostile_replies <case>          one case
// Cases: endless-listing, endless-picture, containers-log-off, containers-log-on,
// nested-payload.
#include "APILogStore.h"
#include "ArtworkAddressRule.h"
#include "HostileReplyServer.h"
#include "ImageDownloader.h"
#include "SystemClock.h"
#include "ToneDetailsClient.h"
#include "ToneShareClient.h"
#include "ToneShareError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

const QStringList cases { QStringLiteral("endless-listing"), QStringLiteral("endless-picture"),
    QStringLiteral("containers-log-off"), QStringLiteral("containers-log-on"),
    QStringLiteral("nested-payload") };

// A field of /proc/self/status in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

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

template <typename T> struct Outcome
{
    bool finished = false;
    std::optional<T> value;
    QString error;
};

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
    const QByteArray tone = toneWithPresetData(HostileReplyServer::manySmallContainers(14'700'000));
    const auto listingServer = HostileReplyServer::fixed('[' + tone + ']');
    const auto detailsServer = HostileReplyServer::fixed(tone);
    const QUrl listingBase(QString::fromLatin1(listingServer->baseUrl()));
    const QUrl detailsBase(QString::fromLatin1(detailsServer->baseUrl()));

    SystemClock clock;
    QNetworkAccessManager network;
    QTemporaryDir logs;
    APILogStore log(clock, false, logs.path());
    const AuthTokens tokens { QStringLiteral("pg"), QStringLiteral("access"), QStringLiteral("refresh") };
    ToneShareClient listingClient(network, clock, { listingBase, listingBase }, &log);
    listingClient.setTokens(tokens);
    ToneShareClient detailsClient(network, clock, { detailsBase, detailsBase }, &log);
    detailsClient.setTokens(tokens);
    SignedInDetails details(detailsClient);

    const double rssBefore = statusMiB("VmRSS");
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
        if (listing.value && !listing.value->isEmpty()) {
            listed = listing.value->first();
            result = listed->presetData ? QStringLiteral("preset_data kept, %1 MB")
                                              .arg(double(listed->presetData->size()) / 1e6, 0, 'f', 1)
                                        : QStringLiteral("preset_data dropped");
        }
        report("listing", result, wall.elapsed(), threadCpuSeconds() - cpuBefore, stalls.longestMs());
    }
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
    log.waitForIdle();
    return 0;
}

int runCase(const QString &name)
{
    if (name == u"nested-payload")
        return runNestedPayload(name);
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
    QString result;
    if (picture) {
        const auto fetched = run(ImageDownloader::fetch(&network, &clock,
            base.resolved(QUrl(QStringLiteral("/a.png"))), ArtworkAddressRule::forService(base)));
        result = fetched.value && *fetched.value ? QStringLiteral("picture taken")
                                                 : QStringLiteral("no picture");
    } else {
        const auto listed = run(client.sendDecoded<QList<CloudTone>>(
            client.makeContentRequest(QStringLiteral("/v2/preset")),
            WebRequestLogContext { QStringLiteral("toneshare"), QStringLiteral("get_tones"), std::nullopt }));
        result = listed.value ? QStringLiteral("%1 tones").arg(listed.value->size()) : listed.error;
    }
    const double cpu = threadCpuSeconds() - cpuBefore;
    const qint64 doneMs = wall.elapsed();
    const qint64 longestStallMs = stalls.longestMs();
    // How long the server goes on writing once the client has its answer.
    qint64 closedMs = -1;
    if (endless) {
        QElapsedTimer closing;
        closing.start();
        while (server->clientHangUps() == 0 && closing.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        closedMs = server->clientHangUps() > 0 ? closing.elapsed() : -1;
    }
    log.waitForIdle();

    std::printf("%-20s %-44s wall %6lld ms  main-thread cpu %7.3f s  longest stall %6lld ms  "
                "peak rss %7.1f MiB (+%.1f)",
        qPrintable(name), qPrintable(result.left(44)), static_cast<long long>(doneMs), cpu,
        static_cast<long long>(longestStallMs), statusMiB("VmHWM"), statusMiB("VmHWM") - rssBefore);
    if (endless) {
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ampwright.*=false"));
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty()) {
        if (!cases.contains(arguments.first())) {
            std::fprintf(stderr, "unknown case; cases: %s\n", qPrintable(cases.join(u", ")));
            return 2;
        }
        return runCase(arguments.first());
    }
    for (const QString &name : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), { name });
        child.waitForFinished(-1);
    }
    return 0;
}
