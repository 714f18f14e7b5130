// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// AuthClient's sign-in over HTTP against the stand-in: the exchange in its
// order, what is stored, a failure at each step, overlapping sign-ins and
// logouts, and the automatic sign-in from the environment.
#include "AuthClientFixture.h"
#include "PKCEChallenge.h"
#include "StandInAuthority.h"

#include <QJsonDocument>
#include <QJsonObject>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;
using Environment = QHash<QString, QString>;

namespace {

// Wraps data in a success envelope, {"status":1,"data":…}, as compact JSON for faked server
// answers.
QByteArray envelope(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject { { "status", 1 }, { "data", data } }).toJson(QJsonDocument::Compact);
}

// Returns the first value for name in the decoded form body. A missing key and an empty value both
// give an empty QString.
QString formValue(const StandInRequest &request, const QString &name)
{
    for (const auto &[key, value] : formDecode(request.body)) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

// Each test gets cleared settings and a new AuthClientFixture through init, and the fixture is
// dropped in cleanup.
class TestAuthSignIn : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;
    std::unique_ptr<AuthClientFixture> f;

    // The string setting stored under key, or an empty string when the key is absent.
    static QString setting(const char *key) { return QSettings().value(QLatin1String(key)).toString(); }

private Q_SLOTS:
    void init()
    {
        m_settings.clear();
        f = std::make_unique<AuthClientFixture>();
        QVERIFY(f->started);
    }

    void cleanup() { f.reset(); }

    void signInRunsTheExchangeInOrder()
    {
        // Starts logged out with the logout flag set, so the successful sign-in must clear the
        // flag.
        f->signOutFirst();
        QSettings().setValue(QLatin1String(AuthClient::userDidLogOutKey), true);
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        QList<AuthState::Kind> seen;
        // seen records the state kind at each emission, so the order LoggingIn then LoggedIn can
        // be checked, not just the count.
        connect(
            &f->auth, &AuthClient::authStateChanged, this, [&] { seen.append(f->auth.authState().kind()); });

        // The e-mail as typed, in another case than the account's.
        const QString typed = f->email().toUpper();
        const auto done = runTask(f->auth.login(typed, f->password()));
        QVERIFY(done->finished);
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));

        QCOMPARE(f->routes(),
            (QList<Route> { Route::SignIn, Route::OAuthAuthorization, Route::PgToken, Route::UserMe }));
        const StandInRequest *signIn = f->received(Route::SignIn);
        const StandInRequest *exchange = f->received(Route::OAuthAuthorization);
        const StandInRequest *pg = f->received(Route::PgToken);
        const StandInRequest *me = f->received(Route::UserMe);

        // Sign-in: the PKCE challenge in the query, credentials in a JSON body.
        QCOMPARE(signIn->method, QByteArray("POST"));
        QVERIFY(!signIn->hasHeader("Authorization"));
        QCOMPARE(signIn->header("Content-Type"), QByteArray("application/json"));
        const OAuthConfig oauth = ToneShareConfig::oauthConfig();
        QCOMPARE(signIn->queryValue("client_id"), oauth.clientId);
        QCOMPARE(signIn->queryValue("redirect_uri"), oauth.redirectUri);
        QCOMPARE(signIn->queryValue("scope"), oauth.scope);
        QCOMPARE(signIn->queryValue("auth_type"), QStringLiteral("web"));
        QCOMPARE(signIn->queryValue("oauth"), QStringLiteral("1"));
        QCOMPARE(signIn->queryValue("response_type"), QStringLiteral("code"));
        QCOMPARE(signIn->queryValue("code_challenge_method"), QStringLiteral("S256"));
        // The state parameter must be 32 characters long.
        QCOMPARE(signIn->queryValue("state").value_or(QString()).size(), 32);
        const QJsonObject credentials = QJsonDocument::fromJson(signIn->body).object();
        QCOMPARE(credentials.value("email").toString(), typed);
        QCOMPARE(credentials.value("password").toString(), f->password());

        // Code exchange: a form body whose verifier answers the challenge.
        QCOMPARE(exchange->header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!exchange->hasHeader("Authorization"));
        const QString verifier = formValue(*exchange, QStringLiteral("code_verifier"));
        // A 43-character verifier, whose challenge as computed by StandInAuthority must equal the
        // one sent in the sign-in query.
        QCOMPARE(verifier.size(), 43);
        QCOMPARE(StandInAuthority::challengeFor(verifier), *signIn->queryValue("code_challenge"));
        QCOMPARE(formValue(*exchange, QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
        QCOMPARE(formValue(*exchange, QStringLiteral("client_id")), oauth.clientId);
        QCOMPARE(formValue(*exchange, QStringLiteral("redirect_uri")), oauth.redirectUri);

        // The session, the web client and the store hold the same tokens.
        const AuthState state = f->auth.authState();
        const Session *session = state.session();
        QVERIFY(session);
        QCOMPARE(session->user.email, f->email());
        QVERIFY(session->tokens.accessToken.startsWith(u"at-"));
        QVERIFY(session->tokens.refreshToken.startsWith(u"rt-"));
        // The PG token request is authorized with the access token, and the user request with the
        // PG token.
        QCOMPARE(pg->header("Authorization"), "Bearer " + session->tokens.accessToken.toUtf8());
        QCOMPARE(me->header("Authorization"), "Bearer " + session->tokens.pgToken.toUtf8());
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(session->tokens));
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(session->tokens));
        // Exactly three writes, in the order PG, access, refresh.
        QCOMPARE(f->store.journal.filter(QStringLiteral("set:")),
            (QStringList { "set:pg_token", "set:access_token", "set:refresh_token" }));
        // The stand-in's tokens live an hour.
        QCOMPARE(session->expiresAt, f->clock.currentDateTime().addSecs(3600));

        // The last e-mail is stored as typed, not in the account's case.
        QCOMPARE(setting(AuthClient::lastEmailKey), typed);
        QVERIFY(!QSettings().contains(QLatin1String(AuthClient::userDidLogOutKey)));
        QCOMPARE(seen, (QList<AuthState::Kind> { AuthState::Kind::LoggingIn, AuthState::Kind::LoggedIn }));
        QCOMPARE(changes.count(), 2);
    }

    void passwordWithDelimitersSignsIn()
    {
        ToneShareStandIn::Account account = f->standIn.account();
        // A password with form and URL delimiters, a percent sequence, quotes and a non-ASCII
        // letter. It signs in only if the JSON body carries it unchanged.
        account.password = QStringLiteral("p&ss=w+rd %20 \"é\"");
        f->standIn.setAccount(account);
        f->signOutFirst();
        const auto done = runTask(f->auth.login(account.email, account.password));
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));
        QVERIFY(f->auth.isLoggedIn());
    }

    // The code travels form-encoded: "&", "=", "+", "/" and spaces arrive as
    // they were in the redirect, fully decoded.
    void codeArrivesIntact()
    {
        // A redirect whose code parameter is percent-encoded. The test checks it is passed on
        // intact and decoded exactly once.
        const QString redirect = ToneShareConfig::oauthConfig().redirectUri
            + QStringLiteral("?code=a%26b%3Dc%2Bd%20e%2F&state=s");
        // The sign-in answer is replaced with a success envelope carrying that redirect.
        f->standIn.setFault(Route::SignIn,
            Fault::withStatus(200, envelope({ { "redirect", redirect } }), "application/json"));
        f->signOutFirst();
        const auto done = runTask(f->auth.login(f->email(), f->password()));
        // The stand-in knows no such code.
        QCOMPARE(authErrorKind(done->error), QStringLiteral("apiError"));
        const StandInRequest *exchange = f->received(Route::OAuthAuthorization);
        QVERIFY(exchange);
        // On the wire, the form body keeps the same percent-encoding. Decoded, the value is the
        // text compared on the next line.
        QVERIFY2(exchange->body.contains("code=a%26b%3Dc%2Bd%20e%2F"), exchange->body.constData());
        QCOMPARE(formValue(*exchange, QStringLiteral("code")), QStringLiteral("a&b=c+d e/"));
    }

    void failureAtEachStep_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failingKey"); // a credential write that fails
        QTest::addColumn<QString>("error");

        // noData is an envelope with a status but no data member.
        const QByteArray noData = R"({"status":1})";
        const QString none;
        QTest::newRow("sign-in server error")
            << Route::SignIn << 500 << QByteArray("down") << none << "apiError";
        QTest::newRow("sign-in envelope error")
            << Route::SignIn << 200 << QByteArray(R"({"status":0,"error":"Invalid email or password"})")
            << none << "apiError";
        QTest::newRow("sign-in without data") << Route::SignIn << 200 << noData << none << "noData";
        // A redirect with no code, or one that is not a URL, gives invalidResponse.
        QTest::newRow("redirect without code")
            << Route::SignIn << 200 << envelope({ { "redirect", "ampwright://oauth/callback?state=s" } })
            << none << "invalidResponse";
        QTest::newRow("redirect not a url")
            << Route::SignIn << 200 << envelope({ { "redirect", "http://[::1" } }) << none
            << "invalidResponse";
        // A 401 maps to unauthorized on each route, 500 and 503 to apiError, a malformed body to
        // invalidResponse, and a missing data member to noData.
        QTest::newRow("code exchange 401")
            << Route::OAuthAuthorization << 401 << QByteArray() << none << "unauthorized";
        QTest::newRow("code exchange malformed")
            << Route::OAuthAuthorization << 200 << QByteArray("{\"status\":") << none << "invalidResponse";
        QTest::newRow("code exchange without data")
            << Route::OAuthAuthorization << 200 << noData << none << "noData";
        QTest::newRow("pg token 503") << Route::PgToken << 503 << QByteArray() << none << "apiError";
        QTest::newRow("pg token without data") << Route::PgToken << 200 << noData << none << "noData";
        QTest::newRow("user 401") << Route::UserMe << 401 << QByteArray() << none << "unauthorized";
        QTest::newRow("user without data") << Route::UserMe << 200 << noData << none << "noData";
        // Route::Unknown and status 0 set no server fault. The failure comes only from the store
        // rejecting the named key's write.
        QTest::newRow("pg_token write") << Route::Unknown << 0 << QByteArray() << "pg_token"
                                        << "credentialStore";
        QTest::newRow("access_token write") << Route::Unknown << 0 << QByteArray() << "access_token"
                                            << "credentialStore";
        QTest::newRow("refresh_token write") << Route::Unknown << 0 << QByteArray() << "refresh_token"
                                             << "credentialStore";
    }

    void failureAtEachStep()
    {
        QFETCH(Route, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failingKey);
        QFETCH(QString, error);

        // A previous session, e-mail and logout flag are seeded so the test can show a failed
        // sign-in leaves them, or wipes them, consistently.
        f->signOutFirst();
        // What an earlier sign-in left: nothing of it may survive mixed with new tokens.
        f->storeSession(3600);
        QSettings().setValue(QLatin1String(AuthClient::lastEmailKey), QStringLiteral("old@example.com"));
        QSettings().setValue(QLatin1String(AuthClient::userDidLogOutKey), true);
        if (route != Route::Unknown)
            f->standIn.setFault(route, Fault::withStatus(status, body, "application/json"));
        if (!failingKey.isEmpty())
            f->store.failingKey = failingKey;

        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        const auto done = runTask(f->auth.login(f->email(), f->password()));
        QVERIFY(done->finished);
        QCOMPARE(authErrorKind(done->error), error);
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        QCOMPARE(changes.count(), 2); // loggingIn, then loggedOut

        if (failingKey.isEmpty()) {
            // Nothing was written: the earlier tokens are untouched.
            QCOMPARE(f->store.setCount(), 0);
            QVERIFY(f->storedTokens());
        } else {
            // A failed write removes all three items.
            QVERIFY2(f->store.items.isEmpty(), qPrintable(f->store.journal.join(u' ')));
            // A failed write triggers one removal for each of the three keys, old items included,
            // so old and new tokens are never mixed.
            QCOMPARE(f->store.journal.filter(QStringLiteral("remove:")).size(), 3);
        }
        // A failed sign-in touches neither the last e-mail nor the logout flag.
        QCOMPARE(setting(AuthClient::lastEmailKey), QStringLiteral("old@example.com"));
        QVERIFY(QSettings().value(QLatin1String(AuthClient::userDidLogOutKey)).toBool());
    }

    // A logout while the sign-in waits at any of its steps: the sign-in ends
    // cancelled, writes nothing, and the next launch restores nothing.
    void logoutDuringSignIn_data()
    {
        QTest::addColumn<Route>("route"); // Unknown: while the tokens are being written
        QTest::newRow("sign-in") << Route::SignIn;
        QTest::newRow("code exchange") << Route::OAuthAuthorization;
        QTest::newRow("pg token") << Route::PgToken;
        QTest::newRow("user") << Route::UserMe;
        QTest::newRow("credential writes") << Route::Unknown;
    }

    // Each row suspends the sign-in at one step, with a held reply or held writes, and then logs
    // out.
    void logoutDuringSignIn()
    {
        QFETCH(Route, route);
        f->signOutFirst();
        if (route != Route::Unknown)
            f->standIn.setFault(route, Fault::delayed(5));
        else
            f->store.holdWrites();

        auto done = std::make_shared<TaskOutcome<void>>();
        auto running = captureOutcome(f->auth.login(f->email(), f->password()), done);
        if (route != Route::Unknown) {
            QVERIFY(f->waitForRequest(route));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return f->store.heldWrites > 0; }, 10000));
        }

        const qsizetype sentBefore = f->standIn.journal().size();
        // Held writes count as under way. Any set past this total would mean the cancelled sign-in
        // kept writing.
        const int writesBefore = f->store.setCount() + f->store.heldWrites;
        f->auth.logout();
        // logout changes the state synchronously, even while the sign-in is suspended.
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        f->store.release();
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return done->finished; }, 10000));
        QCOMPARE(authErrorKind(done->error), QStringLiteral("cancelled"));
        // It sent nothing more: the only later request is the server logout.
        for (qsizetype i = sentBefore; i < f->standIn.journal().size(); ++i)
            QCOMPARE(f->standIn.journal().at(i).route, Route::Logout);
        // ... and wrote nothing after the write that was under way.
        QCOMPARE(f->store.setCount(), writesBefore);

        QVERIFY(f->waitForStore(QStringLiteral("deleteAll")));
        // The items are awaited until empty, then given 20 ms more so a late write would show up.
        QVERIFY(QTest::qWaitFor([&] { return f->store.items.isEmpty(); }, 2000));
        QTest::qWait(20);
        QVERIFY2(f->store.items.isEmpty(), qPrintable(f->store.journal.join(u' ')));
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!f->client->tokens());
        // The cancelled sign-in never writes the last e-mail, and the flag set by logout stays.
        QVERIFY(!QSettings().contains(QLatin1String(AuthClient::lastEmailKey)));
        QVERIFY(QSettings().value(QLatin1String(AuthClient::userDidLogOutKey)).toBool());

        // The next launch: nothing to restore.
        AuthClient next(*f->client, f->store, ToneShareConfig::oauthConfig(), f->clock, f->userDefaults);
        const auto restored = runTask(next.restore());
        QCOMPARE(restored->value, std::optional<bool>(false));
        QCOMPARE(next.authState().kind(), AuthState::Kind::LoggedOut);
    }

    // A second sign-in started while the first waits: the first stops when it
    // resumes and the second's session is the one in force everywhere.
    void newerSignInWins()
    {
        f->signOutFirst();
        Fault slow = Fault::delayed(5);
        // times = 1 delays only the first sign-in's user request. The second sign-in's request is
        // answered at once.
        slow.times = 1;
        f->standIn.setFault(Route::UserMe, slow);

        auto first = std::make_shared<TaskOutcome<void>>();
        auto firstRun = captureOutcome(f->auth.login(f->email(), f->password()), first);
        QVERIFY(f->waitForRequest(Route::UserMe));
        const auto second = runTask(f->auth.login(f->email(), f->password()));
        QCOMPARE(authErrorKind(second->error), QStringLiteral("none"));
        QVERIFY(f->auth.isLoggedIn());
        const AuthTokens winner = f->auth.authState().session()->tokens;

        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return first->finished; }, 10000));
        QCOMPARE(authErrorKind(first->error), QStringLiteral("cancelled"));
        QVERIFY(f->auth.isLoggedIn());
        QCOMPARE(f->auth.authState().session()->tokens, winner);
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(winner));
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(winner));
        // Three writes in all: the first sign-in, cancelled when it resumes, writes nothing.
        QCOMPARE(f->store.setCount(), 3);
    }

    // A sign-in overtaken before the newer one has lent its tokens takes its
    // own back from the web client.
    void overtakenSignInLendsNoTokens()
    {
        f->signOutFirst();
        Fault slowUser = Fault::delayed(5);
        slowUser.times = 1;
        f->standIn.setFault(Route::UserMe, slowUser);
        auto first = std::make_shared<TaskOutcome<void>>();
        auto firstRun = captureOutcome(f->auth.login(f->email(), f->password()), first);
        QVERIFY(f->waitForRequest(Route::UserMe));
        // Before asking for the user, the first sign-in has already given its tokens to the web
        // client.
        QVERIFY(f->client->tokens());

        Fault slowSignIn = Fault::delayed(10);
        slowSignIn.times = 1;
        // The second sign-in is held at its own sign-in request for 10 s. waitForRequest's second
        // argument waits for the second SignIn request.
        f->standIn.setFault(Route::SignIn, slowSignIn);
        auto second = std::make_shared<TaskOutcome<void>>();
        auto secondRun = captureOutcome(f->auth.login(f->email(), f->password()), second);
        QVERIFY(f->waitForRequest(Route::SignIn, 2));

        // Five seconds release only the first sign-in's held user reply. It finds itself
        // overtaken, ends cancelled, and takes its tokens back from the web client without storing
        // anything.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return first->finished; }, 10000));
        QCOMPARE(authErrorKind(first->error), QStringLiteral("cancelled"));
        QVERIFY(!f->client->tokens());
        QCOMPARE(f->store.setCount(), 0);

        // Five more seconds, 10 in all, release the second sign-in, which completes and lends its
        // own tokens.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return second->finished; }, 10000));
        QCOMPARE(authErrorKind(second->error), QStringLiteral("none"));
        QVERIFY(f->auth.isLoggedIn());
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(f->auth.authState().session()->tokens));
    }

    // With a slow store, a sign-in right after a logout writes its tokens
    // after the logout's deletion, not before it.
    void signInAfterLogoutKeepsItsTokens()
    {
        f->signIn();
        // The logout's deletion is held so the sign-in that follows reaches its writes while the
        // deletion is still pending.
        f->store.holdDeletes();
        f->auth.logout();
        QVERIFY(QTest::qWaitFor([&] { return f->store.heldDeletes > 0; }, 10000));

        auto done = std::make_shared<TaskOutcome<void>>();
        auto running = captureOutcome(f->auth.login(f->email(), f->password()), done);
        QVERIFY(f->waitForRequest(Route::UserMe));
        QTest::qWait(50);
        // The sign-in is still unfinished after 50 ms although its three sets are already counted.
        // Its writes wait behind the held deletion.
        QVERIFY(!done->finished); // its writes wait for the deletion
        QCOMPARE(f->store.setCount(), 3);
        // Releasing the store lets the deletion run first and the sign-in's writes after it, so
        // the new tokens stay stored.
        f->store.release();
        QVERIFY(QTest::qWaitFor([&] { return done->finished; }, 10000));
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));
        QVERIFY(f->waitForStore(QStringLiteral("deleteAll")));
        QVERIFY(f->auth.isLoggedIn());
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(f->auth.authState().session()->tokens));
    }

    void autoLogin_data()
    {
        QTest::addColumn<Environment>("environment");
        // A null QString means the setting is not written, while an empty one would be written.
        // Column values are told apart with isNull.
        QTest::addColumn<QString>("lastEmail"); // null: not stored
        QTest::addColumn<bool>("userDidLogOut");
        QTest::addColumn<QString>("accountPassword"); // null: the stand-in's default
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("sentEmail"); // null: no sign-in request at all

        using Env = Environment;
        const QString email = ToneShareStandIn::Account().email;
        const QString password = ToneShareStandIn::Account().password;
        const QString none;
        // Spaces, a tab and a newline around the e-mail and password are trimmed before use.
        QTest::newRow("credentials, trimmed")
            << Env { { "ZOZAV_CREDENTIALS", "  " + email + " :\t" + password + " \n" } } << none << false
            << none << true << email;
        // Only the first colon splits the e-mail from the password, so the account's password is
        // set to "pass:word".
        QTest::newRow("credentials with two colons")
            << Env { { "ZOZAV_CREDENTIALS", email + ":pass:word" } } << none << false
            << QStringLiteral("pass:word") << true << email;
        // ZOZAV_CREDENTIALS without a colon sends no request, and ZOZAV_PASSWORD is not used in
        // its place.
        QTest::newRow("credentials without colon beat ZOZAV_PASSWORD")
            << Env { { "ZOZAV_CREDENTIALS", email }, { "ZOZAV_PASSWORD", password } } << none << false << none
            << false << none;
        QTest::newRow("password and e-mail")
            << Env { { "ZOZAV_PASSWORD", password }, { "ZOZAV_EMAIL", email } } << none << false << none
            << true << email;
        // Without ZOZAV_EMAIL, the stored last e-mail supplies the address.
        QTest::newRow("password and last e-mail")
            << Env { { "ZOZAV_PASSWORD", password } } << email << false << none << true << email;
        // An empty ZOZAV_EMAIL that is present overrides the last e-mail, so no request is sent.
        QTest::newRow("empty ZOZAV_EMAIL beats last e-mail")
            << Env { { "ZOZAV_PASSWORD", password }, { "ZOZAV_EMAIL", "" } } << email << false << none
            << false << none;
        QTest::newRow("password alone")
            << Env { { "ZOZAV_PASSWORD", password } } << none << false << none << false << none;
        QTest::newRow("empty password") << Env { { "ZOZAV_PASSWORD", "" }, { "ZOZAV_EMAIL", email } } << none
                                        << false << none << false << none;
        QTest::newRow("nothing configured") << Env {} << email << false << none << false << none;
        // The logout flag blocks the automatic sign-in even with valid credentials.
        QTest::newRow("user logged out") << Env { { "ZOZAV_CREDENTIALS", email + ":" + password } } << none
                                         << true << none << false << none;
        // The request is sent and rejected. The result is false, with no error surfaced.
        QTest::newRow("wrong password is swallowed")
            << Env { { "ZOZAV_CREDENTIALS", email + ":wrong" } } << none << false << none << false << email;
    }

    void autoLogin()
    {
        QFETCH(Environment, environment);
        QFETCH(QString, lastEmail);
        QFETCH(bool, userDidLogOut);
        QFETCH(QString, accountPassword);
        QFETCH(bool, result);
        QFETCH(QString, sentEmail);

        f->signOutFirst();
        // The e-mail and flag are written only when the row asks for them, after signOutFirst.
        if (!lastEmail.isNull())
            QSettings().setValue(QLatin1String(AuthClient::lastEmailKey), lastEmail);
        if (userDidLogOut)
            QSettings().setValue(QLatin1String(AuthClient::userDidLogOutKey), true);
        if (!accountPassword.isNull()) {
            ToneShareStandIn::Account account = f->standIn.account();
            account.password = accountPassword;
            f->standIn.setAccount(account);
        }
        f->auth.setEnvironment(environment);

        const auto done = runTask(f->auth.autoLoginIfConfigured());
        QVERIFY(done->finished);
        // The automatic sign-in never reports an error; a failure shows only as a false value.
        QVERIFY(!done->error);
        QCOMPARE(*done->value, result);
        QCOMPARE(f->auth.isLoggedIn(), result);
        const StandInRequest *signIn = f->received(Route::SignIn);
        if (sentEmail.isNull()) {
            QVERIFY(!signIn);
        } else {
            QVERIFY(signIn);
            QCOMPARE(QJsonDocument::fromJson(signIn->body).object().value("email").toString(), sentEmail);
        }
    }

    // When already signed in, the result is true and no request is sent, whatever the environment
    // holds.
    void autoLoginWhenSignedInDoesNothing()
    {
        f->signIn();
        f->auth.setEnvironment({ { "ZOZAV_PASSWORD", "x" }, { "ZOZAV_EMAIL", "y@example.com" } });
        const auto done = runTask(f->auth.autoLoginIfConfigured());
        QCOMPARE(done->value, std::optional<bool>(true));
        QVERIFY(f->standIn.journal().isEmpty());
    }

    // A sign-in from restoring or signed in leaves the state as it is.
    void signInOutsideLoggedOutKeepsTheState()
    {
        // A fresh fixture is in Restoring. The sign-in succeeds but leaves that state and emits
        // nothing.
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::Restoring);
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        const auto done = runTask(f->auth.login(f->email(), f->password()));
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::Restoring);
        QCOMPARE(changes.count(), 0);
    }
};

// Generates main() with a non-GUI application. The .moc include supplies the meta-object code for
// the Q_OBJECT class in this .cpp file.
QTEST_GUILESS_MAIN(TestAuthSignIn)
#include "tst_authsignin.moc"
