// The main window's start-up task against the web services' stand-in: the
// restore first, the automatic sign-in only when the restore signed nobody
// in, nothing further once the window is gone.  And the browser's store,
// made once for the window's life.
#include "AuthClientFixture.h"
#include "RootView.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareListings.h"
#include "ViewFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct RootFixture
{
    ViewFixture view;
    AuthClientFixture account;
    TonePageImageWarmup warmup { account.network, account.clock, ArtworkAddressRule() };
    TonePageLoadCoordinator loader { warmup };
    ToneShareListings listings { account.auth, *account.client };

    RootFixture()
    {
        view.environment.setAuthClient(&account.auth);
        view.environment.setPageLoadCoordinator(&loader);
        view.environment.setToneShareListings(&listings);
        account.auth.setEnvironment({ { QLatin1String(AuthClient::credentialsVariable),
            account.email() + u':' + account.password() } });
    }

    int signIns() const { return int(account.routes().count(ToneShareStandIn::Route::SignIn)); }
};

} // namespace

class RootViewTest : public QObject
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
        RootFixture fixture;
        if (storedSession)
            fixture.account.storeSession(3600);
        RootView root;
        root.start(fixture.view.environment);
        QCOMPARE(fixture.account.auth.authState().kind(), AuthState::Kind::Restoring);
        QTRY_VERIFY(root.startupFinished());
        QVERIFY(fixture.account.auth.isLoggedIn());
        QCOMPARE(fixture.signIns(), expectedSignIns);
    }

    void nothingFollowsOnceTheWindowIsGone()
    {
        RootFixture fixture;
        auto root = std::make_unique<RootView>();
        root->start(fixture.view.environment);
        root.reset();
        QTRY_COMPARE(fixture.account.auth.authState().kind(), AuthState::Kind::LoggedOut);
        QTest::qWait(100);
        QCOMPARE(fixture.signIns(), 0);
    }

    void makesOneStoreForTheWindow()
    {
        RootFixture fixture;
        {
            RootView root;
            QVERIFY(!root.tonesStore());
            root.start(fixture.view.environment);
            TonesStore *store = root.tonesStore();
            QVERIFY(store);
            QCOMPARE(fixture.view.environment.tonesStore(), store);
            QCOMPARE(store->source(), ToneSource::Browse);
            QCOMPARE(store->page(), 1);
            QTRY_VERIFY(root.startupFinished());
            QCOMPARE(root.tonesStore(), store);
        }
        // The window's store goes with it.
        QCOMPARE(fixture.view.environment.tonesStore(), nullptr);
    }
};

QTEST_MAIN(RootViewTest)
#include "tst_rootview.moc"
