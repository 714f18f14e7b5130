// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What hostile replies cost the client: peak memory, the main thread's time
// and its longest stall, and how far past the limit an endless reply ran.
// Each case runs in a process of its own, so its peak memory is its own.
//   measure_hostile_replies                 every case, one line each
//   measure_hostile_replies <case>          one case
// Cases: endless-listing, endless-picture, containers-log-off, containers-log-on.
#include "APILogStore.h"
#include "ArtworkAddressRule.h"
#include "HostileReplyServer.h"
#include "ImageDownloader.h"
#include "SystemClock.h"
#include "ToneShareClient.h"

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
    QStringLiteral("containers-log-off"), QStringLiteral("containers-log-on") };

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

int runCase(const QString &name)
{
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
