// The main window's view-model: the tab and the sidebar's selection, the
// account area in each sign-in state, the avatar address, the now-playing
// bar, and the two sheets.
#include "AuthClientFixture.h"
#include "HomeView.h"
#include "ObservableSettings.h"
#include "ViewFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"5C:F2:86:40:00:01"_s;

struct HomeFixture
{
    ViewFixture view;
    AuthClientFixture account;
    HomeView home;

    HomeFixture()
    {
        view.environment.setAuthClient(&account.auth);
        view.central->addAmp(ampId, u"Zozav 40"_s, -61);
    }

    void show() { home.start(view.environment); }
};

} // namespace

class HomeViewTest : public QObject
{
    Q_OBJECT

private slots:
    void tabsAndTheSidebarSelection()
    {
        HomeFixture fixture;
        fixture.show();
        QCOMPARE(fixture.home.selectedTab(), AppTab::Amp);
        // The environment serves the window's tab to the views inside.
        SelectedTabKey &served = fixture.view.environment.selectedTab();
        QVERIFY(served.isBound());
        fixture.home.selectRow(AppTab::Tones);
        QCOMPARE(served.tab(), AppTab::Tones);
        // A click on empty list space selects nothing: the tab stays.
        fixture.home.selectRow(-1);
        QCOMPARE(fixture.home.selectedTab(), AppTab::Tones);
        // A drawer's "Edit on Zozav" writes through the environment.
        served.setTab(AppTab::Amp);
        QCOMPARE(fixture.home.selectedTab(), AppTab::Amp);
    }

    void accountAreaFollowsTheSignIn()
    {
        HomeFixture fixture;
        fixture.show();
        QSignalSpy changed(&fixture.home, &HomeView::accountChanged);
        // Restoring: "Sign in", but the sheet cannot open yet.
        QCOMPARE(fixture.home.accountLabel(), u"Sign in"_s);
        QCOMPARE(fixture.home.accountName(), u"Not signed in"_s);
        QVERIFY(!fixture.home.canSignIn());
        fixture.home.requestSignIn();
        QVERIFY(!fixture.home.showLoginSheet());

        fixture.account.signOutFirst();
        QVERIFY(fixture.home.canSignIn());
        fixture.home.requestSignIn();
        QVERIFY(fixture.home.showLoginSheet());
        fixture.home.requestSignIn();
        QVERIFY(fixture.home.showLoginSheet());
        fixture.home.loginSheetClosed();
        QVERIFY(!fixture.home.showLoginSheet());

        const auto done
            = runTask(fixture.account.auth.login(fixture.account.email(), fixture.account.password()));
        QVERIFY(done->finished);
        QVERIFY(fixture.home.isSignedIn());
        QVERIFY(changed.count() >= 2);
        QCOMPARE(fixture.home.accountLabel(), u"Account"_s);
        QCOMPARE(fixture.home.accountName(), fixture.account.standIn.account().fullName);
        QCOMPARE(fixture.home.accountEmail(), fixture.account.email());
        // Signed in: no second sign-in from the menu or the browser.
        QVERIFY(!fixture.home.canSignIn());
        fixture.home.requestSignIn();
        QVERIFY(!fixture.home.showLoginSheet());

        fixture.home.logOut();
        QVERIFY(!fixture.home.isSignedIn());
        QCOMPARE(fixture.home.accountLabel(), u"Sign in"_s);
        QVERIFY(!fixture.home.hasAvatarAddress());
    }

    void avatarAddress_data()
    {
        QTest::addColumn<QString>("thumb");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thumbnail first") << u"https://img.example/t.png"_s << u"https://img.example/i.png"_s
                                         << QString() << u"https://img.example/t.png"_s;
        QTest::newRow("profile picture") << QString() << u"https://img.example/i.png"_s
                                         << u"https://img.example/a.png"_s << u"https://img.example/i.png"_s;
        QTest::newRow("avatar thumbnail")
            << QString() << QString() << u"http://img.example/a.png"_s << u"http://img.example/a.png"_s;
        QTest::newRow("none") << QString() << QString() << QString() << QString();
        // Only http(s) with a host loads; the others are not tried.
        QTest::newRow("file address")
            << u"file:///etc/passwd"_s << u"https://img.example/i.png"_s << QString() << QString();
        QTest::newRow("malformed") << u"not an address"_s << u"https://img.example/i.png"_s << QString()
                                   << QString();
        QTest::newRow("no host") << u"https:///t.png"_s << QString() << QString() << QString();
    }

    void avatarAddress()
    {
        QFETCH(QString, thumb);
        QFETCH(QString, image);
        QFETCH(QString, avatar);
        QFETCH(QString, expected);
        User user;
        user.email = u"pat@example.com"_s;
        if (!thumb.isEmpty())
            user.profileThumbUrl = thumb;
        if (!image.isEmpty())
            user.profileImageUrl = image;
        if (!avatar.isEmpty())
            user.avatar.thumbnail = avatar;
        const std::optional<QUrl> url = HomeView::accountAvatarUrl(user);
        QCOMPARE(url.has_value(), !expected.isEmpty());
        if (url)
            QCOMPARE(QUrl(expected).host(), url->host());
    }

    void nowPlayingBarOnTheTonesTabWithALoadedTone()
    {
        HomeFixture fixture;
        fixture.show();
        QSignalSpy bar(&fixture.home, &HomeView::showsNowPlayingBarChanged);
        fixture.home.selectRow(AppTab::Tones);
        QVERIFY(!fixture.home.showsNowPlayingBar());
        QVERIFY(fixture.view.connectTo(ampId));
        QVERIFY(fixture.home.showsNowPlayingBar());
        // Never on the amp tab.
        fixture.home.selectRow(AppTab::Amp);
        QVERIFY(!fixture.home.showsNowPlayingBar());
        fixture.home.selectRow(AppTab::Tones);
        QVERIFY(fixture.home.showsNowPlayingBar());
        // The bar's tap goes to the amp tab, and the bar goes.
        fixture.home.nowPlayingTapped();
        QCOMPARE(fixture.home.selectedTab(), AppTab::Amp);
        QVERIFY(!fixture.home.showsNowPlayingBar());
        fixture.home.selectRow(AppTab::Tones);
        // Gone when the amp's tone is gone.
        fixture.view.manager->disconnect();
        fixture.view.run(0.5);
        QVERIFY(!fixture.home.showsNowPlayingBar());
        QCOMPARE(bar.count(), 6);
    }

    void nowPlayingBarKeepsClearOfTheBrowsersDrawer()
    {
        HomeFixture fixture;
        fixture.show();
        QSignalSpy inset(&fixture.home, &HomeView::nowPlayingInsetChanged);
        fixture.home.selectRow(AppTab::Tones);
        QCOMPARE(fixture.home.nowPlayingTrailingInset(), 0.0);
        // The browser opens a drawer: the bar keeps to the area left of it.
        fixture.home.setTonesDrawerInset(340);
        QCOMPARE(fixture.home.nowPlayingTrailingInset(), 340.0);
        QVERIFY(inset.count() >= 2);
        // On the amp tab no drawer stands over the column, whatever the
        // browser last reported.
        fixture.home.selectRow(AppTab::Amp);
        QCOMPARE(fixture.home.nowPlayingTrailingInset(), 0.0);
        fixture.home.selectRow(AppTab::Tones);
        QCOMPARE(fixture.home.nowPlayingTrailingInset(), 340.0);
        // The drawer closes: the whole column again.
        const qsizetype before = inset.count();
        fixture.home.setTonesDrawerInset(0);
        QCOMPARE(fixture.home.nowPlayingTrailingInset(), 0.0);
        QCOMPARE(inset.count(), before + 1);
        // The same report twice notifies once; a negative one counts as none.
        fixture.home.setTonesDrawerInset(0);
        fixture.home.setTonesDrawerInset(-5);
        QCOMPARE(inset.count(), before + 1);
        QCOMPARE(fixture.home.tonesDrawerInset(), 0.0);
    }

    void welcomeShownUntilDismissedOnce()
    {
        HomeFixture fixture;
        {
            HomeView first;
            first.start(fixture.view.environment);
            QVERIFY(first.showWelcomeTips());
            // Quitting with the sheet open records nothing.
        }
        QVERIFY(!fixture.view.userSettings.hasSeenWelcomeTips());
        fixture.show();
        QVERIFY(fixture.home.showWelcomeTips());
        fixture.home.welcomeTipsClosed();
        QVERIFY(!fixture.home.showWelcomeTips());
        QVERIFY(QSettings().value(u"hasSeenWelcomeTips"_s).toBool());
        HomeView later;
        later.start(fixture.view.environment);
        QVERIFY(!later.showWelcomeTips());
    }
};

QTEST_MAIN(HomeViewTest)
#include "tst_homeview.moc"
