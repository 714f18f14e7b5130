// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web client's requests as they reach the stand-in services: builders,
// tokens, query and path encoding, likes, details and logout.
#include "LoopbackHostCases.h"
#include "ProcessEnvironment.h"
#include "WebClientFixture.h"

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

// Each case builds requests through ToneShareClient and checks them as standIn records them in its
// journal and as f->log records them. init gives every case a new fixture and cleanup drops it, so
// each case starts with an empty journal, an empty log and no tokens.
class TestToneShareRequests : public QObject
{
    Q_OBJECT

private:
    // Fixture holding the client, standIn, log and clock that every case uses. It is rebuilt per
    // case, so no request, log entry or token carries over from one case to the next.
    std::unique_ptr<WebClientFixture> f;

    // Returns the request of the newest journal entry. A case may call it only after at least one
    // request has reached standIn, because QList::last() on an empty journal is undefined.
    const StandInRequest &lastRequest() const { return f->standIn.journal().last().request; }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WebClientFixture>();
        // If the fixture's services did not start, every later assertion would fail for an
        // unrelated reason, so the case stops here.
        QVERIFY(f->started);
    }
    void cleanup() { f.reset(); }

    // No tokens are set here, so this case runs signed out. The synchronous builders report that
    // by throwing ToneShareError. The task-returning calls instead finish with an "unauthorized"
    // outcome, with the text "Not authenticated".
    void authorisedBuildersNeedTokens()
    {
        QVERIFY_THROWS_EXCEPTION(ToneShareError, f->client->makeContentRequest(QStringLiteral("/v2/preset")));
        QVERIFY_THROWS_EXCEPTION(ToneShareError, f->client->makeToneDetailRequest(QStringLiteral("abc")));
        const auto like = runTask(f->client->likeTone(QStringLiteral("abc"), std::nullopt));
        QCOMPARE(errorKind(like->error), QStringLiteral("unauthorized"));
        QCOMPARE(describeError(like->error), QStringLiteral("Not authenticated"));
        const auto detail = runTask(f->client->fetchToneDetails(QStringLiteral("abc"), std::nullopt));
        QCOMPARE(errorKind(detail->error), QStringLiteral("unauthorized"));
        // Signed out comes first, even for an identifier that cannot be a segment.
        for (const QString &id : { QString(), QStringLiteral("..") }) {
            // Empty and ".." are identifiers that identifierThatCannotBeASegmentIsRefused sees
            // turned down as invalidResponse. Here they still give "unauthorized", so the
            // signed-out check runs before the segment check.
            const auto likeBad = runTask(f->client->likeTone(id, std::nullopt));
            QCOMPARE(errorKind(likeBad->error), QStringLiteral("unauthorized"));
            const auto unlikeBad = runTask(f->client->unlikeTone(id, std::nullopt));
            QCOMPARE(errorKind(unlikeBad->error), QStringLiteral("unauthorized"));
            const auto detailBad = runTask(f->client->fetchToneDetails(id, std::nullopt));
            QCOMPARE(errorKind(detailBad->error), QStringLiteral("unauthorized"));
        }
        // The journal and the log are both empty, so every "unauthorized" above was decided in the
        // client. Nothing was sent or logged, even for calls that had a log context.
        QVERIFY2(f->standIn.journal().isEmpty(), "nothing is sent when signed out");
        QVERIFY2(f->log.entries.isEmpty(), "nor logged");
    }

    void contentRequestCarriesJwtAndQuery()
    {
        // Tokens are set directly rather than through signIn, so the first field's value is known
        // and can be matched in the Authorization header below.
        f->client->setTokens(AuthTokens { "pg.token.value", "access", "refresh" });
        const ToneShareRequest plain = f->client->makeContentRequest(QStringLiteral("/v2/preset"));
        QCOMPARE(plain.method, QByteArray("GET"));
        // The content builder adds the "JWT " prefix. The user request below passes "Bearer "
        // itself, so the prefix is a parameter of makeAuthorizedRequest.
        QCOMPARE(plain.header("Authorization"), QByteArray("JWT pg.token.value"));
        QCOMPARE(plain.timeoutSeconds, 60.0);
        // With no query given, the encoded URL must not end in a bare '?'.
        QVERIFY2(!plain.url.toEncoded().contains('?'), "no query part without a query");
        // The path is appended unchanged to the content base URL, giving base + "/v2/preset".
        QCOMPARE(plain.url.toString(), f->standIn.contentBaseUrl().toString() + "/v2/preset");

        // An empty query with BaseAPI::User selects the user base URL. It is checked by host and
        // port, not as a whole URL.
        const ToneShareRequest user = f->client->makeAuthorizedRequest(
            QStringLiteral("/user/me"), {}, ToneShareClient::BaseAPI::User, "Bearer ");
        QCOMPARE(user.header("Authorization"), QByteArray("Bearer pg.token.value"));
        QCOMPARE(user.url.host(), f->standIn.userBaseUrl().host());
        QCOMPARE(user.url.port(), f->standIn.userBaseUrl().port());
    }

    // Each row pairs a keyword with the exact form expected in the raw query. '+' must become %2B
    // because a raw '+' is commonly read as a space. '&' and '=' would start a new pair or a
    // value. RFC 3986 unreserved characters stay as they are. Non-ASCII text is encoded as UTF-8
    // bytes, so "ü" becomes %C3%BC. An empty keyword gives "keyword=".
    void queryValuesArriveAsThemselves_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plus and ampersand") << "a+b&c" << QByteArray("a%2Bb%26c");
        QTest::newRow("equals and space") << "x = y" << QByteArray("x%20%3D%20y");
        QTest::newRow("unreserved stay") << "AZaz09-._~" << QByteArray("AZaz09-._~");
        QTest::newRow("slash question hash") << "1/2?#" << QByteArray("1%2F2%3F%23");
        QTest::newRow("percent") << "100%" << QByteArray("100%25");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Bühne") << QByteArray("B%C3%BChne");
        QTest::newRow("empty") << "" << QByteArray("");
    }

    void queryValuesArriveAsThemselves()
    {
        QFETCH(QString, keyword);
        QFETCH(QByteArray, encoded);
        // Signing in happens per case rather than in init, because authorisedBuildersNeedTokens
        // needs to run signed out.
        f->signIn();
        const ToneShareQuery query { { "page", "1" }, { "page_size", "20" }, { "preset_for", "zozav" },
            { "signal_chain_type", "in1" }, { "order", "newest" }, { "keyword", keyword } };
        const auto result = runTask(f->client->sendDecoded<QList<CloudTone>>(
            f->client->makeContentRequest(QStringLiteral("/v3/presets"), query), std::nullopt));
        QCOMPARE(errorKind(result->error), QStringLiteral("none"));
        const StandInRequest &received = lastRequest();
        QCOMPARE(f->standIn.journal().last().route, Route::SearchTones);
        // The raw query is split at '&' and must hold the exact pair "keyword=" plus the encoded
        // form. Take "a+b&c": if the '&' were left unencoded, the split would give "keyword=a+b"
        // and "c" instead of "keyword=a%2Bb%26c". On failure the message shows the raw query.
        QVERIFY2(received.rawQuery.split('&').contains("keyword=" + encoded), received.rawQuery);
        // Decoding on standIn's side must give back the original keyword, so the encoding
        // round-trips.
        QCOMPARE(received.queryValue(QStringLiteral("keyword")), std::optional<QString>(keyword));
        // Every entry exactly once.
        QCOMPARE(received.query.size(), query.size());
    }

    // Each identifier would change the path if inserted raw. It must instead end up as one
    // percent-encoded segment after /v2/preset_like/. A literal "%2F" has its '%' encoded to %25,
    // so it arrives as %252F and cannot decode into a '/'.
    void identifierStaysOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("slash") << "a/b" << QByteArray("/v2/preset_like/a%2Fb");
        QTest::newRow("dot dot inside") << "../x" << QByteArray("/v2/preset_like/..%2Fx");
        QTest::newRow("query marks") << "x?y=1#z" << QByteArray("/v2/preset_like/x%3Fy%3D1%23z");
        QTest::newRow("escape") << "%2F" << QByteArray("/v2/preset_like/%252F");
        QTest::newRow("space") << "a b" << QByteArray("/v2/preset_like/a%20b");
    }

    void identifierStaysOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        f->signIn();
        const auto result = runTask(f->client->likeTone(id, std::nullopt));
        // The stand-in has no such tone.
        QCOMPARE(errorKind(result->error), QStringLiteral("apiError"));
        // One request only: the API error is not retried.
        QCOMPARE(f->standIn.journal().size(), 1);
        QCOMPARE(f->standIn.journal().last().route, Route::Like);
        QCOMPARE(lastRequest().target, target);
        // standIn decodes the target into exactly three segments, and the third equals the
        // identifier unchanged.
        QCOMPARE(lastRequest().segments, (QStringList { "v2", "preset_like", id }));
    }

    // These identifiers cannot stand as a path segment. An empty one would leave
    // "/v2/preset_like/". Under RFC 3986 normalisation, "." and ".." are dot segments, so
    // "/v2/preset_like/.." would resolve to "/v2".
    void identifierThatCannotBeASegmentIsRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    void identifierThatCannotBeASegmentIsRefused()
    {
        QFETCH(QString, id);
        f->signIn();
        // The like call is given a log context, yet the log stays empty below. The refusal
        // therefore happens before anything is sent or logged, and it is reported as
        // invalidResponse.
        const auto like = runTask(f->client->likeTone(id, QStringLiteral("used_existing_token")));
        QCOMPARE(errorKind(like->error), QStringLiteral("invalidResponse"));
        const auto unlike = runTask(f->client->unlikeTone(id, std::nullopt));
        QCOMPARE(errorKind(unlike->error), QStringLiteral("invalidResponse"));
        const auto detail = runTask(f->client->fetchToneDetails(id, std::nullopt));
        QCOMPARE(errorKind(detail->error), QStringLiteral("invalidResponse"));
        QVERIFY(f->standIn.journal().isEmpty());
        QVERIFY(f->log.entries.isEmpty());
    }

    void likeIsPostAndUnlikeIsDelete()
    {
        f->signIn();
        // Takes the fourth tone, so the library must hold at least four tones.
        const StandInTone &tone = f->standIn.library().tones().at(3);
        // The count is read first, so the checks hold relative to whatever count the library
        // starts with.
        const qint64 before = f->standIn.likeCount(tone.id);

        const auto liked = runTask(f->client->likeTone(tone.id, QStringLiteral("refreshed_first")));
        QCOMPARE(errorKind(liked->error), QStringLiteral("none"));
        QVERIFY(liked->value->success);
        // Like raises the count by one, from before to before + 1, and the unlike below brings it
        // back to before.
        QCOMPARE(liked->value->numLikes, before + 1);
        QCOMPARE(lastRequest().method, QByteArray("POST"));
        QCOMPARE(lastRequest().header("Authorization"), "JWT " + f->client->tokens()->pgToken.toUtf8());
        // Like and unlike send no body; only the method, POST or DELETE, on the same target picks
        // the action.
        QVERIFY(lastRequest().body.isEmpty());
        QCOMPARE(lastRequest().target, "/v2/preset_like/" + tone.id.toUtf8());

        const auto unliked = runTask(f->client->unlikeTone(tone.id, std::nullopt));
        QCOMPARE(errorKind(unliked->error), QStringLiteral("none"));
        QCOMPARE(unliked->value->numLikes, before);
        QCOMPARE(lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(lastRequest().header("Authorization"), "JWT " + f->client->tokens()->pgToken.toUtf8());
        QVERIFY(lastRequest().body.isEmpty());

        // One log entry per call, in call order. The context's third field is logged exactly as
        // passed, including std::nullopt.
        QCOMPARE(f->log.entries.size(), 2);
        QCOMPARE(f->log.entries.at(0).context,
            (WebRequestLogContext { "toneshare", "like_tone", QStringLiteral("refreshed_first") }));
        QCOMPARE(f->log.entries.at(1).context,
            (WebRequestLogContext { "toneshare", "unlike_tone", std::nullopt }));
        QCOMPARE(f->log.entries.at(1).request.method, QByteArray("DELETE"));
    }

    void toneDetailsComeWithTheirToneJson()
    {
        f->signIn();
        // A tone whose listing leaves the tone JSON out.
        const StandInTone *listedWithout = nullptr;
        // Finds the first tone whose listing has no preset data. If the library has none, the
        // QVERIFY below fails the case.
        for (const StandInTone &tone : f->standIn.library().tones()) {
            if (!tone.listingCarriesPresetData) {
                listedWithout = &tone;
                break;
            }
        }
        QVERIFY(listedWithout);
        const auto detail
            = runTask(f->client->fetchToneDetails(listedWithout->id, QStringLiteral("used_existing_token")));
        QCOMPARE(errorKind(detail->error), QStringLiteral("none"));
        QCOMPARE(detail->value->id, listedWithout->id);
        QVERIFY(detail->value->presetData);
        // The detail reply fills presetData, and that text must parse as a ZozavTonePayload.
        QVERIFY(ZozavTonePayload::fromJson(detail->value->presetData->toUtf8()).hasValue());
        QCOMPARE(lastRequest().target, "/v2/preset/" + listedWithout->id.toUtf8());
        // value(0) gives a default entry when the log is empty, so a missing entry fails the
        // comparison instead of reading out of range.
        QCOMPARE(f->log.entries.value(0).context,
            (WebRequestLogContext { "toneshare", "get_tone_detail", QStringLiteral("used_existing_token") }));
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("success"));
    }

    void expiredTokenIsRejected()
    {
        // This case expects the fetch to come back "unauthorized" and to be logged as such. Unlike
        // the signed-out case, the request is therefore sent and then refused.
        f->signIn(-1);
        const auto result
            = runTask(f->client->fetchToneDetails(f->standIn.library().tones().first().id, std::nullopt));
        QCOMPARE(errorKind(result->error), QStringLiteral("unauthorized"));
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("unauthorized"));
    }

    void logoutClearsTokensOnlyOnSuccess()
    {
        f->signIn();
        // A 500 from the logout route makes the first logout fail with apiError. The tokens are
        // kept and the log records "server_error". Only after clearFaults does a logout clear
        // them.
        f->standIn.setFault(Route::Logout, Fault::withStatus(500, "Down", "text/plain"));
        const auto failed = runTask(f->client->logout());
        QCOMPARE(errorKind(failed->error), QStringLiteral("apiError"));
        QVERIFY2(f->client->tokens(), "a failed logout keeps the tokens");
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("server_error"));

        f->standIn.clearFaults();
        const auto done = runTask(f->client->logout());
        QCOMPARE(errorKind(done->error), QStringLiteral("none"));
        QVERIFY(!f->client->tokens());

        const StandInRequest &request = lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/logout"));
        // The logout request carries no Authorization or Content-Type header and an empty body.
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.body.isEmpty());
        QCOMPARE(f->log.entries.value(1).context,
            (WebRequestLogContext { "auth", "logout.logout", std::nullopt }));
        QCOMPARE(f->log.entries.value(1).outcome, QStringLiteral("success"));
    }

    void lateLogoutKeepsTheTokensOfANewerSignIn()
    {
        f->signIn();
        // The logout reply is held for 5 seconds on the fixture's clock.
        f->standIn.setFault(Route::Logout, Fault::delayed(5));
        // The outcome is shared with captureOutcome so it can be filled in after the steps below.
        // runner is kept until the case ends.
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto runner = captureOutcome(f->client->logout(), outcome);
        // Waits in real time until standIn has journaled the logout, so the sign-out and sign-in
        // below happen while that request is out.
        QVERIFY(QTest::qWaitFor([&] { return !f->standIn.journal().isEmpty(); }, 5000));
        // Signed out locally, then in again while the server call is out.
        f->client->setTokens(std::nullopt);
        f->signIn();
        const auto newer = f->client->tokens();
        // Five seconds match the delay, which releases the held logout reply. Its success must
        // leave the newer tokens in place.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, 5000));
        QVERIFY(outcome->finished && !outcome->error);
        QCOMPARE(f->client->tokens(), newer);
    }

    // Rows describe splitting "first:second". Only the first colon splits, so "se:cret" stays
    // whole. Each side is trimmed of blanks, including '\n' and '\t'. No colon, a blank side or
    // empty text gives no value.
    void credentialPair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain") << "a@b.c:secret" << true << "a@b.c"
                               << "secret";
        QTest::newRow("two colons") << "a@b.c:se:cret" << true << "a@b.c"
                                    << "se:cret";
        QTest::newRow("blanks trimmed") << "  a@b.c \n:\t secret \n"
                                        << true << "a@b.c"
                                        << "secret";
        QTest::newRow("no colon") << "a@b.c" << false << ""
                                  << "";
        QTest::newRow("blank first") << "  :secret" << false << ""
                                     << "";
        QTest::newRow("blank second") << "a@b.c:  " << false << ""
                                      << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
    }

    void credentialPair()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const auto pair = splitCredentialPair(text);
        QCOMPARE(pair.has_value(), valid);
        if (valid) {
            QCOMPARE(pair->first, first);
            QCOMPARE(pair->second, second);
        }
    }

    // An override by plain http is taken for exactly the hosts of this
    // machine.
    void plainHttpOverrideOnlyToThisMachine_data() { addLoopbackHostRows(); }

    // addLoopbackHostRows supplies the address and local columns. The override is taken by
    // endpoints exactly when local is true, and isPermittedServiceUrl must give the same answer.
    void plainHttpOverrideOnlyToThisMachine()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        const QUrl overriding(QStringLiteral("http://%1:4002").arg(address));
        const ToneShareEndpoints endpoints = ToneShareConfig::endpoints(
            { { QStringLiteral("AMPWRIGHT_CONTENT_API_BASE"), overriding.toString() } });
        QCOMPARE(endpoints.contentAPI == overriding, local);
        QCOMPARE(ToneShareConfig::isPermittedServiceUrl(overriding), local);
    }

    void configurationOverridesFromEnvironment()
    {
        const QHash<QString, QString> none;
        // With no environment entries, both built-in endpoints use https.
        const ToneShareEndpoints built = ToneShareConfig::endpoints(none);
        QCOMPARE(built.userAPI.scheme(), QStringLiteral("https"));
        QCOMPARE(built.contentAPI.scheme(), QStringLiteral("https"));

        const QHash<QString, QString> loopback { { "AMPWRIGHT_USER_API_BASE", "http://127.0.0.1:4001" },
            { "AMPWRIGHT_CONTENT_API_BASE", "http://localhost:4002" },
            { "AMPWRIGHT_OAUTH_CLIENT_ID", "test-client" }, { "AMPWRIGHT_OAUTH_REDIRECT_URI", "test://cb" } };
        const ToneShareEndpoints overridden = ToneShareConfig::endpoints(loopback);
        QCOMPARE(overridden.userAPI, QUrl("http://127.0.0.1:4001"));
        QCOMPARE(overridden.contentAPI, QUrl("http://localhost:4002"));
        const OAuthConfig oauth = ToneShareConfig::oauthConfig(loopback);
        QCOMPARE(oauth.clientId, QStringLiteral("test-client"));
        QCOMPARE(oauth.redirectUri, QStringLiteral("test://cb"));
        // The environment does not change the OAuth scope: it matches the one built with no
        // entries.
        QCOMPARE(oauth.scope, ToneShareConfig::oauthConfig(none).scope);

        // Plain http to anything but loopback is ignored.
        const QHash<QString, QString> remote { { "AMPWRIGHT_USER_API_BASE", "http://user.example.com" } };
        // A plain http user base on a remote host is dropped, and the built-in user endpoint is
        // kept.
        QCOMPARE(ToneShareConfig::endpoints(remote).userAPI, built.userAPI);
    }
};

QTEST_GUILESS_MAIN(TestToneShareRequests)
#include "tst_tonesharerequests.moc"
