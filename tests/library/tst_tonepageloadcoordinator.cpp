// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page loader: one load per page key shared by every caller, waiters
// that give up without stopping the load, cancelAll(), the page rules, and
// two callers of one page against the stand-in.
#include "ArtworkFixture.h"
#include "AuthClientFixture.h"
#include "ToneImageAddress.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareListings.h"

#include <QCoro/QCoroFuture>

using Route = ToneShareStandIn::Route;

namespace {

// A fetch function whose result the test hands over when it likes.
struct ControlledFetch
{
    // Shared through a shared_ptr by this object and each closure from function(), so a suspended
    // run() keeps it alive. calls counts invocations, tokens keeps every token handed in, in call
    // order, and release is the one promise all runs await, so a single finish() or fail() ends
    // every pending run at once.
    struct State
    {
        int calls = 0;
        QList<CancellationToken> tokens;
        QPromise<void> release;
        QList<CloudTone> tones;
        std::exception_ptr error;
    };

    // Starting the promise here leaves its future running but unfinished, so run() suspends on it
    // until finish() or fail().
    ControlledFetch() { state->release.start(); }
    // A fetch the test never ended ends now, so no load waits for ever.
    ~ControlledFetch()
    {
        // fail() stores a CancelledError, which each suspended run() then rethrows.
        if (!state->release.future().isFinished())
            fail(std::make_exception_ptr(CancelledError()));
    }
    // Copying is deleted so each controlled fetch has one owner that can finish it, fail it or, in
    // the destructor, cancel it.
    ControlledFetch(const ControlledFetch &) = delete;
    ControlledFetch &operator=(const ControlledFetch &) = delete;

    TonePageFetch function() const
    {
        // The closure holds its own copy of the shared_ptr, so State outlives this object while
        // the loader keeps the closure or its task. calls and tokens are updated before run() is
        // entered, so a test can check them right after loadOrJoin or prefetch returns.
        return [state = state](CancellationToken cancel) {
            ++state->calls;
            state->tokens.append(cancel);
            return run(state);
        };
    }

    // tones is stored before the promise finishes because run() reads it after resuming; error
    // stays empty, so run() returns these tones.
    void finish(QList<CloudTone> tones)
    {
        state->tones = std::move(tones);
        state->release.finish();
    }
    // The error goes in before the promise finishes so that run() sees it after resuming and
    // rethrows it instead of returning tones.
    void fail(std::exception_ptr error)
    {
        state->error = std::move(error);
        state->release.finish();
    }

    static QCoro::Task<QList<CloudTone>> run(std::shared_ptr<State> state)
    {
        // Every run() started from one ControlledFetch resumes on the same finish() or fail().
        co_await state->release.future();
        if (state->error)
            std::rethrow_exception(state->error);
        co_return state->tones;
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};

// Only id and name are set; bareTones(3) gives ids t0, t1, t2 named Tone 0 to Tone 2, and two
// calls with one prefix give equal ids.
QList<CloudTone> bareTones(int count, const QString &prefix = QStringLiteral("t"))
{
    QList<CloudTone> tones;
    for (int i = 0; i < count; ++i) {
        CloudTone tone;
        tone.id = prefix + QString::number(i);
        tone.name = QStringLiteral("Tone %1").arg(i);
        tones.append(tone);
    }
    return tones;
}

// Defaults give Browse page 1 with no keyword and page size 20, so key(4) is Browse page 4 of 20;
// the aggregate takes source, keyword, page, pageSize in that order, not the parameter order.
TonePageRequestKey key(
    qint64 page = 1, QString keyword = {}, ToneSource source = ToneSource::Browse, qint64 pageSize = 20)
{
    return TonePageRequestKey { source, std::move(keyword), page, pageSize };
}

// Reduces tones to their ids so lists are compared by id and order only.
QStringList ids(const QList<CloudTone> &tones)
{
    QStringList result;
    for (const CloudTone &tone : tones)
        result.append(tone.id);
    return result;
}

} // namespace

class TestTonePageLoadCoordinator : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;
    std::unique_ptr<ArtworkFixture> f;
    std::unique_ptr<TonePageImageWarmup> warmup;
    // loader is built on a reference to *warmup, which is why cleanup resets loader before warmup
    // and warmup before f.
    std::unique_ptr<TonePageLoadCoordinator> loader;

    // Subscribes to the task with the given token, which the test never cancels when left default,
    // and hands the result to captureOutcome; the shared outcome lets the test poll finished,
    // value and error with QTRY after this returns.
    std::shared_ptr<TaskOutcome<ToneCachedPage>> wait(const TonePageTask &task, CancellationToken cancel = {})
    {
        auto outcome = std::make_shared<TaskOutcome<ToneCachedPage>>();
        captureOutcome(task.value(std::move(cancel)), outcome);
        return outcome;
    }

private Q_SLOTS:
    // A failed QVERIFY here stops the test function; each test gets a new warmup and loader built
    // from this fixture's network, clock, artwork rule and folder.
    void init()
    {
        f = std::make_unique<ArtworkFixture>();
        QVERIFY(f->started);
        warmup
            = std::make_unique<TonePageImageWarmup>(f->network, f->clock, f->artworkRule(), f->folder.path());
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
    }

    void cleanup()
    {
        // Lets the loads that the test's fetches ended run out.
        QTest::qWait(20);
        loader.reset();
        warmup.reset();
        f.reset();
    }

    // One row ends the shared load with a page, the other with a 503 apiError, so each outcome
    // must reach both callers.
    void equalKeysShareOneLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("page") << false;
        QTest::newRow("error") << true;
    }

    void equalKeysShareOneLoad()
    {
        QFETCH(bool, fails);
        ControlledFetch fetch;
        ControlledFetch other;
        // Only the first request of key 4 calls its fetch; the second joins, must log the expected
        // info line, and gets the same task, so other is never called.
        const auto first = loader->loadOrJoin(key(4), fetch.function());
        QTest::ignoreMessage(QtInfoMsg, "Awaiting shared in-flight load for page 4");
        const auto second = loader->loadOrJoin(key(4), other.function());
        QVERIFY(first.started);
        QVERIFY(!second.started);
        QVERIFY(first.task == second.task);
        QCOMPARE(fetch.state->calls, 1);
        QCOMPARE(other.state->calls, 0);

        // Both waiters subscribe before the fetch ends, so one result is delivered to two waiters.
        auto a = wait(first.task);
        auto b = wait(second.task);
        if (fails)
            fetch.fail(std::make_exception_ptr(ToneShareError::apiError(503, QStringLiteral("down"))));
        else
            fetch.finish(bareTones(20));
        QTRY_VERIFY(a->finished && b->finished);
        if (fails) {
            QCOMPARE(errorKind(a->error), QStringLiteral("apiError"));
            QCOMPARE(errorKind(b->error), QStringLiteral("apiError"));
        } else {
            QCOMPARE(ids(a->value->tones), ids(bareTones(20)));
            QCOMPARE(ids(b->value->tones), ids(a->value->tones));
        }

        // Over: the next request of the key starts afresh.
        QVERIFY(!loader->isLoading(key(4)));
        ControlledFetch again;
        QVERIFY(loader->loadOrJoin(key(4), again.function()).started);
        QCOMPARE(again.state->calls, 1);
    }

    // Each row differs in one field only; the keyword case row shows keywords are compared with
    // case, so Fuzz and fuzz are two loads.
    void differentKeysLoadApart_data()
    {
        QTest::addColumn<TonePageRequestKey>("a");
        QTest::addColumn<TonePageRequestKey>("b");
        QTest::newRow("keyword empty or not") << key(1) << key(1, QStringLiteral("fuzz"));
        QTest::newRow("keyword case") << key(1, QStringLiteral("Fuzz")) << key(1, QStringLiteral("fuzz"));
        QTest::newRow("page size") << key(1) << key(1, {}, ToneSource::Browse, 10);
        QTest::newRow("page") << key(1) << key(2);
        QTest::newRow("source") << key(1) << key(1, {}, ToneSource::Favorites);
    }

    void differentKeysLoadApart()
    {
        QFETCH(TonePageRequestKey, a);
        QFETCH(TonePageRequestKey, b);
        QVERIFY(!(a == b));
        ControlledFetch first;
        ControlledFetch second;
        QVERIFY(loader->loadOrJoin(a, first.function()).started);
        QVERIFY(loader->loadOrJoin(b, second.function()).started);
        QCOMPARE(first.state->calls + second.state->calls, 2);
        QCOMPARE(loader->loadsInFlight(), 2);
    }

    // Equal keys hash alike; a ToneSource hashes as its raw value, which for MyTones contains a
    // space, and fromRawValue accepts only the exact raw text, so lowercase or spaceless forms
    // give nullopt.
    void keysHashByTheirFields()
    {
        QCOMPARE(qHash(key(2, QStringLiteral("x"))), qHash(key(2, QStringLiteral("x"))));
        QVERIFY(key(2, QStringLiteral("x")) == key(2, QStringLiteral("x")));
        QCOMPARE(ToneSource(ToneSource::MyTones).rawValue(), QStringLiteral("My Tones"));
        QCOMPARE(qHash(ToneSource(ToneSource::MyTones)), qHash(QStringLiteral("My Tones")));
        QCOMPARE(ToneSource::fromRawValue(QStringLiteral("Favorites")),
            std::optional<ToneSource>(ToneSource::Favorites));
        QCOMPARE(ToneSource::fromRawValue(QStringLiteral("favorites")), std::nullopt);
        QCOMPARE(ToneSource::fromRawValue(QStringLiteral("MyTones")), std::nullopt);
    }

    // With the default page size of 20, fewer than 20 tones means no more pages while 20 or more
    // means more, whatever the page number; each tone without artwork adds one to the third
    // summary field.
    void pageRules_data()
    {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<qint64>("missCount");

        QTest::newRow("first page empty") << qint64(1) << 0 << false << qint64(0);
        QTest::newRow("third page empty") << qint64(3) << 0 << false << qint64(0);
        QTest::newRow("short page") << qint64(2) << 19 << false << qint64(19);
        QTest::newRow("full page") << qint64(2) << 20 << true << qint64(20);
        QTest::newRow("more than asked") << qint64(1) << 25 << true << qint64(25);
    }

    void pageRules()
    {
        QFETCH(qint64, page);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QFETCH(qint64, missCount);
        ControlledFetch fetch;
        // The fetch ends only after wait() has subscribed, so the result goes through the waiter.
        const auto join = loader->loadOrJoin(key(page), fetch.function());
        auto outcome = wait(join.task);
        fetch.finish(bareTones(count)); // no artwork: every tone is a miss
        QTRY_VERIFY(outcome->finished);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("none"));
        QCOMPARE(outcome->value->tones.size(), count);
        QCOMPARE(outcome->value->hasMore, hasMore);
        QCOMPARE(outcome->value->imageLoadSummary, (ToneImageLoadSummary { 0, 0, missCount }));
        QVERIFY(outcome->value->images.isEmpty());
    }

    void waiterThatGivesUpLeavesTheLoad_data()
    {
        QTest::addColumn<bool>("starterGivesUp");
        QTest::newRow("starter gives up") << true;
        QTest::newRow("joiner gives up") << false;
    }

    void waiterThatGivesUpLeavesTheLoad()
    {
        QFETCH(bool, starterGivesUp);
        ControlledFetch fetch;
        const auto starter = loader->loadOrJoin(key(2), fetch.function());
        QTest::ignoreMessage(QtInfoMsg, "Awaiting shared in-flight load for page 2");
        // The same fetch function is passed twice so that calls proves the joiner never invoked
        // it.
        const auto joiner = loader->loadOrJoin(key(2), fetch.function());
        CancellationToken starterToken;
        CancellationToken joinerToken;
        auto starterWait = wait(starter.task, starterToken);
        auto joinerWait = wait(joiner.task, joinerToken);

        (starterGivesUp ? starterToken : joinerToken).cancel();
        auto &quitter = starterGivesUp ? starterWait : joinerWait;
        auto &stayer = starterGivesUp ? joinerWait : starterWait;
        QTRY_VERIFY(quitter->finished);
        QCOMPARE(errorKind(quitter->error), QStringLiteral("cancelled"));
        QVERIFY(!stayer->finished);
        QVERIFY(!fetch.state->tokens.first().isCancelled());
        QVERIFY(loader->isLoading(key(2)));

        fetch.finish(bareTones(20));
        QTRY_VERIFY(stayer->finished);
        QCOMPARE(errorKind(stayer->error), QStringLiteral("none"));
        QCOMPARE(ids(stayer->value->tones), ids(bareTones(20)));
        QCOMPARE(fetch.state->calls, 1);

        // The page is still there for anybody who asks the task later.
        auto late = wait(starter.task);
        QTRY_VERIFY(late->finished);
        QCOMPARE(late->value->tones.size(), 20);
    }

    // Right after cancel() the waiter has not finished; QTRY lets the event loop deliver the
    // cancelled result.
    void waiterThatGivesUpIsWokenByTheEventLoop()
    {
        ControlledFetch fetch;
        const auto join = loader->loadOrJoin(key(2), fetch.function());
        CancellationToken token;
        auto outcome = wait(join.task, token);

        // Never inside cancel(): the token's other subscribers still run
        // before the waiter goes on.
        token.cancel();
        QVERIFY(!outcome->finished);
        QTRY_VERIFY(outcome->finished);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("cancelled"));

        // The load's end afterwards wakes nobody a second time.
        fetch.finish(bareTones(4));
        QTRY_VERIFY(!loader->isLoading(key(2)));
        QTest::qWait(20);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("cancelled"));
        QVERIFY(!outcome->value);
    }

    // A token cancelled after the waiter already received the page leaves error none and the tones
    // unchanged.
    void tokenFiredAfterThePageArrivedChangesNothing()
    {
        ControlledFetch fetch;
        const auto join = loader->loadOrJoin(key(2), fetch.function());
        CancellationToken token;
        auto outcome = wait(join.task, token);

        fetch.finish(bareTones(4));
        QTRY_VERIFY(outcome->finished);
        token.cancel();
        QTest::qWait(20);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("none"));
        QCOMPARE(ids(outcome->value->tones), ids(bareTones(4)));
    }

    void cancelAllStopsEveryLoad()
    {
        ControlledFetch fetch;
        const auto join = loader->loadOrJoin(key(1), fetch.function());
        auto a = wait(join.task);
        auto b = wait(join.task);
        // cancelAll cancels the token handed to the fetch at once and clears the in-flight count
        // before the fetch ends.
        loader->cancelAll();
        QVERIFY(fetch.state->tokens.first().isCancelled());
        QCOMPARE(loader->loadsInFlight(), 0);

        // A new request right away is a new load; the old one's end leaves it.
        ControlledFetch fresh;
        const auto renewed = loader->loadOrJoin(key(1), fresh.function());
        QVERIFY(renewed.started);
        QVERIFY(!(renewed.task == join.task));

        fetch.finish(bareTones(20)); // the old fetch ends anyway
        // Both old waiters end cancelled although the old fetch later returned tones, and key 1
        // stays loading because the renewed load is still in flight.
        QTRY_VERIFY(a->finished && b->finished);
        QCOMPARE(errorKind(a->error), QStringLiteral("cancelled"));
        QCOMPARE(errorKind(b->error), QStringLiteral("cancelled"));
        QVERIFY(loader->isLoading(key(1)));

        auto c = wait(renewed.task);
        fresh.finish(bareTones(3));
        QTRY_VERIFY(c->finished);
        QCOMPARE(c->value->tones.size(), 3);
        // Only when the renewed load ends is the key no longer loading.
        QVERIFY(!loader->isLoading(key(1)));
    }

    void prefetchJoinsOrStarts()
    {
        ControlledFetch fetch;
        const auto visible = loader->loadOrJoin(key(2), fetch.function());
        QTest::ignoreMessage(QtInfoMsg, "Awaiting shared in-flight load for page 2");
        auto joined = std::make_shared<TaskOutcome<TonePageLoadCoordinator::Prefetched>>();
        // prefetch on a key already loading joins that load: started is false, the page comes from
        // the first fetch, and fetch is still called once.
        captureOutcome(loader->prefetch(key(2), fetch.function()), joined);
        fetch.finish(bareTones(20));
        QTRY_VERIFY(joined->finished);
        QVERIFY(!joined->value->started);
        QCOMPARE(joined->value->page.tones.size(), 20);
        QCOMPARE(fetch.state->calls, 1);
        QVERIFY(visible.started);

        ControlledFetch next;
        // prefetch on an idle key starts its own load and must log that; 7 tones is short of 20,
        // so hasMore is false.
        QTest::ignoreMessage(QtInfoMsg, "Starting prefetch for page 3");
        auto started = std::make_shared<TaskOutcome<TonePageLoadCoordinator::Prefetched>>();
        captureOutcome(loader->prefetch(key(3), next.function()), started);
        next.finish(bareTones(7));
        QTRY_VERIFY(started->finished);
        QVERIFY(started->value->started);
        QVERIFY(!started->value->page.hasMore);
    }

    // Two callers of one page against the stand-in: one listing request,
    // one warm-up, and the page intact for the caller that stays.
    void twoCallersOfOnePageAgainstTheStandIn_data()
    {
        QTest::addColumn<bool>("starterGivesUp");
        QTest::newRow("starter gives up") << true;
        QTest::newRow("joiner gives up") << false;
    }

    void twoCallersOfOnePageAgainstTheStandIn()
    {
        QFETCH(bool, starterGivesUp);
        // Drops the per-test loader, warmup and f in dependency order and builds its own parts
        // around a signed-in client.
        loader.reset();
        warmup.reset();
        f.reset();
        AuthClientFixture web;
        QVERIFY(web.started);
        web.signIn();
        QTemporaryDir folder;
        TonePageImageWarmup pageWarmup(web.network, web.clock,
            ArtworkAddressRule::forService(web.standIn.contentBaseUrl()), folder.path());
        TonePageLoadCoordinator pages(pageWarmup);
        // Delays the Tones route by 2 on the fixture clock, so the listing request stays open
        // until clock.advance(2).
        web.standIn.setFault(Route::Tones, ToneShareStandIn::Fault::delayed(2));

        ToneShareListings listings(web.auth, *web.client);
        // Every call asks for page 1 of 20 sorted by newest.
        const TonePageFetch fetch = [&listings](CancellationToken cancel) {
            return listings.fetchTones(1, 20, QStringLiteral("newest"), cancel);
        };
        CancellationToken starterToken;
        CancellationToken joinerToken;
        const auto starter = pages.loadOrJoin(key(1), fetch);
        QTest::ignoreMessage(QtInfoMsg, "Awaiting shared in-flight load for page 1");
        const auto joiner = pages.loadOrJoin(key(1), fetch);
        auto starterWait = wait(starter.task, starterToken);
        auto joinerWait = wait(joiner.task, joinerToken);
        // Waiting for the Tones request before cancelling makes the cancel land while the shared
        // load is in flight.
        QVERIFY(web.waitForRequest(Route::Tones));
        (starterGivesUp ? starterToken : joinerToken).cancel();

        web.clock.advance(2);
        auto &stayer = starterGivesUp ? joinerWait : starterWait;
        auto &quitter = starterGivesUp ? starterWait : joinerWait;
        QTRY_VERIFY_WITH_TIMEOUT(stayer->finished, 10000);
        QCOMPARE(errorKind(stayer->error), QStringLiteral("none"));
        QCOMPARE(errorKind(quitter->error), QStringLiteral("cancelled"));
        QCOMPARE(web.routes().count(Route::Tones), 1);
        const ToneCachedPage &page = *stayer->value;
        QCOMPARE(page.tones.size(), 20);
        QVERIFY(page.hasMore);
        QCOMPARE(page.imageLoadSummary.total(), 20);
        // Counts tones with an artwork address and gathers distinct address keys; images and Image
        // requests must each match that count, one request per distinct address, while all 20
        // tones still count in missCount.
        qint64 withArtwork = 0;
        QSet<QString> addresses;
        for (const CloudTone &tone : page.tones) {
            if (const auto url = ToneImageAddress::ofTone(tone)) {
                ++withArtwork;
                addresses.insert(ToneImageAddress::key(*url));
            }
        }
        QVERIFY(withArtwork > 0);
        QCOMPARE(page.imageLoadSummary.missCount, 20);
        QCOMPARE(page.images.size(), addresses.size());
        QCOMPARE(web.routes().count(Route::Image), addresses.size());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTonePageLoadCoordinator)
#include "tst_tonepageloadcoordinator.moc"
