// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in, welcome and About sheets on screen (offscreen, software scene
// graph), failing on any QML warning, grabbed in light and dark; the frame
// that sets every sheet and dialog off the window.
#include "AuthClientFixture.h"
#include "LoginView.h"
#include "SheetEdge.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

// Prefix joined with a QML file name to form the URL handed to show().
const QString module = u"qrc:/Ampwright/App/"_s;

// The fields are built in declaration order. The view takes the account's auth, and the harness
// takes the view's environment, so moving a field above the one it uses would hand it an object
// not yet built.
struct SheetFixture
{
    AuthClientFixture account;
    ViewFixture view { ViewServicesRig::Given { .auth = &account.auth } };
    ViewHarness harness { view.environment, u"app"_s };

    // Signing out first means every view opens at the sign-in state, whatever an earlier test
    // left.
    SheetFixture() { account.signOutFirst(); }

    LoginView *login() const
    {
        // Reads the shown root's viewModel property. The result is null while no view is shown.
        return harness.view() ? harness.view()->property("viewModel").value<LoginView *>() : nullptr;
    }
};

} // namespace

class SheetsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so a QML warning anywhere fails that row.
    void init() { ViewHarness::failOnWarnings(); }

    void signInSheetStates_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::Light;
        QTest::newRow("dark") << ColorScheme::Dark;
    }

    void signInSheetStates()
    {
        QFETCH(ColorScheme, scheme);
        SheetFixture fixture;
        fixture.harness.setAppearance(scheme);
        // Set before show() so the view picks up the remembered email; the comparison below
        // depends on it.
        QSettings().setValue(QLatin1String(AuthClient::lastEmailKey), fixture.account.email());
        fixture.harness.show(module + u"LoginView.qml"_s, {}, QSize(640, 400), 0);
        LoginView *login = fixture.login();
        QVERIFY(login);
        // The form's texts appear only once the view has come up, so wait for them before taking
        // the idle list.
        QTRY_VERIFY(fixture.harness.visibleTexts().contains(u"Log In"_s));
        const QStringList idle = fixture.harness.visibleTexts();
        for (const QString &text : { u"Ampwright"_s, u"for Zozav"_s, u"Sign In"_s, u"Cancel"_s,
                 u"Control your Zozav amps\nfrom your computer"_s, u"Not affiliated with Zozav"_s })
            QVERIFY2(idle.contains(text), qPrintable(text));
        QCOMPARE(login->email(), fixture.account.email());
        fixture.harness.grab(u"signin-idle-remembered"_s);

        // Typed into the field, as a person would.
        QQuickItem *password = fixture.harness.findItem(u"passwordField"_s);
        QVERIFY(password);
        password->forceActiveFocus();
        // One key click per character through the window, so the comparison below proves the field
        // is bound to the view model's password.
        for (const QChar c : u"wrong"_s)
            QTest::keyClick(fixture.harness.window(), c.toLatin1());
        QCOMPARE(login->password(), u"wrong"_s);
        // A 400 reply makes the view show the invalid-combination message checked below.
        fixture.account.standIn.setFault(
            ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::withStatus(400, "bad credentials"));
        // The failure is logged as critical. It must be ignored before Return is pressed, or the
        // test would fail on it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Manual login failed"_s));
        QTest::keyClick(fixture.harness.window(), Qt::Key_Return);
        QTRY_VERIFY(login->hasError());
        QCOMPARE(login->error(), u"Invalid email/password combination"_s);
        QTRY_VERIFY(fixture.harness.visibleTexts().contains(u"Invalid email/password combination"_s));
        fixture.harness.grab(u"signin-error"_s);

        // The next sign-in reply is held for five seconds of the account's clock, which stays
        // frozen until advanced. This keeps the view loading long enough to grab.
        fixture.account.standIn.setFault(
            ToneShareStandIn::Route::SignIn, ToneShareStandIn::Fault::delayed(5.0));
        login->setPassword(fixture.account.password());
        ViewHarness::click(fixture.harness.findItem(u"signInButton"_s));
        QVERIFY(login->isLoading());
        QVERIFY(fixture.account.waitForRequest(ToneShareStandIn::Route::SignIn, 2));
        fixture.harness.grab(u"signin-loading"_s);

        // Advancing by the full delay releases the held reply. The settle lets the sign-in card
        // finish leaving before its text is checked.
        fixture.account.clock.advance(5.0);
        QTRY_VERIFY(login->loginSuccess());
        fixture.harness.settle(300);
        QVERIFY(!fixture.harness.visibleTexts().contains(u"Log In"_s));
        fixture.harness.grab(u"signin-succeeded"_s);
    }

    void signInSplash()
    {
        SheetFixture fixture;
        fixture.harness.setAppearance(ColorScheme::Dark);
        fixture.harness.show(module + u"LoginView.qml"_s,
            { { u"showSplash"_s, true }, { u"isRestoring"_s, true } }, QSize(640, 400), 0);
        LoginView *login = fixture.login();
        // With showSplash and isRestoring both set, the view starts in the bolt splash phase.
        QCOMPARE(login->phase(), LoginView::AnimationPhase::BoltSplash);
        fixture.harness.settle(600);
        // Only the bolt: the card and the form are not shown yet.
        QVERIFY(!fixture.harness.visibleTexts().contains(u"Sign In"_s));
        fixture.harness.grab(u"signin-splash"_s);
        // The view leaves the splash only after restoring ends and the view's clock has run past
        // the splash.
        fixture.harness.view()->setProperty("isRestoring", false);
        fixture.view.run(1.31);
        QCOMPARE(login->phase(), LoginView::AnimationPhase::ContentReady);
        QTRY_VERIFY(fixture.harness.visibleTexts().contains(u"Sign In"_s));
    }

    void welcomeSheet_data() { signInSheetStates_data(); }

    void welcomeSheet()
    {
        QFETCH(ColorScheme, scheme);
        SheetFixture fixture;
        fixture.harness.setAppearance(scheme);
        QQuickItem *sheet = fixture.harness.show(module + u"WelcomeTipsView.qml"_s, {}, QSize(500, 660), 0);
        QVERIFY(sheet);
        const QStringList texts = fixture.harness.visibleTexts();
        for (const QString &text : { u"Thanks for using Ampwright"_s, u"One connection at a time"_s,
                 u"Your computer should be the only device connected to the Zozav via Bluetooth."_s,
                 u"To use the Zozav app again, close Ampwright (Ctrl+Q)."_s, u"Get Started"_s })
            QVERIFY2(texts.contains(text), qPrintable(text));
        fixture.harness.grab(u"welcome"_s);
        // The signal is declared in QML and has no C++ member pointer, so the spy connects by its
        // signature string.
        QSignalSpy dismissed(sheet, SIGNAL(dismissRequested()));
        ViewHarness::click(fixture.harness.findItem(u"getStartedButton"_s));
        // One click must emit exactly one dismissal.
        QCOMPARE(dismissed.count(), 1);
    }

    // A sheet and a confirmation stand off the window in both appearances:
    // a hairline round the edge, and a shadow where the window is light
    // enough to show one.
    void sheetFramesStandOffTheWindow_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<ColorScheme>("scheme");
        const QByteArray sheet = R"(
            import QtQuick
            import QtQuick.Controls
            import Ampwright.AmpViews
            Item {
                required property ViewEnvironment environment
                Sheet {
                    objectName: "framed"
                    shown: true
                    sheetWidth: 300
                    sheetHeight: 200
                    content: Component { Label { text: "A sheet" } }
                }
            }
        )";
        const QByteArray confirmation = R"(
            import QtQuick
            import Ampwright.AmpViews
            import Ampwright.App
            Item {
                required property ViewEnvironment environment
                ConfirmationDialog {
                    objectName: "framed"
                    visible: true
                    title: "Forget Zozav 40?"
                    message: "Ampwright will no longer connect to it on its own."
                    actionText: "Forget"
                    destructive: true
                }
            }
        )";
        // Four rows: each of sheet and confirmation in light and in dark. The tag's part before
        // the comma names the grab below.
        for (const ColorScheme scheme : { ColorScheme::Light, ColorScheme::Dark }) {
            const char *appearance = scheme == ColorScheme::Dark ? "dark" : "light";
            QTest::addRow("sheet, %s", appearance) << sheet << scheme;
            QTest::addRow("confirmation, %s", appearance) << confirmation << scheme;
        }
    }

    void sheetFramesStandOffTheWindow()
    {
        QFETCH(QByteArray, qml);
        QFETCH(ColorScheme, scheme);
        SheetFixture fixture;
        fixture.harness.setAppearance(scheme);
        QVERIFY(fixture.harness.showSource(qml, {}, QSize(480, 400), 0));
        QObject *popup = fixture.harness.view()->findChild<QObject *>(u"framed"_s);
        QVERIFY(popup);
        // The popup opens through a transition, so wait for opened before grabbing.
        QTRY_VERIFY(popup->property("opened").toBool());
        const QString shot = fixture.harness.grab(
            u"sheet-frame-"_s + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
        // The popup's background is the drawn frame whose edge the grab is checked against.
        auto *frame = popup->property("background").value<QQuickItem *>();
        // An empty string means the edge passed. Any other text describes what was wrong and shows
        // in the comparison's output. The shadow is required only in light.
        QCOMPARE(SheetEdge::failure(QImage(shot), frame, scheme == ColorScheme::Light), QString());
    }

    void aboutSheet_data() { signInSheetStates_data(); }

    void aboutSheet()
    {
        QFETCH(ColorScheme, scheme);
        SheetFixture fixture;
        fixture.harness.setAppearance(scheme);
        const QString version = QCoreApplication::applicationVersion();
        // The fixed version is used while the sheet is built, then the process-wide value is put
        // back so later tests see it unchanged.
        QCoreApplication::setApplicationVersion(u"0.9.1"_s);
        QQuickItem *sheet = fixture.harness.show(module + u"AboutView.qml"_s, {}, QSize(320, 0), 0);
        QCoreApplication::setApplicationVersion(version);
        QVERIFY(sheet);
        const QStringList texts = fixture.harness.visibleTexts();
        QVERIFY(texts.contains(u"Ampwright"_s));
        QVERIFY(texts.contains(u"Version 0.9.1 (\u2014)"_s));
        QVERIFY(texts.contains(u"Control your Zozav amps from Linux."_s));
        fixture.harness.grab(u"about"_s);
        // Return presses OK.
        QSignalSpy dismissed(sheet, SIGNAL(dismissRequested()));
        // Return triggers the sheet's OK action, which must emit exactly one dismissal.
        QTest::keyClick(fixture.harness.window(), Qt::Key_Return);
        QCOMPARE(dismissed.count(), 1);
    }
};

// Supplies main with a GUI application object, which the Quick windows need.
QTEST_MAIN(SheetsTest)
#include "tst_sheets.moc"
