// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
    AuthClientFixture account;
    ViewFixture view { ViewServicesRig::Given { .auth = &account.auth } };
    HomeView home;

    HomeFixture() { view.central->addAmp(ampId, u"Zozav 40"_s, -61); }

    void show() { home.start(view.environment); }
};

// The window's start-up: the restore, then the automatic sign-in when the
// restore brought nobody back.
QCoro::Task<void> startUp(AuthClient *auth)
{
    QCoro::Task<bool> restoring = auth->restore();
    if (co_await std::move(restoring))
        co_return;
    QCoro::Task<bool> signingIn = auth->autoLoginIfConfigured();
    co_await std::move(signingIn);
}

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

        // The keyboard on the sidebar: Up and Down pick the tab, and stop at
        // the ends; other keys are not the sidebar's.
        struct Step
        {
            int key;
            AppTab::Value tab;
        };
        for (const Step &step : { Step { Qt::Key_Down, AppTab::Tones }, Step { Qt::Key_Down, AppTab::Tones },
                 Step { Qt::Key_Up, AppTab::Amp }, Step { Qt::Key_Up, AppTab::Amp },
                 Step { Qt::Key_End, AppTab::Tones }, Step { Qt::Key_Home, AppTab::Amp } }) {
            QVERIFY(fixture.home.handleSidebarKey(step.key));
            QCOMPARE(fixture.home.selectedTab(), step.tab);
        }
        QVERIFY(!fixture.home.handleSidebarKey(Qt::Key_Right));
        QVERIFY(!fixture.home.handleSidebarKey(Qt::Key_Return));
    }

    void accountAreaFollowsTheSignIn()
    {
        HomeFixture fixture;
        fixture.show();
        QSignalSpy changed(&fixture.home, &HomeView::accountChanged);
        // Restoring: "Sign in", and "Sign In" is offered (what a request
        // does then is the next test's).
        QCOMPARE(fixture.home.accountLabel(), u"Sign in"_s);
        QCOMPARE(fixture.home.accountName(), u"Not signed in"_s);
        QVERIFY(fixture.home.canSignIn());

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

    // An account name holding a directional override shows between U+2068
    // and U+2069, so it cannot reorder what is shown around it.
    void anAccountNameThatReordersTextShowsIsolated()
    {
        HomeFixture fixture;
        ToneShareStandIn::Account account = fixture.account.standIn.account();
        account.fullName = u"Pat \u202EPlayer"_s;
        fixture.account.standIn.setAccount(account);
        fixture.show();
        fixture.account.signIn();
        QCOMPARE(fixture.home.accountName(), u"\u2068Pat \u202EPlayer\u2069"_s);
        QCOMPARE(fixture.account.auth.authState().session()->user.fullName, u"Pat \u202EPlayer"_s);
    }

    // "Sign In" asked for before the start-up knows who is signed in: the
    // sheet opens once nobody is, and never over a session that came back.
    void signInAskedWhileRestoring_data()
    {
        QTest::addColumn<bool>("storedSession");
        QTest::addColumn<QString>("credentials"); // the automatic sign-in's, "" for none
        QTest::addColumn<bool>("sheetOpens");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("restore finds nothing") << false << QString() << true << false;
        QTest::newRow("restore brings the session back") << true << QString() << false << true;
        QTest::newRow("automatic sign-in after the restore")
            << false << u"player@example.com:secret"_s << false << true;
        QTest::newRow("automatic sign-in refused") << false << u"player@example.com:wrong"_s << true << false;
    }

    void signInAskedWhileRestoring()
    {
        QFETCH(bool, storedSession);
        QFETCH(QString, credentials);
        QFETCH(bool, sheetOpens);
        QFETCH(bool, signedIn);
        HomeFixture fixture;
        AuthClientFixture &account = fixture.account;
        if (storedSession)
            account.storeSession(3600);
        QHash<QString, QString> environment;
        if (!credentials.isEmpty()) {
            credentials.replace(u"player@example.com"_s, account.email());
            credentials.replace(u":secret"_s, u":"_s + account.password());
            environment.insert(QLatin1String(AuthClient::credentialsVariable), credentials);
            if (!signedIn) {
                account.standIn.setFault(ToneShareStandIn::Route::SignIn,
                    ToneShareStandIn::Fault::withStatus(400, "bad credentials"));
            }
        }
        account.auth.setEnvironment(environment);
        fixture.show();
        QCOMPARE(account.auth.authState().kind(), AuthState::Kind::Restoring);

        QVERIFY(fixture.home.canSignIn());
        fixture.home.requestSignIn();
        QVERIFY(!fixture.home.showLoginSheet());
        QVERIFY(fixture.home.isSignInWaiting());
        // A second press changes nothing.
        fixture.home.requestSignIn();
        QVERIFY(fixture.home.isSignInWaiting());

        QSignalSpy sheet(&fixture.home, &HomeView::showLoginSheetChanged);
        const auto started = runTask(startUp(&account.auth));
        QVERIFY(started->finished);
        QCoreApplication::processEvents();
        QCOMPARE(account.auth.isLoggedIn(), signedIn);
        QCOMPARE(fixture.home.showLoginSheet(), sheetOpens);
        // Opened once, or never (not even for a moment before an automatic
        // sign-in).
        QCOMPARE(sheet.count(), sheetOpens ? 1 : 0);
        QVERIFY(!fixture.home.isSignInWaiting());
        QCOMPARE(fixture.home.canSignIn(), !signedIn);
    }

    // A sign-in under way with its sheet closed: a request waits for it
    // too, and opens the sheet again only when it failed.
    void signInAskedWhileSigningIn_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("signs in") << false;
        QTest::newRow("refused") << true;
    }

    void signInAskedWhileSigningIn()
    {
        QFETCH(bool, refused);
        HomeFixture fixture;
        AuthClientFixture &account = fixture.account;
        fixture.show();
        account.signOutFirst();
        if (refused) {
            account.standIn.setFault(
                ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::withStatus(400, "bad credentials"));
        }
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto signingIn = captureOutcome(account.auth.login(account.email(), account.password()), outcome);
        QCOMPARE(account.auth.authState().kind(), AuthState::Kind::LoggingIn);
        fixture.home.requestSignIn();
        QVERIFY(!fixture.home.showLoginSheet());
        QVERIFY(fixture.home.isSignInWaiting());
        QTRY_VERIFY(outcome->finished);
        QCoreApplication::processEvents();
        QCOMPARE(account.auth.isLoggedIn(), !refused);
        QCOMPARE(fixture.home.showLoginSheet(), refused);
        QVERIFY(!fixture.home.isSignInWaiting());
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

    // The floating panel stands over the bar's rest (a maximised window
    // with the panel at the screen's bottom): the bar, and the browser's
    // strip kept free under it, rise just clear of the panel.  A column of
    // a window maximised on a 1920 x 1080 screen whose free area ends at
    // 1040; the bar at rest spans 816 to 1316 across and 968 to 1032 down.
    void nowPlayingBarRisesClearOfTheFloatingPanel_data()
    {
        QTest::addColumn<QRectF>("panel");
        QTest::addColumn<qreal>("drawer");
        QTest::addColumn<qreal>("lift");
        const QRectF home(660, 972, 600, 56);
        QTest::newRow("no panel shown") << QRectF() << 0.0 << 0.0;
        QTest::newRow("panel at home under the bar: 8 above it") << home << 0.0 << 68.0;
        QTest::newRow("panel dragged up the screen") << home.translated(0, -900) << 0.0 << 0.0;
        QTest::newRow("panel beside the bar") << home.translated(-560, 0) << 0.0 << 0.0;
        QTest::newRow("panel 4 beside the bar: within its 8") << home.translated(-448, 0) << 0.0 << 68.0;
        QTest::newRow("drawer open: the bar, moved left, still meets it") << home << 340.0 << 68.0;
        QTest::newRow("drawer open: the bar moves off a panel at its right")
            << home.translated(540, 0) << 340.0 << 0.0;
        QTest::newRow("vertical panel at the screen's right edge")
            << QRectF(1840, 325, 68, 390) << 0.0 << 0.0;
        QTest::newRow("panel too tall to rise above: the bar stays")
            << QRectF(700, 400, 600, 700) << 0.0 << 0.0;
    }

    void nowPlayingBarRisesClearOfTheFloatingPanel()
    {
        QFETCH(QRectF, panel);
        QFETCH(qreal, drawer);
        QFETCH(qreal, lift);
        HomeFixture fixture;
        fixture.show();
        fixture.home.selectRow(AppTab::Tones);
        QVERIFY(fixture.view.connectTo(ampId));
        QVERIFY(fixture.home.showsNowPlayingBar());
        fixture.home.setDetailScreenFrame(QRectF(212, 52, 1708, 988));
        fixture.home.setTonesDrawerInset(drawer);
        QSignalSpy inset(&fixture.home, &HomeView::nowPlayingInsetChanged);
        fixture.home.setFloatingPanelFrame(panel);
        QCOMPARE(inset.count(), panel.isNull() ? 0 : 1);
        QCOMPARE(fixture.home.nowPlayingLift(), lift);
        QCOMPARE(fixture.home.tonesBottomInset(), 72 + lift);
        // The panel hidden: back to rest.
        fixture.home.setFloatingPanelFrame(QRectF());
        QCOMPARE(fixture.home.nowPlayingLift(), 0.0);
        QCOMPARE(fixture.home.tonesBottomInset(), 72.0);
        // Without the bar there is nothing to keep clear.
        fixture.home.setFloatingPanelFrame(panel);
        fixture.home.selectRow(AppTab::Amp);
        QCOMPARE(fixture.home.nowPlayingLift(), 0.0);
        QCOMPARE(fixture.home.tonesBottomInset(), 0.0);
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
