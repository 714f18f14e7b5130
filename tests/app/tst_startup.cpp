// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up task against the web services' stand-in, as the application
// runs it when its main window first appears: the restore first, the
// automatic sign-in only when the restore signed nobody in, once per
// process, and nothing further once the application is gone.  And the tone
// browser's one store, made with the other services.
#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "ManualClock.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "ViewEnvironment.h"
#include "ZozavApp.h"

#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

// The application on virtual time over the stand-in, with a fake keyring
// and the stand-in's account in the automatic sign-in's variable.
struct StartupFixture
{
    TestSettings settings;
    ManualClock serviceClock;
    ToneShareStandIn standIn { serviceClock };
    FakeCredentialStore *keyring = nullptr;
    std::unique_ptr<ZozavApp> app;

    explicit StartupFixture(bool storedSession)
    {
        const bool listening = standIn.start();
        if (!listening)
            qWarning("the stand-in could not listen on loopback");
        ZozavApp::Parts parts;
        auto clock = std::make_unique<ManualClock>();
        parts.central = std::make_unique<SimulatedCentral>(*clock);
        parts.clock = std::move(clock);
        auto store = std::make_unique<FakeCredentialStore>();
        keyring = store.get();
        if (storedSession) {
            // As a sign-in of an earlier launch left them.
            store->items.insert(QLatin1String(CredentialStore::pgTokenKey), standIn.issuePgToken(3600));
            store->items.insert(QLatin1String(CredentialStore::accessTokenKey), standIn.issueAccessToken());
            store->items.insert(QLatin1String(CredentialStore::refreshTokenKey), u"rt-stored"_s);
        }
        parts.credentials = std::move(store);
        parts.environment = QHash<QString, QString> {
            { u"AMPWRIGHT_USER_API_BASE"_s, standIn.userBaseUrl().toString() },
            { u"AMPWRIGHT_CONTENT_API_BASE"_s, standIn.contentBaseUrl().toString() },
            { QLatin1String(AuthClient::credentialsVariable),
                standIn.account().email + u':' + standIn.account().password },
        };
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    int requests(ToneShareStandIn::Route route) const
    {
        int count = 0;
        for (const auto &entry : standIn.journal())
            count += entry.route == route ? 1 : 0;
        return count;
    }
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void startupTask_data()
    {
        QTest::addColumn<bool>("storedSession");
        QTest::addColumn<int>("expectedSignIns");
        // A valid stored session: restored, no automatic sign-in even with
        // credentials in the environment.
        QTest::newRow("valid tokens") << true << 0;
        // Nothing stored: the automatic sign-in runs right after the restore.
        QTest::newRow("no tokens") << false << 1;
    }

    void startupTask()
    {
        QFETCH(bool, storedSession);
        QFETCH(int, expectedSignIns);
        StartupFixture fixture(storedSession);
        AuthClient &auth = fixture.app->auth();
        QCOMPARE(auth.authState().kind(), AuthState::Kind::Restoring);
        // Nothing starts before the main window appears.
        QTest::qWait(50);
        QCOMPARE(fixture.keyring->journal.size(), 0);
        QVERIFY(!fixture.app->startupFinished());

        fixture.app->windowDidAppear();
        QTRY_VERIFY(fixture.app->startupFinished());
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(fixture.requests(ToneShareStandIn::Route::SignIn), expectedSignIns);
    }

    void runsOncePerProcess()
    {
        StartupFixture fixture(true);
        QSignalSpy finished(fixture.app.get(), &ZozavApp::startupFinishedChanged);
        fixture.app->windowDidAppear();
        QTRY_VERIFY(fixture.app->startupFinished());
        const int restores = fixture.requests(ToneShareStandIn::Route::UserMe);
        QCOMPARE(restores, 1);
        // A further main window runs no second restore.
        fixture.app->windowDidAppear();
        QTest::qWait(100);
        QCOMPARE(fixture.requests(ToneShareStandIn::Route::UserMe), restores);
        QCOMPARE(finished.count(), 1);
    }

    void nothingFollowsOnceTheApplicationIsGone()
    {
        StartupFixture fixture(false);
        // The automatic sign-in's first step is held at the stand-in.
        fixture.standIn.setFault(ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::delayed(30));
        fixture.app->windowDidAppear();
        QTRY_COMPARE(fixture.requests(ToneShareStandIn::Route::SignIn), 1);
        fixture.app.reset();
        fixture.serviceClock.advance(31);
        QTest::qWait(100);
        QCOMPARE(fixture.requests(ToneShareStandIn::Route::OAuthAuthorization), 0);
    }

    void makesOneStoreForTheBrowser()
    {
        StartupFixture fixture(false);
        ZozavApp &app = *fixture.app;
        TonesStore &store = app.tonesStore();
        QCOMPARE(&app.environment().tonesStore(), &store);
        QCOMPARE(store.source(), ToneSource::Browse);
        QCOMPARE(store.page(), 1);
        app.windowDidAppear();
        QTRY_VERIFY(app.startupFinished());
        QCOMPARE(&app.environment().tonesStore(), &store);
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
