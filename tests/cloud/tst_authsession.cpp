// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// AuthClient's session over HTTP against the stand-in: restore at start-up,
// the refresh margin of validSession(), concurrent refreshes, and logout with
// the server down, late, or in the middle of a refresh.
#include "AuthClientFixture.h"

#include <QTcpServer>

#include <algorithm>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

// Qt Test runs each private slot below as a test function, calling init before and cleanup after
// every one. Each test therefore starts from cleared settings and a new AuthClientFixture, and the
// data-driven tests run once per row of their _data slot.
class TestAuthSession : public QObject
{
    Q_OBJECT

private:
    // Cleared by init at the start of every test, before the fixture is built.
    TestSettings m_settings;
    // Rebuilt by init and dropped by cleanup, so no server fault, clock advance or store content
    // set by one test reaches the next.
    std::unique_ptr<AuthClientFixture> f;

    // Reads the logout flag from the default QSettings. A missing key converts to false, so this
    // is true only once something has written true.
    static bool didLogOut()
    {
        return QSettings().value(QLatin1String(AuthClient::userDidLogOutKey)).toBool();
    }

private Q_SLOTS:
    // The settings are cleared before the fixture is constructed, so anything the fixture reads
    // while starting finds them empty. QVERIFY ends the test at once if the fixture reports it did
    // not start.
    void init()
    {
        m_settings.clear();
        f = std::make_unique<AuthClientFixture>();
        QVERIFY(f->started);
    }

    // Qt Test calls cleanup after failing tests too, so the fixture and its server are always torn
    // down here.
    void cleanup() { f.reset(); }

    // --- Restore --------------------------------------------------------------

    void restore_data()
    {
        // 3 stores the full session. Fewer than 3 removes the access token, leaving two items. 0
        // clears the store.
        QTest::addColumn<int>("storedItems"); // how many of the three are stored
        QTest::addColumn<double>("pgLifetime"); // seconds the stored PG token has left
        // faultStatus is only used when faultRoute names a route.
        QTest::addColumn<Route>("faultRoute"); // Unknown: none
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<bool>("restored");
        // The exact, ordered routes the server must have received; an extra or missing request
        // fails the comparison.
        QTest::addColumn<QList<Route>>("requests");
        QTest::addColumn<QString>("store"); // "kept", "refreshed" or "empty"

        using R = QList<Route>;
        // With no session or only part of one, restore sends nothing and returns false. A partial
        // session is left in the store rather than deleted.
        QTest::newRow("nothing stored") << 0 << 3600.0 << Route::Unknown << 0 << false << R {} << "empty";
        QTest::newRow("two of three") << 2 << 3600.0 << Route::Unknown << 0 << false << R {} << "kept";
        QTest::newRow("valid token") << 3 << 3600.0 << Route::Unknown << 0 << true << R { Route::UserMe }
                                     << "kept";
        // restore does not use validSession's margin: with 120 s left the stored PG token is used
        // as it is, so only the user request is sent.
        QTest::newRow("two minutes left is not refreshed")
            << 3 << 120.0 << Route::Unknown << 0 << true << R { Route::UserMe } << "kept";
        // A lifetime of -1 s stores an already expired PG token. Restore fetches a new one before
        // asking for the user, and the store ends with the new token.
        QTest::newRow("expired token is refreshed")
            << 3 << -1.0 << Route::Unknown << 0 << true << R { Route::PgToken, Route::UserMe } << "refreshed";
        // A 401 on the user request wipes the store, while a 500 on the same request leaves it as
        // it was. Only an authorization failure discards the stored session.
        QTest::newRow("401 on the user wipes the store")
            << 3 << 3600.0 << Route::UserMe << 401 << false << R { Route::UserMe } << "empty";
        QTest::newRow("500 on the user keeps the store")
            << 3 << 3600.0 << Route::UserMe << 500 << false << R { Route::UserMe } << "kept";
        // The refresh fails at its first request, so the user is never asked and nothing in the
        // store changes.
        QTest::newRow("401 inside the refresh keeps the store")
            << 3 << -1.0 << Route::PgToken << 401 << false << R { Route::PgToken } << "kept";
        // The refreshed PG token has already been written by the time the user request fails with
        // 401. The store keeps that new token although restore returns false.
        QTest::newRow("401 on the refresh's user keeps the new token")
            << 3 << -1.0 << Route::UserMe << 401 << false << R { Route::PgToken, Route::UserMe }
            << "refreshed";
    }

    void restore()
    {
        QFETCH(int, storedItems);
        QFETCH(double, pgLifetime);
        QFETCH(Route, faultRoute);
        QFETCH(int, faultStatus);
        QFETCH(bool, restored);
        QFETCH(QList<Route>, requests);
        QFETCH(QString, store);

        // A known e-mail is seeded so the test can tell whether restore overwrote it.
        QSettings().setValue(QLatin1String(AuthClient::lastEmailKey), QStringLiteral("typed@example.com"));
        // The written tokens are kept so the "refreshed" case can compare the store's contents
        // against them.
        const AuthTokens stored = f->storeSession(pgLifetime);
        if (storedItems < 3)
            f->store.items.remove(QLatin1String(CredentialStore::accessTokenKey));
        if (storedItems == 0)
            f->store.items.clear();
        // Snapshot taken after trimming the store and before the call, for the "kept" comparison.
        const QHash<QString, QString> before = f->store.items;
        if (faultRoute != Route::Unknown)
            f->standIn.setFault(faultRoute, Fault::withStatus(faultStatus, {}, "application/json"));

        // The outcome carries finished, value and error. finished is checked before value, so a
        // task that never completed fails here rather than at the value comparison.
        const auto done = runTask(f->auth.restore());
        QVERIFY(done->finished);
        QCOMPARE(done->value, std::optional<bool>(restored));
        QCOMPARE(
            f->auth.authState().kind(), restored ? AuthState::Kind::LoggedIn : AuthState::Kind::LoggedOut);
        QCOMPARE(f->routes(), requests);

        // "empty" means every item is gone, and "kept" means an item-by-item match with the
        // snapshot. Otherwise a refresh happened: the PG token differs while the access and
        // refresh tokens are the ones stored.
        if (store == u"empty") {
            QVERIFY(f->store.items.isEmpty());
        } else if (store == u"kept") {
            QCOMPARE(f->store.items, before);
        } else {
            const std::optional<AuthTokens> now = f->storedTokens();
            QVERIFY(now);
            QVERIFY(now->pgToken != stored.pgToken);
            QCOMPARE(now->accessToken, stored.accessToken);
            QCOMPARE(now->refreshToken, stored.refreshToken);
        }

        // On success the session, the web client and the store all hold the same tokens, and the
        // session has not yet expired on the fixture's clock.
        if (restored) {
            const AuthState state = f->auth.authState();
            const Session *session = state.session();
            QCOMPARE(session->user.email, f->email());
            QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(session->tokens));
            QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(session->tokens));
            QVERIFY(session->expiresAt > f->clock.currentDateTime());
        }
        // Only a restore with the existing token writes the account's e-mail.
        const bool wroteEmail = restored && store == u"kept";
        QCOMPARE(QSettings().value(QLatin1String(AuthClient::lastEmailKey)).toString(),
            wroteEmail ? f->email() : QStringLiteral("typed@example.com"));
    }

    // A logout while the restore waits for the user: the restore applies
    // nothing, and the store ends empty.
    void logoutDuringRestore()
    {
        // A token with an hour left makes restore skip the refresh and go straight to the user
        // request.
        f->storeSession(3600);
        // The user reply is held until the test advances the fixture's clock by 5 s.
        f->standIn.setFault(Route::UserMe, Fault::delayed(5));
        auto done = std::make_shared<TaskOutcome<bool>>();
        // captureOutcome lets the restore run on while the test goes on; its outcome lands in
        // done.
        auto running = captureOutcome(f->auth.restore(), done);
        // Waiting until the request has reached the server makes the logout land while restore is
        // suspended on that reply.
        QVERIFY(f->waitForRequest(Route::UserMe));
        f->auth.logout();
        // Releasing the held reply after the logout checks that the late answer does not sign the
        // user back in.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return done->finished; }, 10000));
        QCOMPARE(done->value, std::optional<bool>(false));
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        // The store's deletion runs apart from logout's own return, so the test waits for
        // deleteAll before checking the items.
        QVERIFY(f->waitForStore(QStringLiteral("deleteAll")));
        QVERIFY(f->store.items.isEmpty());
        QVERIFY(!f->client->tokens());
    }

    // --- Valid session ------------------------------------------------------------

    void validSessionMargin_data()
    {
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<bool>("refreshes");
        // The rows straddle the boundary. With 300.001 s left the existing token is used, and with
        // exactly 300 s it is refreshed, so the 300 s margin is inclusive.
        QTest::newRow("301 s") << 301.0 << false;
        QTest::newRow("300.001 s") << 300.001 << false;
        QTest::newRow("300 s") << 300.0 << true;
        QTest::newRow("10 s") << 10.0 << true;
        QTest::newRow("expired") << -30.0 << true;
    }

    void validSessionMargin()
    {
        QFETCH(double, secondsLeft);
        QFETCH(bool, refreshes);
        f->signIn();
        const Session before = *f->auth.authState().session();
        // A sign-in gives a token that lives 3600 s. The row "301 s" advances 3299 s to leave 301
        // s, and "expired" advances 3630 s to end 30 s past expiry.
        f->clock.advance(3600 - secondsLeft);
        // The spy starts after signIn so it counts only what validSession emits.
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);

        const auto done = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));
        QCOMPARE(*done->value,
            QString::fromLatin1(refreshes ? AuthClient::refreshedFirst : AuthClient::usedExistingToken));
        const AuthState state = f->auth.authState();
        const Session *after = state.session();
        QVERIFY(after);
        QCOMPARE(changes.count(), 0); // a refresh replaces the session silently
        if (!refreshes) {
            // No request at all, not even a user lookup, when the token is used as it is.
            QVERIFY(f->standIn.journal().isEmpty());
            QCOMPARE(after->tokens, before.tokens);
            return;
        }
        // A refresh is a PG token request, authorized with the unchanged access token, followed by
        // a user request.
        QCOMPARE(f->routes(), (QList<Route> { Route::PgToken, Route::UserMe }));
        // The same OAuth tokens, a new PG token that lives a full hour from now.
        QCOMPARE(f->received(Route::PgToken)->header("Authorization"),
            "Bearer " + before.tokens.accessToken.toUtf8());
        QVERIFY(after->tokens.pgToken != before.tokens.pgToken);
        QCOMPARE(after->tokens.accessToken, before.tokens.accessToken);
        QCOMPARE(after->tokens.refreshToken, before.tokens.refreshToken);
        // The clock has already been advanced, so the new expiry is a full hour past the current
        // time rather than past the sign-in.
        QCOMPARE(after->expiresAt, f->clock.currentDateTime().addSecs(3600));
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(after->tokens));
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(after->tokens));
    }

    // validSession is rejected as unauthorized in each of the three states without a session:
    // Restoring, which a fresh fixture starts in, LoggedOut, and LoggingIn.
    void validSessionWhenNotSignedIn()
    {
        // restoring
        auto done = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(done->error), QStringLiteral("unauthorized"));
        // loggedOut
        f->signOutFirst();
        done = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(done->error), QStringLiteral("unauthorized"));
        // loggingIn
        f->standIn.setFault(Route::SignIn, Fault::delayed(5));
        auto login = std::make_shared<TaskOutcome<void>>();
        auto running = captureOutcome(f->auth.login(f->email(), f->password()), login);
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggingIn);
        done = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(done->error), QStringLiteral("unauthorized"));
        QVERIFY(f->waitForRequest(Route::SignIn));
        // The only request is the held sign-in, so validSession sent nothing of its own.
        QCOMPARE(f->routes(), QList<Route> { Route::SignIn });
        // The held reply is released and the login awaited so no task is left pending at cleanup.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return login->finished; }, 10000));
    }

    // A failed refresh leaves the client signed in with its old session.
    void failedRefreshKeepsTheSession()
    {
        f->signIn();
        const Session before = *f->auth.authState().session();
        // Advancing exactly 3600 s leaves 0 s, which is inside the margin, so validSession
        // refreshes.
        f->clock.advance(3600);
        // The 503 on the PG token request surfaces as apiError.
        f->standIn.setFault(Route::PgToken, Fault::withStatus(503));
        const auto done = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(done->error), QStringLiteral("apiError"));
        QVERIFY(f->auth.isLoggedIn());
        QCOMPARE(f->auth.authState().session()->tokens, before.tokens);
        // The stored tokens are checked too: a failed refresh writes nothing.
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(before.tokens));
    }

    // Two refreshes at once: the one that finishes last wins, everywhere.
    void concurrentRefreshesLastWins()
    {
        f->signIn();
        f->clock.advance(3600);
        Fault slow = Fault::delayed(5);
        // times = 1 delays only the first PG token request, so the second refresh's request is
        // answered at once.
        slow.times = 1;
        f->standIn.setFault(Route::PgToken, slow);

        auto first = std::make_shared<TaskOutcome<QString>>();
        auto firstRun = captureOutcome(f->auth.validSession(), first);
        QVERIFY(f->waitForRequest(Route::PgToken));
        // The second refresh starts and finishes while the first is held. earlier holds its
        // tokens.
        const auto second = runTask(f->auth.validSession());
        QCOMPARE(authErrorKind(second->error), QStringLiteral("none"));
        const AuthTokens earlier = f->auth.authState().session()->tokens;

        // Releasing the first refresh, which started earlier but ends later, must replace the
        // second's tokens in the session, the web client and the store alike.
        f->clock.advance(5);
        QVERIFY(QTest::qWaitFor([&] { return first->finished; }, 10000));
        QCOMPARE(authErrorKind(first->error), QStringLiteral("none"));
        const AuthTokens last = f->auth.authState().session()->tokens;
        QVERIFY(last.pgToken != earlier.pgToken);
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(last));
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(last));
    }

    // --- Logout -----------------------------------------------------------------

    void logoutWithTheServerDown()
    {
        f->signIn();
        // The account service's address now refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        RecordingLog log;
        // A separate web client whose account endpoint is that closed port, while the content
        // endpoint stays the server's.
        ToneShareClient unreachable(f->network, f->clock,
            ToneShareEndpoints {
                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), f->standIn.contentBaseUrl() },
            &log);
        // The tokens and the three store items are copied from the signed-in fixture, so this
        // client starts with a full session it cannot check.
        unreachable.setTokens(f->client->tokens());
        FakeCredentialStore store;
        store.items = f->store.items;
        AuthClient auth(unreachable, store, ToneShareConfig::oauthConfig(), f->clock, f->userDefaults);
        // value_or(false) accepts both a false value and no value: restore only has to fail to
        // sign in.
        QVERIFY(runTask(auth.restore())->value.value_or(false) == false); // cannot reach /user/me
        // A network failure is not a 401, so restore leaves all three items in place.
        QCOMPARE(store.items.size(), 3);

        QSignalSpy changes(&auth, &AuthClient::authStateChanged);
        // logout changes the state, the web client's tokens and the flag before returning, since
        // they are checked right after. The deletion and the server call finish later.
        auth.logout();
        QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(!unreachable.tokens());
        QVERIFY(didLogOut());
        QVERIFY(QTest::qWaitFor([&] { return store.journal.contains(QStringLiteral("deleteAll")); }, 10000));
        QVERIFY(store.items.isEmpty());
        // The server call failed and was logged once; nothing else happened.
        QVERIFY(QTest::qWaitFor([&] { return !log.entries.isEmpty(); }, 10000));
        // Exactly one entry: the failed server logout is not retried, and nothing else is logged.
        QCOMPARE(log.entries.size(), 1);
        QCOMPARE(log.entries.first().context.operation, QStringLiteral("logout.logout"));
        QCOMPARE(log.entries.first().outcome, QStringLiteral("network_error"));
        QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
    }

    // A logout whose deletion the keyring refuses (with an error, or as a
    // locked keyring does through qtkeychain: "done", with the items still
    // there) lasts: the next start signs nobody in with the old tokens, and
    // deletes them once the keyring lets it.
    void refusedLogoutLastsAcrossARestart_data()
    {
        // refusalSaysSo picks how the store refuses the deletion: with an error, or reporting
        // success while keeping the items. refusedAtRestart picks whether the refusal still holds
        // when the next client starts.
        QTest::addColumn<bool>("refusalSaysSo");
        QTest::addColumn<bool>("refusedAtRestart");
        QTest::newRow("refused with an error, then allowed") << true << false;
        QTest::newRow("kept silently, then allowed") << false << false;
        QTest::newRow("refused with an error, still at the restart") << true << true;
        QTest::newRow("kept silently, still at the restart") << false << true;
    }

    void refusedLogoutLastsAcrossARestart()
    {
        QFETCH(bool, refusalSaysSo);
        QFETCH(bool, refusedAtRestart);
        f->signIn();
        const std::optional<AuthTokens> signedIn = f->storedTokens();
        QVERIFY(signedIn);
        // failRemovals makes removals report an error, and keepOnDelete makes a deletion appear to
        // succeed while keeping the items. Passing false turns both off.
        const auto refuse = [&](bool refused) {
            f->store.failRemovals = refused && refusalSaysSo;
            f->store.keepOnDelete = refused && !refusalSaysSo;
        };

        refuse(true);
        f->auth.logout();
        QVERIFY(f->waitForStore(QStringLiteral("deleteAll")));
        // The logout's deleteAll ran, yet all three tokens are still stored.
        QCOMPARE(f->storedTokens(), signedIn); // the keyring kept them
        QVERIFY(didLogOut());
        QVERIFY(f->waitForRequest(Route::Logout));

        // The next start, on the same store.
        refuse(refusedAtRestart);
        // Both journals are cleared so the later checks see only what the restarted client does.
        f->standIn.clearJournal();
        f->store.journal.clear();
        // A new AuthClient over the same web client and store, as on the next launch.
        AuthClient restarted(*f->client, f->store, ToneShareConfig::oauthConfig(), f->clock, f->userDefaults);
        // Credentials in the environment show that even a configured automatic sign-in stays off.
        restarted.setEnvironment({ { "ZOZAV_CREDENTIALS", f->email() + u':' + f->password() } });
        // restore returns false although a full session is stored, because the logout flag is
        // still set.
        QCOMPARE(runTask(restarted.restore())->value, std::optional<bool>(false));
        QCOMPARE(restarted.authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(!f->client->tokens());
        QCOMPARE(f->routes(), QList<Route> {}); // the old tokens were not used
        // The restarted client retries the deletion whether or not the store lets it through.
        QVERIFY(f->store.journal.contains(QStringLiteral("deleteAll")));
        if (refusedAtRestart)
            QCOMPARE(f->storedTokens(), signedIn);
        else
            QVERIFY(f->store.items.isEmpty());
        // Still logged out on purpose: no automatic sign-in either.
        QVERIFY(didLogOut());
        QCOMPARE(runTask(restarted.autoLoginIfConfigured())->value, std::optional<bool>(false));
        QCOMPARE(f->routes(), QList<Route> {});
    }

    void logoutFromSignedInAndAfterwards()
    {
        f->signIn();
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        f->auth.logout();
        // A single change, from LoggedIn to LoggedOut, with no intermediate state.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(!f->client->tokens());
        QVERIFY(didLogOut());
        QVERIFY(f->waitForRequest(Route::Logout));
        // The server logout request carries no Authorization header.
        QVERIFY(!f->received(Route::Logout)->hasHeader("Authorization"));
        QVERIFY(f->waitForStore(QStringLiteral("deleteAll")));
        QVERIFY(f->store.items.isEmpty());

        // The automatic sign-in stays away until the next completed sign-in.
        f->auth.setEnvironment({ { "ZOZAV_CREDENTIALS", f->email() + u':' + f->password() } });
        QCOMPARE(runTask(f->auth.autoLoginIfConfigured())->value, std::optional<bool>(false));
        // A manual sign-in is still allowed, and it removes the logout flag entirely rather than
        // writing false.
        QVERIFY(runTask(f->auth.login(f->email(), f->password()))->value);
        QVERIFY(!QSettings().contains(QLatin1String(AuthClient::userDidLogOutKey)));
    }

    // A server logout that answers after a new sign-in leaves its tokens alone.
    void lateServerLogoutKeepsNewerSignIn()
    {
        f->signIn();
        // The server logout's reply is held for 5 s, long enough to sign in again before it
        // answers.
        f->standIn.setFault(Route::Logout, Fault::delayed(5));
        f->auth.logout();
        QVERIFY(f->waitForRequest(Route::Logout));
        QCOMPARE(
            authErrorKind(runTask(f->auth.login(f->email(), f->password()))->error), QStringLiteral("none"));
        const AuthTokens fresh = f->auth.authState().session()->tokens;

        // The held reply only has visible effects through the log, so the test waits for a
        // logout.logout entry before checking that the newer tokens survived.
        f->clock.advance(5);
        // The web client has read the answer once it has logged it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(f->log.entries.cbegin(), f->log.entries.cend(),
                    [](const auto &e) { return e.context.operation == u"logout.logout"; });
            },
            10000));
        // The last entry shows the logout reply arrived and succeeded. The checks below show it
        // still cleared none of the new session's tokens.
        QCOMPARE(f->log.entries.last().outcome, QStringLiteral("success"));
        QCOMPARE(f->client->tokens(), std::optional<AuthTokens>(fresh));
        QVERIFY(f->auth.isLoggedIn());
        QCOMPARE(f->storedTokens(), std::optional<AuthTokens>(fresh));
    }

    // A logout while a refresh waits at any of its steps: the refresh ends
    // cancelled and nothing is stored afterwards.
    void logoutDuringRefresh_data()
    {
        // The rows suspend the refresh at each step: the PG token request, the user request, or
        // the credential writes.
        QTest::addColumn<Route>("route"); // Unknown: while the tokens are being written
        QTest::newRow("pg token") << Route::PgToken;
        QTest::newRow("user") << Route::UserMe;
        QTest::newRow("credential writes") << Route::Unknown;
    }

    void logoutDuringRefresh()
    {
        QFETCH(Route, route);
        f->signIn();
        // Advancing a full hour makes validSession refresh.
        f->clock.advance(3600);
        if (route != Route::Unknown)
            f->standIn.setFault(route, Fault::delayed(5));
        else
            f->store.holdWrites();

        auto done = std::make_shared<TaskOutcome<QString>>();
        auto running = captureOutcome(f->auth.validSession(), done);
        // Waiting until the refresh is suspended at the chosen step, either its request received
        // or a write held.
        if (route != Route::Unknown)
            QVERIFY(f->waitForRequest(route));
        else
            QVERIFY(QTest::qWaitFor([&] { return f->store.heldWrites > 0; }, 10000));

        // Requests recorded after this point must all be the server logout.
        const qsizetype sentBefore = f->standIn.journal().size();
        // A write already held counts as under way. Any set beyond this total would be a write
        // made after the logout.
        const int writesBefore = f->store.setCount() + f->store.heldWrites;
        f->auth.logout();
        // The spy starts after logout, so it must stay at zero: the cancelled refresh emits no
        // state change.
        QSignalSpy changes(&f->auth, &AuthClient::authStateChanged);
        // Both releases run for every row: the store's held writes and, through the clock, a
        // delayed reply.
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
        // A short extra wait gives any late write a chance to land after the deletion before the
        // store is checked.
        QTest::qWait(20);
        QVERIFY2(f->store.items.isEmpty(), qPrintable(f->store.journal.join(u' ')));
        QVERIFY(!f->client->tokens());
        QCOMPARE(f->auth.authState().kind(), AuthState::Kind::LoggedOut);
        QCOMPARE(changes.count(), 0);

        // A new client over the same store finds nothing to restore.
        AuthClient next(*f->client, f->store, ToneShareConfig::oauthConfig(), f->clock, f->userDefaults);
        QCOMPARE(runTask(next.restore())->value, std::optional<bool>(false));
        QCOMPARE(next.authState().kind(), AuthState::Kind::LoggedOut);
    }
};

// Generates main() with a non-GUI application for this test class. The .moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAuthSession)
#include "tst_authsession.moc"
