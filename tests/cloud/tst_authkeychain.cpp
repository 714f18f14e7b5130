// AuthClient on the real keychain store (a Secret Service on the session
// bus, as scripts/test provides): the client preloads the store before it
// reads it, a sign-in survives to the next launch, a logout does not.
#include "AuthClientFixture.h"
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
};

QTEST_GUILESS_MAIN(TestAuthKeychain)
#include "tst_authkeychain.moc"
