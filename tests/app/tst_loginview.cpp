// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in sheet's view-model against the web services' stand-in: when
// "Log In" and Return take effect, the error texts, the timed close and
// reveal, and a sheet closed while its sign-in or reveal still runs.
#include "AuthClientFixture.h"
#include "LoginView.h"
#include "ViewFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct LoginFixture
{
    AuthClientFixture account;
    ViewFixture view { ViewServicesRig::Given { .auth = &account.auth } };
    LoginView login;

    // Every test starts signed out, so isLoggedIn turning true can only follow a sign-in started
    // inside the test.
    LoginFixture() { account.signOutFirst(); }

    // Both flags are set before start, and the opening phase follows them. Without a splash the
    // sheet opens in ContentReady at once; with a splash it opens in BoltSplash.
    void show(bool splash = false, bool restoring = false)
    {
        login.setShowSplash(splash);
        login.setIsRestoring(restoring);
        login.start(view.environment);
    }

    void fill(const QString &email, const QString &password)
    {
        login.setEmail(email);
        login.setPassword(password);
    }

    int signIns() const { return int(account.routes().count(ToneShareStandIn::Route::SignIn)); }
};

} // namespace

class LoginViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Both fields must be non-empty and nothing is trimmed, so one space and two spaces still
    // count as filled.
    void canSubmit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        QTest::newRow("both filled") << u"a@b.c"_s << u"pw"_s << true;
        QTest::newRow("no e-mail") << QString() << u"pw"_s << false;
        QTest::newRow("no password") << u"a@b.c"_s << QString() << false;
        QTest::newRow("neither") << QString() << QString() << false;
        QTest::newRow("spaces count") << u" "_s << u"  "_s << true;
    }

    void canSubmit()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, expected);
        LoginFixture fixture;
        fixture.show();
        fixture.fill(email, password);
        // Before any sign-in, canSubmit, enabled and opaque agree; they part only after a success.
        QCOMPARE(fixture.login.canSubmit(), expected);
        QCOMPARE(fixture.login.signInEnabled(), expected);
        QCOMPARE(fixture.login.signInOpaque(), expected);
        // Return in the password field follows the same rule.
        fixture.login.submitFromPasswordField();
        QCOMPARE(fixture.login.isLoading(), expected);
        if (expected)
            QTRY_VERIFY(!fixture.login.isLoading());
        else
            QCOMPARE(fixture.signIns(), 0);
    }

    void remembersTheLastEmail()
    {
        LoginFixture fixture;
        // The sheet reads the last e-mail from QSettings under the auth client's key when it
        // starts, so the value is written before show; the password field starts empty.
        QSettings().setValue(QLatin1String(AuthClient::lastEmailKey), u"last@example.com"_s);
        fixture.show();
        QCOMPARE(fixture.login.email(), u"last@example.com"_s);
        QCOMPARE(fixture.login.password(), QString());
    }

    void succeedsAndClosesAfterAPause()
    {
        LoginFixture fixture;
        fixture.show();
        // Without a splash no view time has to pass before the form can be used.
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::ContentReady);
        QVERIFY(fixture.login.boltFloating());
        QSignalSpy dismissed(&fixture.login, &LoginView::dismissRequested);
        fixture.fill(fixture.account.email(), fixture.account.password());
        fixture.login.submitLogin();
        // Loading starts synchronously, and canSubmit is false while loading even though both
        // fields are filled.
        QVERIFY(fixture.login.isLoading());
        QVERIFY(!fixture.login.canSubmit());
        QTRY_VERIFY(fixture.login.loginSuccess());
        QVERIFY(!fixture.login.isLoading());
        QVERIFY(fixture.account.auth.isLoggedIn());
        // The green check: disabled but opaque.
        QVERIFY(!fixture.login.signInEnabled());
        QVERIFY(fixture.login.signInOpaque());

        // Return (or the button) after success starts nothing.
        fixture.login.submitFromPasswordField();
        fixture.login.submitLogin();
        QVERIFY(!fixture.login.isLoading());
        QTest::qWait(50);
        QCOMPARE(fixture.signIns(), 1);

        // The close runs on the view's clock: at 0.59 s after success there is no dismissal, and
        // at 0.61 s there is one, so the pause lies between the two.
        fixture.view.run(0.59);
        QCOMPARE(dismissed.count(), 0);
        fixture.view.run(0.02);
        QCOMPARE(dismissed.count(), 1);
    }

    void failureTexts_data()
    {
        // The sign-in answered with this status and body (no status: the
        // keyring refusing to keep the tokens; "wrong password": the service's
        // own refusal of a wrong password).
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Status 401 gets its own text. Statuses 400, 403 and 422 give the invalid-combination
        // text, and 500 and 503 give the downtime text. With HTTP 200, the JSON body's inner
        // status decides, and inner statuses 0, -1 and 2 also give the invalid text.
        const QString invalid = u"Invalid email/password combination"_s;
        const QString downtime = u"Zozav API is experiencing downtime."_s;
        // Builds a JSON body holding the given inner status and an error message; envelope(503),
        // for example, starts with {"status":503.
        const auto envelope = [](int status) {
            return QByteArray(R"({"status":)") + QByteArray::number(status)
                + R"(,"error":"Invalid email or password"})";
        };
        QTest::newRow("400") << 400 << QByteArray("no") << invalid;
        QTest::newRow("401") << 401 << QByteArray("no") << u"Not authenticated"_s;
        QTest::newRow("403") << 403 << QByteArray("no") << invalid;
        QTest::newRow("500") << 500 << QByteArray("no") << downtime;
        QTest::newRow("wrong password") << 200 << QByteArray() << invalid;
        QTest::newRow("envelope status 0") << 200 << envelope(0) << invalid;
        QTest::newRow("envelope status -1") << 200 << envelope(-1) << invalid;
        QTest::newRow("envelope status 2") << 200 << envelope(2) << invalid;
        QTest::newRow("envelope status 422") << 200 << envelope(422) << invalid;
        QTest::newRow("envelope status 503") << 200 << envelope(503) << downtime;
        QTest::newRow("keyring") << 0 << QByteArray() << u"Keyring error: write refused"_s;
    }

    void failureTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        LoginFixture fixture;
        QString password = fixture.account.password();
        if (status == 200 && body.isEmpty())
            password += u"-wrong"_s;
        else if (status)
            fixture.account.standIn.setFault(ToneShareStandIn::Route::SignIn,
                ToneShareStandIn::Fault::withStatus(
                    status, body, status == 200 ? "application/json" : "text/plain"));
        else
            fixture.account.store.failingKey = QLatin1String(CredentialStore::pgTokenKey);
        fixture.show();
        QSignalSpy dismissed(&fixture.login, &LoginView::dismissRequested);
        fixture.fill(fixture.account.email(), password);
        // The expected critical log line is declared before the submit; QTest also fails the row
        // if that line is never logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Manual login failed: "_s));
        fixture.login.submitLogin();
        QTRY_VERIFY(!fixture.login.isLoading());
        QCOMPARE(fixture.login.error(), text);
        QVERIFY(fixture.login.hasError());
        QVERIFY(!fixture.login.loginSuccess());
        // The sheet stays, the fields keep their texts, the button works again.
        fixture.view.run(1.0);
        QCOMPARE(dismissed.count(), 0);
        QCOMPARE(fixture.login.email(), fixture.account.email());
        QVERIFY(fixture.login.signInEnabled());
        // The error goes only when a new sign-in starts.
        fixture.account.standIn.clearFaults();
        fixture.account.store.failingKey.reset();
        fixture.login.setPassword(fixture.account.password());
        fixture.login.submitLogin();
        // submitLogin clears the error synchronously, before the retry's answer arrives.
        QCOMPARE(fixture.login.error(), QString());
        QTRY_VERIFY(fixture.login.loginSuccess());
    }

    void overtakenSignInOnlyEndsLoading()
    {
        LoginFixture fixture;
        fixture.show();
        fixture.account.standIn.setFault(
            ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::delayed(5.0));
        fixture.fill(fixture.account.email(), fixture.account.password());
        fixture.login.submitLogin();
        QVERIFY(fixture.account.waitForRequest(ToneShareStandIn::Route::SignIn));
        fixture.account.auth.logout();
        // Advancing that clock by the full delay releases the held answer. The sheet then only
        // stops loading: it shows no error and no success.
        fixture.account.clock.advance(5.0);
        QTRY_VERIFY(!fixture.login.isLoading());
        QCOMPARE(fixture.login.error(), QString());
        QVERIFY(!fixture.login.loginSuccess());
    }

    void splashRevealsOnTime_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::newRow("not restoring") << false;
        QTest::newRow("restoring, then done") << true;
    }

    void splashRevealsOnTime()
    {
        QFETCH(bool, restoring);
        LoginFixture fixture;
        fixture.show(true, restoring);
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSplash);
        if (restoring) {
            // Held at the splash for as long as the restore runs.
            fixture.view.run(5.0);
            QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSplash);
            fixture.login.setIsRestoring(false);
        }
        // The trace after restoring ends, or from start: still splash at 0.59 s, settled at 0.61
        // s, still settled at 1.29 s, ready by 1.31 s.
        fixture.view.run(0.59);
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSplash);
        QVERIFY(!fixture.login.isBoltSettled());
        fixture.view.run(0.02);
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSettled);
        QVERIFY(fixture.login.isBoltSettled());
        // The bolt does not float while settled; it floats again in ContentReady.
        QVERIFY(!fixture.login.boltFloating());
        fixture.view.run(0.68);
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSettled);
        fixture.view.run(0.02);
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::ContentReady);
        QVERIFY(fixture.login.boltFloating());
    }

    void closedSheetIsLeftAlone()
    {
        LoginFixture fixture;
        fixture.show(true);
        fixture.account.standIn.setFault(
            ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::delayed(1.0));
        QSignalSpy dismissed(&fixture.login, &LoginView::dismissRequested);
        fixture.fill(fixture.account.email(), fixture.account.password());
        fixture.login.submitLogin();
        QVERIFY(fixture.account.waitForRequest(ToneShareStandIn::Route::SignIn));
        // Cancel mid-reveal and mid-sign-in.
        fixture.view.run(0.3);
        // cancel emits dismissRequested synchronously, exactly once.
        fixture.login.cancel();
        QCOMPARE(dismissed.count(), 1);

        fixture.account.clock.advance(1.0);
        // The auth client still completes the sign-in after the sheet has closed.
        QTRY_VERIFY(fixture.account.auth.isLoggedIn());
        // Two seconds of view time passes every reveal deadline, yet the phase stays BoltSplash.
        // So cancel also stopped the reveal, not only the sheet's handling of the sign-in.
        fixture.view.run(2.0);
        QTest::qWait(50);
        // The account is signed in; the closed sheet heard nothing of it.
        QVERIFY(!fixture.login.loginSuccess());
        QCOMPARE(fixture.login.phase(), LoginView::AnimationPhase::BoltSplash);
        QCOMPARE(dismissed.count(), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with its _data rows, in
// declaration order.
QTEST_MAIN(LoginViewTest)
#include "tst_loginview.moc"
