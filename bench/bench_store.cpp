// bench-libs: ampwright_library ampwright_simulation
// The tone store against the stand-in on loopback: from a source switch to
// the restored page on screen, and from a click on the next page (fetched
// from the stand-in, its artwork already warm) to the page applied.  Beside
// the click, two floors from the same run: the same listing requests sent by
// a bare QNetworkAccessManager, and those plus parsing the body into a
// QJsonDocument; the click's cost over them is ours.
#include "AuthClient.h"
#include "InsecureUserDefaultCredentialStore.h"
#include "ManualClock.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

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
        , store(nameSpace())
    {
        standIn.setLibrarySize(200);
        ok = standIn.start();
        client = std::make_unique<ToneShareClient>(
            network, clock, ToneShareEndpoints { standIn.userBaseUrl(), standIn.contentBaseUrl() }, nullptr);
        auth = std::make_unique<AuthClient>(*client, store, ToneShareConfig::oauthConfig(), clock);
        auth->setEnvironment({});
        warmup = std::make_unique<TonePageImageWarmup>(
            network, clock, ArtworkAddressRule::forService(standIn.contentBaseUrl()), folder.path());
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        tones = std::make_unique<TonesStore>(clock, *loader);
        ok = ok && run(signIn(*auth, standIn.account().email, standIn.account().password))
            && auth->isLoggedIn();
    }

    static QString nameSpace() { return QStringLiteral("bench-store"); }

    void switchTo(ToneSource to)
    {
        const ToneSource from = tones->source();
        tones->setSource(to);
        tones->sourceChanged(from, to, *auth);
    }

    bool settle()
    {
        return spin([&] { return loader->loadsInFlight() == 0 && !tones->isLoading(); });
    }

    ManualClock clock;
    QNetworkAccessManager network;
    ToneShareStandIn standIn;
    InsecureUserDefaultCredentialStore store;
    QTemporaryDir folder;
    std::unique_ptr<ToneShareClient> client;
    std::unique_ptr<AuthClient> auth;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> tones;
    bool ok = false;
};

void BM_SourceSwitchToRestoredPage(benchmark::State &state)
{
    Bench b;
    if (!b.ok || !run(b.tones->loadPage(1, *b.auth)) || !run(b.tones->loadPage(2, *b.auth, true))
        || !run(b.tones->loadPage(3, *b.auth, true)) || !b.settle()) {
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
    if (!b.ok || !run(b.tones->loadPage(1, *b.auth)) || !b.settle()) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Warm every page's artwork once.
    for (qint64 page = 2; page <= 10; ++page) {
        if (!run(b.tones->loadPage(page, *b.auth, true)) || !b.settle()) {
            state.SkipWithError("warm-up failed");
            return;
        }
    }
    qint64 next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        next = next % 10 + 1;
        b.settle();
        state.ResumeTiming();
        b.tones->paginationTapped(next, QStringLiteral("next"));
        // Fetched again from the stand-in (not the store's page cache).
        if (!run(b.tones->loadPage(next, *b.auth, true)) || b.tones->page() != next)
            state.SkipWithError("page not applied");
    }
    b.tones->cancelTasks();
    b.settle();
}
BENCHMARK(BM_NextPageClickToPageApplied)->Unit(benchmark::kMillisecond);

// A signed-in bench whose store has fetched pages 1 to 10 of Browse, with the
// ten listing requests as the stand-in received them (address and the
// authorisation our client adds; QNetworkAccessManager adds the rest itself).
struct FloorBench : Bench
{
    FloorBench()
    {
        ok = ok && run(tones->loadPage(1, *auth)) && settle();
        for (qint64 page = 2; ok && page <= 10; ++page)
            ok = run(tones->loadPage(page, *auth, true)) && settle();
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

    // The body of one listing, or nothing when the request failed.
    std::optional<QByteArray> fetch(const QNetworkRequest &request)
    {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        if (!spin([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        return reply->readAll();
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
        const std::optional<QByteArray> body = b.fetch(b.listings.at(next));
        if (!body || body->isEmpty())
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_NextPageBareRequest)->Unit(benchmark::kMillisecond);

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
        const std::optional<QByteArray> body = b.fetch(b.listings.at(next));
        QJsonParseError error;
        const QJsonDocument document = body ? QJsonDocument::fromJson(*body, &error) : QJsonDocument();
        if (!body || error.error != QJsonParseError::NoError || document.array().isEmpty())
            state.SkipWithError("request or parse failed");
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_NextPageBareRequestAndJsonParse)->Unit(benchmark::kMillisecond);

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
