// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_library ampwright_browser ampwright_simulation
// What the tone store's artwork costs against the stand-in on loopback, as
// figures of memory and time rather than repeated timings (each benchmark
// runs once):
// - paging through 25 pages of large artwork (600 px pictures, each tone its
//   own): the process's resident memory before and after;
// - a hostile page of 8,500 tones, each with a picture address of its own
//   (the server ignores the page size): from the load to the page applied,
//   on the clock and in main-thread CPU time, and the peak resident memory;
// - a hostile page of 20 small PNGs that each decode to 4096 x 4096: the
//   same figures for the page and the prefetch of the page after it.
// The store, the page loader, the warm-up and the browser's image cache are
// put together as the application does, on one cache of pictures decoded
// for the tone views' frames on a screen of the benchmark's argument (pixels
// per point).  The stand-in answers on the same thread as the store, so its
// own work is in the main-thread figures too.
#include "AuthClient.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "InsecureUserDefaultCredentialStore.h"
#include "ManualClock.h"
#include "ToneArtworkFrames.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <time.h>

namespace {

// Runs the event loop until `done`, at most `limitMs`.  It sleeps while
// nothing happens (a tick wakes it to look again), so the main thread's CPU
// time is the work done on it.
template <typename Done> bool spin(Done done, qint64 limitMs = 10000)
{
    QTimer tick;
    tick.start(5);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QCoro::Task<void> finish(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

bool run(QCoro::Task<void> task, qint64 limitMs = 10000)
{
    auto done = std::make_shared<bool>(false);
    auto runner = finish(std::move(task), done);
    return spin([&] { return *done; }, limitMs);
}

QCoro::Task<void> signIn(AuthClient &auth, QString email, QString password)
{
    co_await auth.restore();
    co_await auth.login(email, password);
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak resident memory (VmHWM) afresh from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A signed-in store on the stand-in, nothing loaded yet, its pictures
// decoded for a screen of `devicePixelRatio`.
struct Bench
{
    explicit Bench(qreal devicePixelRatio)
        : standIn(clock)
        , store(userDefaults, QStringLiteral("bench-store-artwork"))
    {
        ok = standIn.start();
        client = std::make_unique<ToneShareClient>(
            network, clock, ToneShareEndpoints { standIn.userBaseUrl(), standIn.contentBaseUrl() }, nullptr);
        auth = std::make_unique<AuthClient>(
            *client, store, ToneShareConfig::oauthConfig(), clock, userDefaults);
        auth->setEnvironment({});
        listings = std::make_unique<ToneShareListings>(*auth, *client);
        artwork = std::make_unique<ImageMemoryDiskCache>(network, clock,
            ArtworkAddressRule::forService(standIn.contentBaseUrl()), folder.path(),
            ToneArtworkFrames::decodeSize(devicePixelRatio));
        warmup = std::make_unique<TonePageImageWarmup>(*artwork);
        images = std::make_unique<ImageCache>(*artwork);
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        tones = std::make_unique<TonesStore>(clock, *loader, *listings);
        ok = ok && run(signIn(*auth, standIn.account().email, standIn.account().password))
            && auth->isLoggedIn();
    }

    ~Bench()
    {
        tones->cancelTasks();
        loader->cancelAll();
        spin([&] { return loader->loadsInFlight() == 0; }, 2000);
    }

    bool settle(qint64 limitMs = 10000)
    {
        return spin([&] { return loader->loadsInFlight() == 0 && !tones->isLoading(); }, limitMs);
    }

    ManualClock clock;
    QNetworkAccessManager network;
    ToneShareStandIn standIn;
    QSettings userDefaults;
    InsecureUserDefaultCredentialStore store;
    QTemporaryDir folder;
    std::unique_ptr<ToneShareClient> client;
    std::unique_ptr<AuthClient> auth;
    std::unique_ptr<ToneShareListings> listings;
    std::unique_ptr<ImageMemoryDiskCache> artwork;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> tones;
    bool ok = false;
};

// Pages 1 to 25 of Browse, one after the other as the next button does
// (each load also prefetches the page after it), every tone with a 600 px
// picture of its own.  The stand-in's pictures are made before the first
// reading, so only what the application keeps counts.
void BM_PagingThroughLargeArtwork(benchmark::State &state)
{
    Bench b(qreal(state.range(0)));
    b.standIn.setLibrarySize(540);
    b.standIn.library().giveEveryToneArtwork();
    b.standIn.library().setPictureEdge(600);
    for (const StandInTone &tone : b.standIn.library().tones())
        benchmark::DoNotOptimize(b.standIn.library().image(tone.id + QStringLiteral(".png")));
    if (!b.ok || !run(b.tones->loadPage(1)) || !b.settle()) {
        state.SkipWithError("set-up failed");
        return;
    }
    malloc_trim(0);
    const double before = statusMiB("VmRSS");
    for (auto _ : state) {
        for (qint64 page = 2; page <= 25; ++page) {
            b.tones->turnPage(TonesStore::PageTurn::Next);
            if (!spin([&] { return b.tones->page() == page; }, 10000) || !b.settle()) {
                state.SkipWithError("page not shown");
                return;
            }
        }
    }
    const double after = statusMiB("VmRSS");
    malloc_trim(0);
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["rss_after_trim_MiB"] = statusMiB("VmRSS");
    state.counters["cached_pixels_MiB"] = double(b.artwork->memoryBytes()) / (1024 * 1024);
}
BENCHMARK(BM_PagingThroughLargeArtwork)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loads page 1 of Browse once the stand-in is set up by `hostile`, and
// reports the time to the page applied (or refused), the main thread's CPU time, and the
// peak and final resident memory over the page and its prefetch.
template <typename Hostile> void hostilePage(benchmark::State &state, Hostile hostile)
{
    Bench b(qreal(state.range(0)));
    hostile(b.standIn);
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    malloc_trim(0);
    const double before = statusMiB("VmRSS");
    resetPeakMemory();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuSeconds();
        // A page is either shown or refused whole (a listing longer than any
        // reply may be); an empty page without an error is a fault.
        if (!run(b.tones->loadPage(1), 600000) || (b.tones->tones().isEmpty() && !b.tones->hasError())) {
            state.SkipWithError("page neither shown nor refused");
            return;
        }
        state.counters["page_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["page_main_cpu_s"] = threadCpuSeconds() - cpu;
        state.counters["peak_page_MiB"] = statusMiB("VmHWM") - before;
        if (!b.settle(600000)) {
            state.SkipWithError("prefetch did not end");
            return;
        }
    }
    state.counters["peak_with_prefetch_MiB"] = statusMiB("VmHWM") - before;
    state.counters["held_after_MiB"] = statusMiB("VmRSS") - before;
    state.counters["tones"] = double(b.tones->tones().size());
    state.counters["refused"] = b.tones->hasError() ? 1 : 0;
}

void BM_HostilePageOf8500Addresses(benchmark::State &state)
{
    hostilePage(state, [](ToneShareStandIn &standIn) {
        standIn.setLibrarySize(8500);
        standIn.library().giveEveryToneArtwork();
        standIn.library().setPictureBombEdge(160); // one small picture for every address
        standIn.setPageSizeIgnored(true);
    });
}
BENCHMARK(BM_HostilePageOf8500Addresses)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HostilePageOf4096SquarePictures(benchmark::State &state)
{
    hostilePage(state, [](ToneShareStandIn &standIn) {
        standIn.setLibrarySize(60);
        standIn.library().giveEveryToneArtwork();
        standIn.library().setPictureBombEdge(4096);
        const StandInTone &first = standIn.library().tones().first();
        benchmark::DoNotOptimize(standIn.library().image(first.id + QStringLiteral(".png")));
    });
}
BENCHMARK(BM_HostilePageOf4096SquarePictures)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("AmpwrightBench"));
    QCoreApplication::setApplicationName(QStringLiteral("AmpwrightBench"));
    QLoggingCategory::setFilterRules(QStringLiteral("ampwright.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
