// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// AuthClient on the real keychain store (a Secret Service on the session
// bus, as scripts/test provides): the client preloads the store before it
// reads it, a sign-in survives to the next launch, a logout does not.
#include "AuthClientFixture.h"
#include "FakeKeyringLock.h"
#include "KeychainCredentialStore.h"

#include <QRandomGenerator>

class TestAuthKeychain : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;
    QString m_service;
    QString m_unavailable;

private Q_SLOTS:
    void initTestCase()
    {
        m_service = QStringLiteral("com.zozav.ampwright.tests.auth.%1")
                        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        KeychainCredentialStore probe(m_service);
        const auto written = runTask(probe.set(QStringLiteral("probe"), QStringLiteral("pg_token")));
        if (!written->finished || written->error)
            m_unavailable = describeError(written->error);
        runTask(probe.deleteAll());
    }

    void cleanupTestCase()
    {
        if (m_unavailable.isEmpty()) {
            KeychainCredentialStore cleaner(m_service);
            runTask(cleaner.deleteAll());
        }
    }

    void signInSurvivesTheLaunchAndLogoutDoesNot()
    {
        if (!m_unavailable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No Secret Service on this session bus (run the suite "
                                            "through scripts/test): ")
                + m_unavailable));
        AuthClientFixture f;
        QVERIFY(f.started);
        AuthTokens signedIn;
        {
            KeychainCredentialStore store(m_service);
            AuthClient auth(*f.client, store, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
            QCOMPARE(runTask(auth.restore())->value, std::optional<bool>(false));
            QVERIFY(store.isPreloaded());
            QCOMPARE(
                authErrorKind(runTask(auth.login(f.email(), f.password()))->error), QStringLiteral("none"));
            signedIn = auth.authState().session()->tokens;
        }

        // The next launch: a new store object reads the items at preload.
        f.client->setTokens(std::nullopt);
        KeychainCredentialStore nextStore(m_service);
        {
            AuthClient auth(*f.client, nextStore, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
            QCOMPARE(runTask(auth.restore())->value, std::optional<bool>(true));
            QCOMPARE(auth.authState().session()->tokens, signedIn);
            QCOMPARE(f.client->tokens(), std::optional<AuthTokens>(signedIn));

            auth.logout();
        }
        // The deletion runs in the background, also past its client's end.
        const auto stored = [this] {
            KeychainCredentialStore reader(m_service);
            return runTask(reader.get(QStringLiteral("pg_token")))->value.value_or(std::nullopt);
        };
        QVERIFY(QTest::qWaitFor([&] { return !stored(); }, 10000));

        KeychainCredentialStore store(m_service);
        AuthClient auth(*f.client, store, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
        QCOMPARE(runTask(auth.restore())->value, std::optional<bool>(false));
        QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
    }

    // A keyring locked at start-up hides the session (through qtkeychain a
    // locked keyring answers "no such item"): the restore ends signed out.
    // Once the keyring is open (the lock tells so, or the next action that
    // needs the session finds it open) the stored tokens are read again and
    // the session is back, without a restart.  Not after a logout.
    void sessionHiddenByALockedKeyringComesBackOnceUnlocked_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("restored");
        QTest::newRow("the keyring tells it is unlocked") << "unlocked" << true;
        QTest::newRow("the next action finds it open") << "action" << true;
        QTest::newRow("logged out before the unlock") << "logout" << false;
    }

    void sessionHiddenByALockedKeyringComesBackOnceUnlocked()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, restored);
        if (!m_unavailable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No Secret Service on this session bus (run the suite "
                                            "through scripts/test): ")
                + m_unavailable));
        const QString service = m_service + QStringLiteral(".locked.") + trigger;
        AuthClientFixture f;
        QVERIFY(f.started);
        f.userDefaults.remove(QLatin1String(AuthClient::userDidLogOutKey)); // never logged out
        auto lock = std::make_shared<FakeKeyringLock>();
        lock->locked = true;
        KeychainCredentialStore store(service, lock);
        AuthClient auth(*f.client, store, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
        QSignalSpy states(&auth, &AuthClient::authStateChanged);

        QCOMPARE(runTask(auth.restore())->value, std::optional<bool>(false));
        QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(store.isLockedOut());
        QVERIFY(f.standIn.journal().isEmpty());
        if (trigger == u"logout")
            auth.logout();

        // Unlocked: the items are there, as the sign-in of an earlier launch
        // left them (written through a store that sees them).
        const AuthTokens stored { f.standIn.issuePgToken(3600), f.standIn.issueAccessToken(),
            QStringLiteral("rt-stored") };
        {
            KeychainCredentialStore writer(service);
            QVERIFY(!runTask(writer.set(stored.pgToken, QStringLiteral("pg_token")))->error);
            QVERIFY(!runTask(writer.set(stored.accessToken, QStringLiteral("access_token")))->error);
            QVERIFY(!runTask(writer.set(stored.refreshToken, QStringLiteral("refresh_token")))->error);
        }
        lock->locked = false;
        states.clear();

        if (trigger == u"action") {
            const auto note = runTask(auth.validSession());
            QVERIFY(note->finished);
            QCOMPARE(authErrorKind(note->error), QStringLiteral("none"));
            QCOMPARE(note->value, std::optional<QString>(QStringLiteral("used_existing_token")));
        } else {
            Q_EMIT lock->changed();
        }
        if (restored) {
            QVERIFY(QTest::qWaitFor([&] { return auth.isLoggedIn(); }, 10000));
            QCOMPARE(auth.authState().session()->tokens, stored);
            QCOMPARE(f.client->tokens(), std::optional<AuthTokens>(stored));
            QCOMPARE(f.routes(), QList<ToneShareStandIn::Route> { ToneShareStandIn::Route::UserMe });
            // Signing in with the stored tokens, then signed in.
            QCOMPARE(states.count(), 2);
        } else {
            QTest::qWait(200);
            QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
            QCOMPARE(states.count(), 0);
            QVERIFY(!f.routes().contains(ToneShareStandIn::Route::UserMe));
        }
        KeychainCredentialStore cleaner(service);
        runTask(cleaner.deleteAll());
    }
};

QTEST_GUILESS_MAIN(TestAuthKeychain)
#include "tst_authkeychain.moc"
