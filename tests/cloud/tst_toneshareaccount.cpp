// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web client's user-service requests against the stand-in: enveloped
// replies, the four sign-in steps with PKCE, token expiry, and what the log
// is given of them.
#include "PKCEChallenge.h"
#include "WebClientFixture.h"

#include <QUrlQuery>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// The log context for user-me requests; each log entry for them must carry it unchanged.
const WebRequestLogContext userMeContext { QStringLiteral("auth"), QStringLiteral("login.user_me"),
    std::nullopt };

struct SignInResult
{
    QString code;
    QString accessToken;
    QString refreshToken;
    QString pgToken;
};

} // namespace

class TestToneShareAccount : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and dropped by cleanup, so every test starts with its own client, standIn,
    // log and clock.
    std::unique_ptr<WebClientFixture> f;

    // Query items for /signin: the client settings from oauthConfig plus the PKCE state, challenge
    // and method.
    ToneShareQuery signInQuery(const PKCEChallenge &pkce) const
    {
        const OAuthConfig oauth = ToneShareConfig::oauthConfig();
        return { { "auth_type", "web" }, { "oauth", "1" }, { "response_type", "code" },
            { "client_id", oauth.clientId }, { "redirect_uri", oauth.redirectUri }, { "scope", oauth.scope },
            { "state", pkce.state }, { "code_challenge", pkce.challenge },
            { "code_challenge_method", pkce.method } };
    }

    // The code exchange as the sign-in builds it: a form body.
    ToneShareRequest codeExchange(const QString &code, const QString &verifier) const
    {
        const OAuthConfig oauth = ToneShareConfig::oauthConfig();
        ToneShareRequest request
            = f->client->makeRequest(ToneShareClient::BaseAPI::User, QStringLiteral("/oauth/authorization"));
        request.method = "POST";
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body
            = encodeQuery({ { "client_id", oauth.clientId }, { "code", code }, { "code_verifier", verifier },
                { "grant_type", "authorization_code" }, { "redirect_uri", oauth.redirectUri } });
        return request;
    }

    // Signs in with the account's email and the given password and returns the code query item of
    // the redirect in the reply; a failed request, or a redirect without a code, gives an empty
    // string.
    QString signInCode(const PKCEChallenge &pkce, const QString &password)
    {
        const auto reply = runTask(f->client->postJSON(QStringLiteral("/signin"), signInQuery(pkce),
            { { "email", f->standIn.account().email }, { "password", password } },
            WebRequestLogContext { "auth", "login.signin", std::nullopt }));
        if (reply->error)
            return {};
        return QUrlQuery(QUrl(reply->value->redirect)).queryItemValue(QStringLiteral("code"));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WebClientFixture>();
        QVERIFY(f->started);
    }
    void cleanup() { f.reset(); }

    void envelopeMapping_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("logDescription");

        QTest::newRow("status 0 with error")
            << QByteArray(R"({"status":0,"error":"Token expired"})") << "apiError"
            << "API error 0"
            << "api_error"
            << "Token_expired";
        // A status of 500, or one too large for an int, gives the downtime text rather than API
        // error with the status.
        QTest::newRow("status 500 with error")
            << QByteArray(R"({"status":500,"error":"Busy now"})") << "apiError"
            << "Zozav API is experiencing downtime."
            << "api_error"
            << "Busy_now";
        QTest::newRow("status beyond int")
            << QByteArray(R"({"status":4294967296,"error":"Huge one"})") << "apiError"
            << "Zozav API is experiencing downtime."
            << "api_error"
            << "Huge_one";
        // An envelope without an error but without data is a noData error, yet its request is
        // logged as a success.
        QTest::newRow("status 2 without error") << QByteArray(R"({"status":2})") << "noData"
                                                << "Response contained no data"
                                                << "success"
                                                << "";
        QTest::newRow("status 1 without data") << QByteArray(R"({"status":1})") << "noData"
                                               << "Response contained no data"
                                               << "success"
                                               << "";
        QTest::newRow("status 1 null data") << QByteArray(R"({"status":1,"data":null})") << "noData"
                                            << "Response contained no data"
                                            << "success"
                                            << "";
        // A missing status, a body that is not an object, or data of the wrong type is logged as
        // malformed_response with some non-empty description.
        QTest::newRow("no status") << QByteArray(R"({"data":{}})") << "invalidResponse"
                                   << "Invalid server response"
                                   << "malformed_response"
                                   << "*";
        QTest::newRow("not an object") << QByteArray(R"([1,2])") << "invalidResponse"
                                       << "Invalid server response"
                                       << "malformed_response"
                                       << "*";
        QTest::newRow("data of wrong shape")
            << QByteArray(R"({"status":1,"data":{"email":5}})") << "invalidResponse"
            << "Invalid server response"
            << "malformed_response"
            << "*";
        QTest::newRow("user") << QByteArray(R"({"status":1,"data":{"email":"a@b.c"}})") << "none"
                              << ""
                              << "success"
                              << "";
    }

    void envelopeMapping()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, description);
        QFETCH(QString, outcome);
        QFETCH(QString, logDescription);
        // Signing in first makes fetchCurrentUser carry a PG token; the fault makes the UserMe
        // route answer with this row's body.
        f->signIn();
        f->standIn.setFault(Route::UserMe, Fault::withStatus(200, body, "application/json"));

        const auto result = runTask(f->client->fetchCurrentUser(userMeContext));
        QVERIFY(result->finished);
        QCOMPARE(errorKind(result->error), error);
        if (result->error)
            QCOMPARE(describeError(result->error), description);
        else
            QCOMPARE(result->value->email, QStringLiteral("a@b.c"));
        if (error == u"apiError") {
            try {
                std::rethrow_exception(result->error);
            } catch (const ToneShareError &e) {
                // The sixth quote-separated piece of the body is the error text: for
                // {"status":0,"error":"Token expired"} the pieces are {, status, :0,, error, :,
                // Token expired.
                QCOMPARE(e.message(), QString::fromUtf8(body).section(u'"', 5, 5));
            }
        }
        // Each request adds exactly one log entry.
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        QCOMPARE(entry.outcome, outcome);
        QCOMPARE(entry.context, userMeContext);
        QCOMPARE(entry.response->statusCode, 200);
        // The user fetch carries the PG token, which an error text may echo:
        // the log gets the client's own text instead.
        if (logDescription.isEmpty())
            QVERIFY(!entry.errorDescription);
        else if (logDescription == u"*")
            QVERIFY(!entry.errorDescription.value_or(QString()).isEmpty());
        else
            QCOMPARE(entry.errorDescription.value_or(QString()), description);
        // The response body is logged only when the request succeeds.
        QCOMPARE(bool(entry.responseData), outcome == u"success");

        // The same envelope to a request without a secret: its text is logged.
        f->log.entries.clear();
        // A bare /user/me request sent through sendEnveloped gets the same envelope, but here the
        // server's error text is logged as it is, for example Busy_now.
        const auto plain = runTask(f->client->sendEnveloped<User>(
            f->client->makeRequest(ToneShareClient::BaseAPI::User, QStringLiteral("/user/me")),
            userMeContext));
        QVERIFY(plain->finished);
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &plainEntry = f->log.entries.first();
        QCOMPARE(plainEntry.outcome, outcome);
        // The raw body is logged whatever the outcome.
        QCOMPARE(plainEntry.responseData, std::optional<QByteArray>(body));
        if (logDescription.isEmpty())
            QVERIFY(!plainEntry.errorDescription);
        else if (logDescription == u"*")
            QVERIFY(!plainEntry.errorDescription.value_or(QString()).isEmpty());
        else
            QCOMPARE(plainEntry.errorDescription.value_or(QString()), logDescription);
    }

    void signInWithPkceThroughAllFourSteps()
    {
        const PKCEChallenge pkce = PKCEChallenge::generate();
        const QString password = f->standIn.account().password;
        const QString code = signInCode(pkce, password);
        QVERIFY(!code.isEmpty());
        // The journal records the requests the standIn received; its last one is the sign-in just
        // made.
        const StandInRequest signIn = f->standIn.journal().last().request;
        QCOMPARE(signIn.method, QByteArray("POST"));
        QCOMPARE(signIn.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!signIn.hasHeader("Authorization"));
        QCOMPARE(signIn.queryValue("code_challenge"), std::optional<QString>(pkce.challenge));

        const auto exchanged
            = runTask(f->client->sendEnveloped<OAuthAuthorizationResponse>(codeExchange(code, pkce.verifier),
                WebRequestLogContext { "auth", "login.oauth_authorization", std::nullopt }));
        QCOMPARE(errorKind(exchanged->error), QStringLiteral("none"));
        QVERIFY(exchanged->value->data);
        const OAuthAuthorizationResponse tokens = *exchanged->value->data;

        // The PG token lives 120 seconds, so advancing the clock by 121 below makes it expire.
        f->standIn.setPgTokenLifetime(120);
        const auto pg = runTask(f->client->exchangePGToken(
            tokens.accessToken, WebRequestLogContext { "auth", "login.pg_token", std::nullopt }));
        QCOMPARE(errorKind(pg->error), QStringLiteral("none"));
        const StandInRequest exchange = f->standIn.journal().last().request;
        QCOMPARE(exchange.header("Authorization"), "Bearer " + tokens.accessToken.toUtf8());
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(exchange.body, QByteArray("{}"));
        // exchangePGToken hands the token back without setting the client's tokens.
        QVERIFY2(!f->client->tokens(), "the exchange leaves the client's tokens alone");

        // The tokens are set by hand; fetchCurrentUser then sends the PG token as its bearer.
        f->client->setTokens(AuthTokens { *pg->value, tokens.accessToken, tokens.refreshToken });
        const auto user = runTask(f->client->fetchCurrentUser(userMeContext));
        QCOMPARE(errorKind(user->error), QStringLiteral("none"));
        QCOMPARE(user->value->email, f->standIn.account().email);
        QCOMPARE(
            f->standIn.journal().last().request.header("Authorization"), "Bearer " + pg->value->toUtf8());

        // The PG token runs out after the lifetime the test set.
        f->clock.advance(121);
        // With no log context this request adds no entry, so the four entries are the sign-in, the
        // code exchange, the PG token exchange and the user fetch.
        const auto expired = runTask(f->client->fetchCurrentUser(std::nullopt));
        QCOMPARE(errorKind(expired->error), QStringLiteral("unauthorized"));

        // Four logged steps; none of them carries a secret.
        QCOMPARE(f->log.entries.size(), 4);
        // The URL, the error description and the content type of every entry are checked for each
        // secret.
        const QStringList secrets { password, tokens.accessToken, tokens.refreshToken, *pg->value, code };
        for (const WebRequestLogEntry &entry : std::as_const(f->log.entries)) {
            QCOMPARE(entry.outcome, QStringLiteral("success"));
            const QString text = entry.request.url.toString() + entry.errorDescription.value_or(QString())
                + QString::fromUtf8(entry.request.contentType.value_or(QByteArray()));
            for (const QString &secret : secrets)
                QVERIFY2(!text.contains(secret), qPrintable(entry.context.operation));
        }
        // The log records the length of the sign-in body the standIn received.
        QCOMPARE(f->log.entries.at(0).request.bodyLength,
            std::optional<qint64>(f->standIn.journal().at(0).request.body.size()));
    }

    // A wrong password comes back as an envelope with status 0, described as API error 0 and
    // logged as api_error.
    void wrongPasswordIsAnEnvelopeError()
    {
        const PKCEChallenge pkce = PKCEChallenge::generate();
        const auto reply = runTask(f->client->postJSON(QStringLiteral("/signin"), signInQuery(pkce),
            { { "email", f->standIn.account().email }, { "password", "wrong" } },
            WebRequestLogContext { "auth", "login.signin", std::nullopt }));
        QCOMPARE(errorKind(reply->error), QStringLiteral("apiError"));
        QCOMPARE(describeError(reply->error), QStringLiteral("API error 0"));
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("api_error"));
    }

    void codeExchangeChecksTheVerifierAndIsSingleUse()
    {
        const PKCEChallenge pkce = PKCEChallenge::generate();
        const QString code = signInCode(pkce, f->standIn.account().password);
        QVERIFY(!code.isEmpty());
        const PKCEChallenge other = PKCEChallenge::generate();
        const auto wrong = runTask(f->client->sendEnveloped<OAuthAuthorizationResponse>(
            codeExchange(code, other.verifier), std::nullopt));
        QCOMPARE(errorKind(wrong->error), QStringLiteral("apiError"));

        // The code was used up by the failed attempt.
        const auto again = runTask(f->client->sendEnveloped<OAuthAuthorizationResponse>(
            codeExchange(code, pkce.verifier), std::nullopt));
        QCOMPARE(errorKind(again->error), QStringLiteral("apiError"));

        // A new code from the same PKCE pair goes through with its own verifier.
        const QString fresh = signInCode(pkce, f->standIn.account().password);
        const auto right = runTask(f->client->sendEnveloped<OAuthAuthorizationResponse>(
            codeExchange(fresh, pkce.verifier), std::nullopt));
        QCOMPARE(errorKind(right->error), QStringLiteral("none"));
    }

    void unknownAccessTokenIsUnauthorized()
    {
        // An access token the standIn never issued is refused as unauthorized, and with no log
        // context nothing is logged.
        const auto pg = runTask(f->client->exchangePGToken(QStringLiteral("made-up"), std::nullopt));
        QCOMPARE(errorKind(pg->error), QStringLiteral("unauthorized"));
        QVERIFY(f->log.entries.isEmpty());
    }

    void postJsonWithoutQueryHasNoQueryPart()
    {
        // The fault on the Unknown route answers the request to /elsewhere; an empty query must
        // leave no ? in the target.
        f->standIn.setFault(
            Route::Unknown, Fault::withStatus(200, R"({"status":1,"data":{"redirect":"x"}})"));
        const auto reply
            = runTask(f->client->postJSON(QStringLiteral("/elsewhere"), {}, { { "a", "1" } }, std::nullopt));
        QCOMPARE(errorKind(reply->error), QStringLiteral("none"));
        QCOMPARE(f->standIn.journal().last().request.target, QByteArray("/elsewhere"));
        QCOMPARE(f->standIn.journal().last().request.body, QByteArray(R"({"a":"1"})"));
    }
};

QTEST_GUILESS_MAIN(TestToneShareAccount)
#include "tst_toneshareaccount.moc"
