// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The four ToneShare listings and the payload of a cloud tone
// through the real clients, against the stand-in: the session check first,
// the request as the service receives it, its log line, and the payload
// cache.
#include "AuthClientFixture.h"
#include "AuthToneDetailsClient.h"
#include "JsonDecodingError.h"
#include "ToneShareListings.h"

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// Names the four listing calls so one data-driven test body can exercise all of them through
// fetch().
enum class Listing { Tones, Liked, Created, Search };

// Dispatches to the matching ToneShareListings method. Created takes no order and only Search
// takes the keyword, so those arguments are ignored by the other branches.
QCoro::Task<QList<CloudTone>> fetch(ToneShareListings &listings, Listing listing, qint64 page,
    qint64 pageSize, const QString &order, const QString &keyword)
{
    switch (listing) {
    case Listing::Tones:
        return listings.fetchTones(page, pageSize, order);
    case Listing::Liked:
        return listings.fetchLikedTones(page, pageSize, order);
    case Listing::Created:
        return listings.fetchCreatedTones(page, pageSize);
    case Listing::Search:
        return listings.searchTones(keyword, page, pageSize, order);
    }
    // Every enumerator returns inside the switch, so reaching this point is impossible and the
    // function needs no trailing return.
    Q_UNREACHABLE();
}

using Query = QList<QPair<QString, QString>>;

} // namespace

// Each test gets a fresh fixture and listings object from init(), after the settings and the
// shared payload cache are cleared. No test sees another's session, requests, log lines or cached
// payloads.
class TestAuthListings : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;
    // Recreated in init() and reset in cleanup(). Every test reaches standIn, auth, client and the
    // request log through it.
    std::unique_ptr<AuthClientFixture> f;
    // Built from f's auth and client. cleanup() resets it before f, which owns them.
    std::unique_ptr<ToneShareListings> listings;

    // The listed record of a stand-in tone, with or without its tone JSON.
    CloudTone listedTone(int index, bool withPresetData) const
    {
        // Serialises the tone as the service would list it, then decodes it with
        // CloudTone::fromJson. The test thus holds what a listing hands back. withPresetData
        // decides whether the JSON carries the tone's preset_data.
        const StandInToneLibrary &library = f->standIn.library();
        const StandInTone &tone = library.tones().at(index);
        const QJsonObject json = library.toJson(tone, 0, false, withPresetData, f->standIn.contentBaseUrl());
        Result<CloudTone> decoded = CloudTone::fromJson(QJsonValue(json), QStringLiteral("tone"));
        // A decoding failure yields a default CloudTone rather than stopping the test. Later
        // comparisons on id or name then fail visibly.
        return decoded ? std::move(decoded).value() : CloudTone {};
    }

    // Runs AuthToneDetailsClient::loadPayload for the fixture's auth client. Callers inspect the
    // outcome's finished, value and error.
    std::shared_ptr<TaskOutcome<ZozavTonePayload>> loadPayload(const CloudTone &tone)
    {
        return runTask(AuthToneDetailsClient::loadPayload(tone, f->auth));
    }

private Q_SLOTS:
    void init()
    {
        m_settings.clear();
        // The payload cache is reached through a static accessor and outlives each fixture.
        // Without clearing it, a tone cached by an earlier test would load without any request.
        CloudTone::payloadCache().clear();
        f = std::make_unique<AuthClientFixture>();
        listings = std::make_unique<ToneShareListings>(f->auth, *f->client);
        // Stops the test before any request if the fixture could not start.
        QVERIFY(f->started);
    }

    void cleanup()
    {
        // Reset in reverse order of creation, so listings goes before the fixture it was built
        // from.
        listings.reset();
        f.reset();
    }

    // --- Listings ---------------------------------------------------------------

    void listingRequests_data()
    {
        // Each row gives the call, the page, the keyword, and what must come out of it: the route
        // served, the path, the log operation name and the full query.
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Query>("query");

        // Every listing sends page, page_size, preset_for and signal_chain_type. ordered adds
        // order=popular, which the Created listing never sends.
        const Query base { { "page", "2" }, { "page_size", "5" }, { "preset_for", "zozav" },
            { "signal_chain_type", "in1" } };
        const Query ordered = base + Query { { "order", "popular" } };
        QTest::newRow("public listing")
            << Listing::Tones << qint64(2) << QString() << Route::Tones << "/v2/preset"
            << "get_tones" << ordered;
        QTest::newRow("liked tones") << Listing::Liked << qint64(2) << QString() << Route::LikedTones
                                     << "/v2/user_like"
                                     << "get_user_liked_tones" << ordered;
        QTest::newRow("own tones, no order")
            << Listing::Created << qint64(2) << QString() << Route::CreatedTones << "/v2/user_create"
            << "get_user_tones" << base;
        // A keyword with '+', '&' and spaces must reach the service unchanged. That means it is
        // encoded, rather than '+' turning into a space or '&' splitting it into a second
        // parameter.
        QTest::newRow("search") << Listing::Search << qint64(2) << QStringLiteral("a+b & c")
                                << Route::SearchTones << "/v3/presets"
                                << "search_tones" << ordered + Query { { "keyword", "a+b & c" } };
        // A null keyword is still sent, as a keyword parameter with an empty value.
        QTest::newRow("empty keyword is sent")
            << Listing::Search << qint64(2) << QString() << Route::SearchTones << "/v3/presets"
            << "search_tones" << ordered + Query { { "keyword", "" } };
        // Index 0 is the page entry of base. Pages 0 and -3 go out as given, with no range check
        // in the listings.
        Query zero = ordered;
        zero[0].second = QStringLiteral("0");
        QTest::newRow("page 0 unchecked")
            << Listing::Tones << qint64(0) << QString() << Route::Tones << "/v2/preset"
            << "get_tones" << zero;
        Query negative = ordered;
        negative[0].second = QStringLiteral("-3");
        QTest::newRow("negative page unchecked")
            << Listing::Tones << qint64(-3) << QString() << Route::Tones << "/v2/preset"
            << "get_tones" << negative;
    }

    void listingRequests()
    {
        QFETCH(Listing, listing);
        QFETCH(qint64, page);
        QFETCH(QString, keyword);
        QFETCH(Route, route);
        QFETCH(QString, path);
        QFETCH(QString, operation);
        QFETCH(Query, query);

        // Signing in first lets the request use an existing token. Clearing the log drops the
        // sign-in's own lines, so exactly one line is left to check.
        f->signIn();
        f->log.entries.clear();
        const auto result = runTask(fetch(*listings, listing, page, 5, QStringLiteral("popular"), keyword));
        QVERIFY(result->finished);
        QCOMPARE(errorKind(result->error), QStringLiteral("none"));

        // Exactly one request, to the expected route: no refresh or extra call came before it.
        QCOMPARE(f->routes(), QList<Route> { route });
        const StandInRequest &request = f->standIn.journal().first().request;
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, path);
        // The listing authenticates with the session's PG token under the JWT scheme.
        QCOMPARE(
            request.header("Authorization"), "JWT " + f->auth.authState().session()->tokens.pgToken.toUtf8());
        // Both lists are sorted so the query is compared as a set of pairs, independent of the
        // order the parameters were added.
        Query sent = request.query;
        std::sort(sent.begin(), sent.end());
        std::sort(query.begin(), query.end());
        QCOMPARE(sent, query);

        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        // The line names the service, the operation, and how the token was obtained.
        QCOMPARE(entry.context,
            (WebRequestLogContext { "toneshare", operation, QStringLiteral("used_existing_token") }));
        QCOMPARE(entry.outcome, QStringLiteral("success"));
    }

    // Pages 1 and 2 of 20 are both full and start with different tones. Page 3 comes back empty
    // rather than failing.
    void listingReturnsTheServicePage()
    {
        f->signIn();
        const auto first = runTask(listings->fetchTones(1, 20, QStringLiteral("newest")));
        const auto second = runTask(listings->fetchTones(2, 20, QStringLiteral("newest")));
        // value_or turns a failed fetch into a size mismatch instead of dereferencing an empty
        // optional.
        QCOMPARE(first->value.value_or(QList<CloudTone> {}).size(), 20);
        QCOMPARE(second->value.value_or(QList<CloudTone> {}).size(), 20);
        QVERIFY(first->value->first().id != second->value->first().id);
        const auto past = runTask(listings->fetchTones(3, 20, QStringLiteral("newest")));
        // Past the end the outcome holds an engaged optional with an empty list, not nullopt or an
        // error.
        QCOMPARE(past->value, std::optional<QList<CloudTone>>(QList<CloudTone> {}));
    }

    void signedOutListingsSendNothing_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::newRow("public") << Listing::Tones;
        QTest::newRow("liked") << Listing::Liked;
        QTest::newRow("own") << Listing::Created;
        QTest::newRow("search") << Listing::Search;
    }

    // Signed out, every listing fails as unauthorized before sending anything. The journal and the
    // log stay empty.
    void signedOutListingsSendNothing()
    {
        QFETCH(Listing, listing);
        f->signOutFirst();
        // Cleared after signOutFirst so that the sign-out's own traffic is not counted.
        f->standIn.clearJournal();
        f->log.entries.clear();
        const auto result
            = runTask(fetch(*listings, listing, 1, 20, QStringLiteral("newest"), QStringLiteral("x")));
        QVERIFY(result->finished);
        QCOMPARE(errorKind(result->error), QStringLiteral("unauthorized"));
        QVERIFY(f->standIn.journal().isEmpty());
        QVERIFY(f->log.entries.isEmpty());
    }

    void listingWithoutTokensIsUnauthorised()
    {
        f->signIn();
        f->log.entries.clear();
        // The session stays signed in but the network client loses its tokens. The listing still
        // fails as unauthorized without any request.
        f->client->setTokens(std::nullopt);
        const auto result = runTask(listings->fetchTones(1, 20, QStringLiteral("newest")));
        QCOMPARE(errorKind(result->error), QStringLiteral("unauthorized"));
        QVERIFY(f->standIn.journal().isEmpty());
        QVERIFY(f->log.entries.isEmpty());
    }

    void tokenNearExpiryIsRefreshedFirst()
    {
        f->standIn.setPgTokenLifetime(240); // within the 300 s margin
        f->signIn();
        // The longer lifetime applies only to tokens issued from now on, so the refreshed token is
        // well outside the margin.
        f->standIn.setPgTokenLifetime(3600);
        f->log.entries.clear();

        const auto refreshed = runTask(listings->fetchLikedTones(1, 20, QStringLiteral("newest")));
        QCOMPARE(errorKind(refreshed->error), QStringLiteral("none"));
        // The early refresh shows as a PG-token exchange and a user fetch, in that order, before
        // the listing itself.
        QCOMPARE(f->routes(), (QList<Route> { Route::PgToken, Route::UserMe, Route::LikedTones }));
        // The log also holds the refresh's lines, so the listing's line is found by operation name
        // rather than by position.
        const auto listingEntry = std::find_if(f->log.entries.cbegin(), f->log.entries.cend(),
            [](const auto &e) { return e.context.operation == u"get_user_liked_tones"; });
        QVERIFY(listingEntry != f->log.entries.cend());
        QCOMPARE(listingEntry->context.authState, std::optional<QString>(QStringLiteral("refreshed_first")));

        f->log.entries.clear();
        // With the refreshed token, the next call sends one request and logs it as using the
        // existing token.
        const auto next = runTask(listings->fetchLikedTones(1, 20, QStringLiteral("newest")));
        QCOMPARE(errorKind(next->error), QStringLiteral("none"));
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->log.entries.first().context.authState,
            std::optional<QString>(QStringLiteral("used_existing_token")));
    }

    // Each fault on the search route is paired with the error kind the caller sees and the outcome
    // written to the log.
    void serviceErrorsPassThrough_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("server error") << Fault::withStatus(503, "down") << "apiError"
                                      << "server_error";
        QTest::newRow("rejected token") << Fault::withStatus(401, "{}") << "unauthorized"
                                        << "unauthorized";
        // A 200 with a JSON object where an array is expected counts as an invalid response, not
        // as an empty page.
        QTest::newRow("not an array")
            << Fault::withStatus(200, R"({"results": []})", "application/json") << "invalidResponse"
            << "malformed_response";
    }

    void serviceErrorsPassThrough()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, error);
        QFETCH(QString, outcome);
        f->signIn();
        f->log.entries.clear();
        f->standIn.setFault(Route::SearchTones, fault);
        const auto result
            = runTask(listings->searchTones(QStringLiteral("drive"), 1, 20, QStringLiteral("newest")));
        QCOMPARE(errorKind(result->error), error);
        // Even a 401 gives a single request and a single log line: no retry or refresh follows.
        QCOMPARE(f->routes(), QList<Route> { Route::SearchTones });
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->log.entries.first().outcome, outcome);
    }

    // --- Payload of a cloud tone -------------------------------------------------

    void embeddedPayloadNeedsNoRequest()
    {
        // Signed out on purpose: a tone whose listing carries preset_data decodes locally and
        // needs no session.
        f->signOutFirst();
        f->standIn.clearJournal();
        const CloudTone tone = listedTone(0, true);
        const auto loaded = loadPayload(tone);
        QCOMPARE(errorKind(loaded->error), QStringLiteral("none"));
        QCOMPARE(loaded->value->sigpath.size(), 7);
        QVERIFY(f->standIn.journal().isEmpty());
        // The decoded payload is cached under the tone id. The second load is served from it, with
        // no request and no log line.
        QVERIFY(CloudTone::payloadCache().contains(tone.id));

        const auto again = loadPayload(tone);
        QCOMPARE(again->value->sigpath.size(), 7);
        QVERIFY(f->standIn.journal().isEmpty());
        QVERIFY(f->log.entries.isEmpty());
    }

    void detailsAreFetchedThroughTheSession()
    {
        f->signIn();
        f->log.entries.clear();
        // Tone 2 is listed without preset_data, so the payload must come from the detail route
        // /v2/preset/<id>, logged as get_tone_detail.
        const CloudTone tone = listedTone(2, false);
        QVERIFY(!tone.presetData);
        const auto loaded = loadPayload(tone);
        QCOMPARE(errorKind(loaded->error), QStringLiteral("none"));
        QCOMPARE(f->routes(), QList<Route> { Route::ToneDetail });
        QCOMPARE(f->standIn.journal().first().request.path, "/v2/preset/" + tone.id);
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->log.entries.first().context,
            (WebRequestLogContext { "toneshare", "get_tone_detail", QStringLiteral("used_existing_token") }));
        QCOMPARE(loaded->value->meta.name, tone.name);
        QVERIFY(CloudTone::payloadCache().contains(tone.id));

        // Cached: no request and no log line the second time.
        f->standIn.clearJournal();
        f->log.entries.clear();
        const auto cached = loadPayload(tone);
        QCOMPARE(errorKind(cached->error), QStringLiteral("none"));
        QCOMPARE(cached->value->meta.name, tone.name);
        QVERIFY(f->standIn.journal().isEmpty());
        QVERIFY(f->log.entries.isEmpty());
    }

    void brokenEmbeddedPayloadFallsBackToDetails()
    {
        f->signIn();
        CloudTone tone = listedTone(3, true);
        // The text parses as JSON but sigpath has the wrong type. The load falls back to one
        // detail request instead of failing.
        tone.presetData = QStringLiteral("{\"sigpath\": 12}");
        const auto loaded = loadPayload(tone);
        QCOMPARE(errorKind(loaded->error), QStringLiteral("none"));
        QCOMPARE(f->routes(), QList<Route> { Route::ToneDetail });
    }

    void detailsIdIsOnePathSegment()
    {
        f->signIn();
        CloudTone tone = listedTone(2, false);
        // The id holds '..', '/' and '?'. It must travel as one encoded path segment, so the
        // service sees three segments and no query, and cannot be steered to another route.
        tone.id = QStringLiteral("../user/me?x=1");
        const auto loaded = loadPayload(tone);
        QCOMPARE(errorKind(loaded->error), QStringLiteral("apiError")); // the stand-in knows no such tone
        QCOMPARE(f->routes(), QList<Route> { Route::ToneDetail });
        const StandInRequest &request = f->standIn.journal().first().request;
        QCOMPARE(request.segments, (QStringList { "v2", "preset", "../user/me?x=1" }));
        QVERIFY(request.rawQuery.isEmpty());
        // A failed load leaves nothing cached under the id.
        QVERIFY(!CloudTone::payloadCache().contains(tone.id));
    }

    void failedPayloadLoadsCacheNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("detailBody"); // empty: the stand-in's own reply
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");

        // Signed out fails before any request. A detail reply without preset_data gives noData. A
        // reply whose preset_data does not parse gives a JSON decoding error.
        QTest::newRow("signed out") << false << QByteArray() << "unauthorized" << 0;
        QTest::newRow("details without tone JSON") << true << QByteArray("drop preset_data") << "noData" << 1;
        QTest::newRow("details with broken tone JSON")
            << true << QByteArray("broken preset_data") << "json" << 1;
    }

    void failedPayloadLoadsCacheNothing()
    {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, detailBody);
        QFETCH(QString, error);
        QFETCH(int, requests);

        if (signedIn)
            f->signIn();
        else
            f->signOutFirst();
        f->standIn.clearJournal();
        const CloudTone tone = listedTone(5, false);
        // A non-empty detailBody replaces the service's reply. Only a leading "drop" is tested;
        // any other text selects the broken JSON.
        if (!detailBody.isEmpty()) {
            // Builds tone 5's detail JSON with its preset_data. It then either removes that key or
            // replaces it with JSON lacking its closing brace, and serves the result as a 200.
            QJsonObject details = f->standIn.library().toJson(
                f->standIn.library().tones().at(5), 0, false, true, f->standIn.contentBaseUrl());
            if (detailBody.startsWith("drop"))
                details.remove(QStringLiteral("preset_data"));
            else
                details.insert(QStringLiteral("preset_data"), QStringLiteral("{\"sigpath\": [1, 2]"));
            f->standIn.setFault(Route::ToneDetail,
                Fault::withStatus(200, QJsonDocument(details).toJson(), "application/json"));
        }

        const auto loaded = loadPayload(tone);
        QVERIFY(loaded->finished);
        QString kind = errorKind(loaded->error);
        // The error is rethrown and caught by type so a JsonDecodingError is labelled "json". Any
        // other exception keeps the name errorKind gave it, and a null error is never rethrown.
        try {
            if (loaded->error)
                std::rethrow_exception(loaded->error);
        } catch (const JsonDecodingError &) {
            kind = QStringLiteral("json");
        } catch (...) {
        }
        QCOMPARE(kind, error);
        QCOMPARE(f->standIn.journal().size(), requests);
        // No failing path, with or without a request, adds the tone to the cache.
        QVERIFY(!CloudTone::payloadCache().contains(tone.id));
    }
};

QTEST_GUILESS_MAIN(TestAuthListings)
#include "tst_authlistings.moc"
