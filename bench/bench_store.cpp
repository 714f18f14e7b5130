// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_library ampwright_simulation
// The tone store against the stand-in on loopback: from a source switch to
// the restored page on screen, and from a click on the next page (fetched
// from the stand-in, its artwork already warm) to the page applied.  Beside
// the click, two floors from the same run: the same listing requests sent by
// a bare QNetworkAccessManager, and those plus parsing the body into a
// QJsonDocument; the click's cost over them is ours.  The three are timed by
// hand, each up to the moment its work is done (the click: the page applied):
// the event loop goes on to other work after that (the store's prefetch of
// the page after), which is not part of the click.  The click and its bare
// request are also taken in turn, pair by pair, within one benchmark.
#include "AuthClient.h"
#include "CloudToneListingReader.h"
#include "InsecureUserDefaultCredentialStore.h"
#include "JsonObjectReader.h"
#include "ManualClock.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs the event loop until `done` (at most ten seconds).
template <typename Done> bool spin(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

bool run(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    auto runner = finish(std::move(task), done);
    return spin([&] { return *done; });
}

QCoro::Task<void> finishTimed(
    QCoro::Task<void> task, const QElapsedTimer *timer, std::shared_ptr<std::optional<qint64>> endedAt)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    *endedAt = timer->nsecsElapsed();
}

// Runs the event loop until `task` ends; the nanoseconds `timer` showed as
// it ended, or nothing when it did not end in time.
std::optional<qint64> runTimed(QCoro::Task<void> task, const QElapsedTimer &timer)
{
    auto endedAt = std::make_shared<std::optional<qint64>>();
    auto runner = finishTimed(std::move(task), &timer, endedAt);
    if (!spin([&] { return endedAt->has_value(); }))
        return std::nullopt;
    return *endedAt;
}

QCoro::Task<void> signIn(AuthClient &auth, QString email, QString password)
{
    co_await auth.restore();
    co_await auth.login(email, password);
}

// A signed-in store on the stand-in, Browse on page 3 and My Tones loaded.
struct Bench
{
    Bench()
        : standIn(clock)
        , store(userDefaults, nameSpace())
    {
        standIn.setLibrarySize(200);
        ok = standIn.start();
        client = std::make_unique<ToneShareClient>(
            network, clock, ToneShareEndpoints { standIn.userBaseUrl(), standIn.contentBaseUrl() }, nullptr);
        auth = std::make_unique<AuthClient>(
            *client, store, ToneShareConfig::oauthConfig(), clock, userDefaults);
        auth->setEnvironment({});
        toneShareListings = std::make_unique<ToneShareListings>(*auth, *client);
        warmup = std::make_unique<TonePageImageWarmup>(
            network, clock, ArtworkAddressRule::forService(standIn.contentBaseUrl()), folder.path());
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        tones = std::make_unique<TonesStore>(clock, *loader, *toneShareListings);
        ok = ok && run(signIn(*auth, standIn.account().email, standIn.account().password))
            && auth->isLoggedIn();
    }

    static QString nameSpace() { return QStringLiteral("bench-store"); }

    void switchTo(ToneSource to) { tones->showSource(to); }

    bool settle()
    {
        return spin([&] { return loader->loadsInFlight() == 0 && !tones->isLoading(); });
    }

    // A click on `page` (fetched again from the stand-in, not the store's
    // page cache): the nanoseconds from the click to the page applied, the
    // moment the store shows it; nothing when it never was.  The store's
    // bookkeeping after that and its prefetch of the page after are not
    // part of the click; the load is still run to its end.
    std::optional<qint64> clickToApplied(qint64 page)
    {
        settle();
        std::optional<qint64> appliedAt;
        QElapsedTimer timer;
        const QMetaObject::Connection watch = QObject::connect(tones.get(), &TonesStore::pageChanged, [&] {
            if (!appliedAt && tones->page() == page)
                appliedAt = timer.nsecsElapsed();
        });
        timer.start();
        // The click's load, fetched again from the stand-in (not the store's
        // page cache).
        const std::optional<qint64> ended = runTimed(tones->loadPage(page, true), timer);
        QObject::disconnect(watch);
        if (!ended || tones->page() != page)
            return std::nullopt;
        return appliedAt;
    }

    ManualClock clock;
    QNetworkAccessManager network;
    ToneShareStandIn standIn;
    QSettings userDefaults;
    InsecureUserDefaultCredentialStore store;
    QTemporaryDir folder;
    std::unique_ptr<ToneShareClient> client;
    std::unique_ptr<AuthClient> auth;
    std::unique_ptr<ToneShareListings> toneShareListings;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> tones;
    bool ok = false;
};

void BM_SourceSwitchToRestoredPage(benchmark::State &state)
{
    Bench b;
    if (!b.ok || !run(b.tones->loadPage(1)) || !run(b.tones->loadPage(2, true))
        || !run(b.tones->loadPage(3, true)) || !b.settle()) {
        state.SkipWithError("set-up failed");
        return;
    }
    b.switchTo(ToneSource::MyTones);
    b.settle();
    for (auto _ : state) {
        b.switchTo(ToneSource::Browse); // timed: restored from the snapshot
        state.PauseTiming();
        if (b.tones->page() != 3 || b.tones->isLoading())
            state.SkipWithError("not restored");
        b.settle();
        b.switchTo(ToneSource::MyTones);
        b.settle();
        state.ResumeTiming();
    }
    b.tones->cancelTasks();
}
BENCHMARK(BM_SourceSwitchToRestoredPage)->Unit(benchmark::kMicrosecond);

void BM_NextPageClickToPageApplied(benchmark::State &state)
{
    Bench b;
    if (!b.ok || !run(b.tones->loadPage(1)) || !b.settle()) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Warm every page's artwork once.
    for (qint64 page = 2; page <= 10; ++page) {
        if (!run(b.tones->loadPage(page, true)) || !b.settle()) {
            state.SkipWithError("warm-up failed");
            return;
        }
    }
    qint64 next = 1;
    for (auto _ : state) {
        next = next % 10 + 1;
        const std::optional<qint64> applied = b.clickToApplied(next);
        if (!applied) {
            state.SkipWithError("page not applied");
            break;
        }
        state.SetIterationTime(double(*applied) / 1e9);
    }
    b.tones->cancelTasks();
    b.settle();
}
BENCHMARK(BM_NextPageClickToPageApplied)->UseManualTime()->Unit(benchmark::kMillisecond);

// A signed-in bench whose store has fetched pages 1 to 10 of Browse, with the
// ten listing requests as the stand-in received them (address and the
// authorisation our client adds; QNetworkAccessManager adds the rest itself).
struct FloorBench : Bench
{
    FloorBench()
    {
        ok = ok && run(tones->loadPage(1)) && settle();
        for (qint64 page = 2; ok && page <= 10; ++page)
            ok = run(tones->loadPage(page, true)) && settle();
        // Each load also prefetched the page after it: every listing once.
        QSet<QByteArray> seen;
        for (const ToneShareStandIn::JournalEntry &entry : standIn.journal()) {
            if (entry.route != ToneShareStandIn::Route::Tones || seen.contains(entry.request.target))
                continue;
            seen.insert(entry.request.target);
            QNetworkRequest request(
                standIn.contentBaseUrl().resolved(QUrl::fromEncoded(entry.request.target)));
            request.setRawHeader("Authorization", entry.request.header("Authorization"));
            listings.append(request);
        }
        // Pages 1 to 10, as the click cycles through them.
        listings.resize(qMin<qsizetype>(listings.size(), 10));
        ok = ok && listings.size() == 10;
    }

    // Sends one listing request and hands its body to `use` as the reply
    // finishes.  The nanoseconds from the request to the end of `use`, or
    // nothing when the request or `use` failed.
    template <typename Use> std::optional<qint64> fetch(const QNetworkRequest &request, Use use)
    {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        std::optional<qint64> endedAt;
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] {
            if (reply->error() == QNetworkReply::NoError && use(reply->readAll()))
                endedAt = timer.nsecsElapsed();
        });
        if (!spin([&] { return reply->isFinished(); }))
            return std::nullopt;
        return endedAt;
    }

    QList<QNetworkRequest> listings;
};

// Floor: the next page's listing request alone, sent by a bare client.
void BM_NextPageBareRequest(benchmark::State &state)
{
    FloorBench b;
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 1) % b.listings.size();
        const std::optional<qint64> fetched = b.fetch(b.listings.at(next), [](const QByteArray &body) {
            benchmark::DoNotOptimize(body);
            return !body.isEmpty();
        });
        if (!fetched) {
            state.SkipWithError("request failed");
            break;
        }
        state.SetIterationTime(double(*fetched) / 1e9);
    }
}
BENCHMARK(BM_NextPageBareRequest)->UseManualTime()->Unit(benchmark::kMillisecond);

// Floor: the same request and its body parsed into a JSON document.
void BM_NextPageBareRequestAndJsonParse(benchmark::State &state)
{
    FloorBench b;
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 1) % b.listings.size();
        const std::optional<qint64> parsed = b.fetch(b.listings.at(next), [](const QByteArray &body) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(body, &error);
            benchmark::DoNotOptimize(document);
            return error.error == QJsonParseError::NoError && !document.array().isEmpty();
        });
        if (!parsed) {
            state.SkipWithError("request or parse failed");
            break;
        }
        state.SetIterationTime(double(*parsed) / 1e9);
    }
}
BENCHMARK(BM_NextPageBareRequestAndJsonParse)->UseManualTime()->Unit(benchmark::kMillisecond);

// The click beside its floor, in turn within one run: each click to the
// applied page is paired with the bare request for the same listing, the
// two taken in alternating order, and the ratio is taken pair by pair.  The
// machine's drift (other work, frequency) moves both sides of a pair alike;
// timed in separate benchmarks, at different phases of the process, their
// ratio swung by 15 %.  Time is the click's; the counters give the medians of
// the click, the bare request and the pairs' ratios, and the ratios' 90th
// percentile.
void BM_NextPageClickOverBareRequest(benchmark::State &state)
{
    FloorBench b;
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    const auto bare = [&](qint64 page) {
        b.settle();
        return b.fetch(b.listings.at(page - 1), [](const QByteArray &body) {
            benchmark::DoNotOptimize(body);
            return !body.isEmpty();
        });
    };
    std::vector<double> clicks;
    std::vector<double> bares;
    std::vector<double> ratios;
    qint64 next = 1;
    bool clickFirst = true;
    for (auto _ : state) {
        next = next % 10 + 1;
        std::optional<qint64> app;
        std::optional<qint64> floor;
        if (clickFirst) {
            app = b.clickToApplied(next);
            floor = bare(next);
        } else {
            floor = bare(next);
            app = b.clickToApplied(next);
        }
        clickFirst = !clickFirst;
        if (!app || !floor || *floor <= 0) {
            state.SkipWithError("page not applied or request failed");
            break;
        }
        state.SetIterationTime(double(*app) / 1e9);
        clicks.push_back(double(*app) / 1e6);
        bares.push_back(double(*floor) / 1e6);
        ratios.push_back(double(*app) / double(*floor));
    }
    b.tones->cancelTasks();
    b.settle();
    if (ratios.empty())
        return;
    const auto quantile = [](std::vector<double> values, double q) {
        const auto at = values.begin() + std::ptrdiff_t(q * double(values.size() - 1));
        std::nth_element(values.begin(), at, values.end());
        return *at;
    };
    state.counters["click_ms"] = quantile(clicks, 0.5);
    state.counters["bare_ms"] = quantile(bares, 0.5);
    state.counters["ratio"] = quantile(ratios, 0.5);
    state.counters["ratio_p90"] = quantile(ratios, 0.9);
}
BENCHMARK(BM_NextPageClickOverBareRequest)->UseManualTime()->Unit(benchmark::kMillisecond);

// One page's listing body as the stand-in sends it, decoded into tones:
// straight from the bytes (what a page load does), and through a JSON
// document (the general decoder, for what the direct reader declines).
template <typename Decode> void decodeListing(benchmark::State &state, Decode decode)
{
    FloorBench b;
    QByteArray body;
    if (!b.ok || !b.fetch(b.listings.first(), [&](const QByteArray &bytes) {
            body = bytes;
            return true;
        })) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        const qsizetype count = decode(body);
        if (count != 20) {
            state.SkipWithError("not a page of 20 tones");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_ListingDecodeDirect(benchmark::State &state)
{
    decodeListing(state, [](const QByteArray &body) {
        const std::optional<QList<CloudTone>> tones = CloudToneListingReader::read(body);
        return tones ? tones->size() : -1;
    });
}
BENCHMARK(BM_ListingDecodeDirect)->Unit(benchmark::kMicrosecond);

void BM_ListingDecodeThroughJsonDocument(benchmark::State &state)
{
    decodeListing(state, [](const QByteArray &body) {
        const Result<QList<CloudTone>> tones = decodeJsonList<CloudTone>(body);
        return tones ? tones->size() : -1;
    });
}
BENCHMARK(BM_ListingDecodeThroughJsonDocument)->Unit(benchmark::kMicrosecond);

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
