// The main window as the application shows it, against simulated amps and
// the web services' stand-in: the sidebar, the account menu, the tones tab
// with the now-playing bar, the welcome and About sheets, and the test
// host's window.  Fails on any QML warning; grabbed in light and dark.
#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "HomeView.h"
#include "ManualClock.h"
#include "ObservableSettings.h"
#include "ScanAndConnect.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "Theme.h"
#include "ToneShareStandIn.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "WebClientFixture.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"5C:F2:86:40:00:01"_s;

// The application on virtual time, one simulated Zozav 40, a fake keyring
// and the stand-in's addresses.
struct WindowFixture
{
    TestSettings settings;
    ManualClock serviceClock;
    ToneShareStandIn standIn { serviceClock };
    ManualClock *clock = nullptr;
    FakeCredentialStore *keyring = nullptr;
    std::unique_ptr<ZozavApp> app;

    explicit WindowFixture(bool firstStart = false, QHash<QString, QString> environment = {})
    {
        if (!firstStart)
            QSettings().setValue(u"hasSeenWelcomeTips"_s, true);
        standIn.start();
        environment.insert(u"AMPWRIGHT_USER_API_BASE"_s, standIn.userBaseUrl().toString());
        environment.insert(u"AMPWRIGHT_CONTENT_API_BASE"_s, standIn.contentBaseUrl().toString());
        ZozavApp::Parts parts;
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        auto central = std::make_unique<SimulatedCentral>(*manual);
        central->addAmp(ampId, u"Zozav 40"_s, -61);
        parts.clock = std::move(manual);
        parts.central = std::move(central);
        auto store = std::make_unique<FakeCredentialStore>();
        keyring = store.get();
        parts.credentials = std::move(store);
        parts.environment = environment;
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    ~WindowFixture()
    {
        // Lets the requests of the window's last moments end first.
        app.reset();
        QTest::qWait(20);
    }

    bool show(ColorScheme scheme = ColorScheme::Light)
    {
        app->environment().theme().setColorScheme(scheme);
        if (!app->showMainWindow() || !QTest::qWaitForWindowExposed(window()))
            return false;
        QTest::qWait(80);
        return true;
    }

    QQuickWindow *window() const
    {
        return qobject_cast<QQuickWindow *>(app->engine().rootObjects().value(0));
    }
    QStringList texts() const { return ViewHarness::visibleTexts(window()->contentItem()); }
    QQuickItem *item(const QString &name) const
    {
        return ViewHarness::findItem(window()->contentItem(), name);
    }
    // The account menu has finished opening (clicks before that may miss).
    bool menuOpened() const
    {
        const QObject *menu = window()->findChild<QObject *>(u"accountMenu"_s);
        return menu && menu->property("opened").toBool();
    }
    // A sheet (a popup, not an item) is shown.
    bool sheetShown(const QString &name) const
    {
        const QObject *sheet = window()->findChild<QObject *>(name);
        return sheet && sheet->property("visible").toBool();
    }
    HomeView *home() const
    {
        QQuickItem *sidebar = item(u"sidebar"_s);
        for (QQuickItem *up = sidebar; up; up = up->parentItem()) {
            if (auto *model = up->property("viewModel").value<HomeView *>())
                return model;
        }
        return nullptr;
    }

    bool signIn()
    {
        const auto done = runTask(app->auth().login(standIn.account().email, standIn.account().password));
        return done->finished && !done->error && app->auth().isLoggedIn();
    }

    bool connectAmp()
    {
        return scanAndConnect(app->ble(), *clock, ampId) && app->ble().state().amp == AmpViewState::Loaded;
    }

    QString grab(const QString &name)
    {
        QTest::qWait(120);
        const QImage image = window()->grabWindow();
        const bool dark = app->environment().colorScheme() == ColorScheme::Dark;
        const QDir directory(ViewHarness::screenshotDirectory(u"app"_s));
        directory.mkpath(u"."_s);
        const QString path = directory.filePath(name + (dark ? u"-dark.png"_s : u"-light.png"_s));
        return image.save(path) ? path : QString();
    }
    // In the picture at `shot`, `frame` (a sheet's rounded frame) stands
    // apart from the window behind it, and just outside its top-left corner
    // the dimmed window shows, not a square band of the sheet's own frame.
    // The first failure, or an empty text.
    QString roundedFrameFailure(const QString &shot, const QQuickItem *frame) const
    {
        const QImage image(shot);
        if (image.isNull() || !frame)
            return u"no picture or no frame"_s;
        const qreal scale = image.width() / qreal(window()->width());
        const QRectF edge(frame->mapToScene(QPointF(0, 0)), frame->size());
        const auto pixel = [&](QPointF at) { return image.pixelColor((at * scale).toPoint()); };
        const QColor outside = pixel(edge.topLeft() + QPointF(-3, 20));
        const QColor corner = pixel(edge.topLeft() + QPointF(1.5, 1.5));
        const QColor inside = pixel(edge.topLeft() + QPointF(20, 20));
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        if (distance(inside, outside) <= 12)
            return u"the sheet does not stand apart from the window behind it"_s;
        if (distance(corner, outside) >= distance(corner, inside))
            return u"the corner outside the sheet is the sheet's, not the window's"_s;
        return {};
    }
};

} // namespace

class AppWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

    void schemes_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::Light;
        QTest::newRow("dark") << ColorScheme::Dark;
    }

    void ampTabSignedOut_data() { schemes_data(); }
    void ampTabSignedOut()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QCOMPARE(fixture.window()->title(), u"Ampwright"_s);
        QVERIFY(fixture.window()->minimumWidth() == 1120 && fixture.window()->minimumHeight() == 760);
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        const QStringList texts = fixture.texts();
        for (const QString &text : { u"Zozav"_s, u"Tones"_s, u"Sign in"_s, u"No Amp Connected"_s })
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(fixture.app->didConfigureBLE());
        QVERIFY(!fixture.sheetShown(u"welcomeSheet"_s));
        fixture.grab(u"window-amp-signed-out"_s);

        // "Sign In" in the account menu opens the sign-in sheet.
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        QVERIFY(fixture.texts().contains(u"Not signed in"_s));
        QQuickItem *signIn = fixture.item(u"signInItem"_s);
        QVERIFY(signIn && signIn->isEnabled() && signIn->isVisible());
        // Pressed as the menu presses it (a synthetic click this close to
        // the one that opened the menu is sometimes taken for a double click).
        QVERIFY(QMetaObject::invokeMethod(signIn, "clicked"));
        QTRY_VERIFY(fixture.sheetShown(u"loginSheet"_s));
        QTRY_VERIFY(fixture.texts().contains(u"Log In"_s));
        const QString shot = fixture.grab(u"window-signin-sheet"_s);

        // The card is the sheet's frame: the sheet is the card's size, and
        // outside the card's rounded corner the dimmed window shows, not a
        // square band of the sheet's own background.
        QQuickItem *card = fixture.item(u"loginCard"_s);
        QVERIFY(card);
        QTRY_COMPARE(card->opacity(), 1.0);
        const QObject *sheet = fixture.window()->findChild<QObject *>(u"loginSheet"_s);
        QCOMPARE(QSizeF(sheet->property("width").toReal(), sheet->property("height").toReal()), card->size());
        QCOMPARE(fixture.roundedFrameFailure(shot, card), QString());
    }

    void tonesTabSignedInWithTheBar_data() { schemes_data(); }
    void tonesTabSignedInWithTheBar()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.connectAmp());
        ViewHarness::click(fixture.item(u"tabRow1"_s));
        HomeView *home = fixture.home();
        QVERIFY(home);
        QTRY_COMPARE(home->selectedTab(), AppTab::Tones);
        QTRY_VERIFY(fixture.item(u"nowPlayingBar"_s)->property("item").value<QQuickItem *>());
        QVERIFY(fixture.texts().contains(u"Account"_s));
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        QVERIFY(fixture.texts().contains(fixture.standIn.account().fullName));
        QVERIFY(fixture.texts().contains(u"Log Out"_s));
        QVERIFY(fixture.texts().contains(fixture.standIn.account().email));
        fixture.grab(u"window-tones-signed-in-menu"_s);
        // "Log Out" signs out; the label follows.
        QVERIFY(QMetaObject::invokeMethod(fixture.item(u"logOutItem"_s), "clicked"));
        QTRY_VERIFY(!fixture.app->auth().isLoggedIn());
        // The keyring's tokens go before the application does.
        QTRY_VERIFY(fixture.keyring->journal.contains(u"deleteAll"_s));
        QTRY_VERIFY(fixture.texts().contains(u"Sign in"_s));
    }

    void accountMenuFollowsTheAppearanceWhileOpen()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show(ColorScheme::Light));
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        const auto textColour = [&fixture] {
            QQuickItem *signIn = fixture.item(u"signInItem"_s);
            QQuickItem *label = signIn ? signIn->property("contentItem").value<QQuickItem *>() : nullptr;
            return label ? label->property("color").value<QColor>() : QColor();
        };
        Theme &theme = fixture.app->environment().theme();
        QCOMPARE(textColour(), theme.controlColor(u"Text"_s));
        const QColor light = textColour();
        // The desktop turns dark with the menu open: its text turns light.
        theme.setColorScheme(ColorScheme::Dark);
        QTRY_COMPARE(textColour(), theme.controlColor(u"Text"_s));
        QVERIFY(textColour() != light);
        fixture.grab(u"window-account-menu-turned-dark"_s);
    }

    void welcomeAtFirstStart_data() { schemes_data(); }
    void welcomeAtFirstStart()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture(true);
        QVERIFY(fixture.show(scheme));
        QTRY_VERIFY(fixture.texts().contains(u"Thanks for using Ampwright"_s));
        const QString shot = fixture.grab(u"window-welcome"_s);
        QCOMPARE(fixture.roundedFrameFailure(shot, fixture.item(u"welcomeTips"_s)), QString());
        // Closed any way (here Escape), it is never shown again.
        QTest::keyClick(fixture.window(), Qt::Key_Escape);
        QTRY_VERIFY(!fixture.sheetShown(u"welcomeSheet"_s));
        QVERIFY(fixture.app->settings().hasSeenWelcomeTips());
    }

    void aboutCommand_data() { schemes_data(); }
    void aboutCommand()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        fixture.app->showAboutSheet();
        QTRY_VERIFY(fixture.texts().contains(u"Control your Zozav amps from Linux."_s));
        const QString shot = fixture.grab(u"window-about"_s);
        QCOMPARE(fixture.roundedFrameFailure(shot, fixture.item(u"aboutSheetFrame"_s)), QString());
        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QTRY_VERIFY(!fixture.app->showAbout());
    }

    void shortcutsAndCommands()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        QSignalSpy settingsRequested(fixture.app.get(), &ZozavApp::settingsRequested);
        QSignalSpy toggled(fixture.app.get(), &ZozavApp::toggleFloatingPanel);
        QSignalSpy quit(fixture.app.get(), &ZozavApp::quitRequested);
        int panelToggles = 0;
        fixture.app->setPanelToggle([&] { ++panelToggles; });
        QTest::keyClick(fixture.window(), Qt::Key_Comma, Qt::ControlModifier);
        QTest::keyClick(fixture.window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ViewHarness::click(fixture.item(u"floatingPanelButton"_s));
        ViewHarness::click(fixture.item(u"settingsButton"_s));
        QCOMPARE(settingsRequested.count(), 2);
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(panelToggles, 2);
        QTest::keyClick(fixture.window(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.count(), 1);
    }

    // Each menu of the menu bar is wide enough for its commands, shortcuts
    // included: no command is cut short ("Quit Ampwright…" would read as
    // a command that asks something first).
    void menuBarCommandsFitTheirMenus()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        const QList<QQuickItem *> titles
            = ViewHarness::findItems(fixture.window()->contentItem(), "QQuickMenuBarItem");
        QCOMPARE(titles.size(), 2);
        for (QQuickItem *title : titles) {
            QObject *menu = title->property("menu").value<QObject *>();
            QVERIFY(menu);
            ViewHarness::click(title);
            QTRY_VERIFY(menu->property("opened").toBool());
            const int count = menu->property("count").toInt();
            QVERIFY(count > 0);
            int commands = 0;
            for (int i = 0; i < count; ++i) {
                QQuickItem *entry = nullptr;
                QVERIFY(QMetaObject::invokeMethod(
                    menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i)));
                if (!entry || !entry->inherits("QQuickMenuItem"))
                    continue;
                ++commands;
                const QString text = entry->property("text").toString();
                const auto *content = entry->property("contentItem").value<QQuickItem *>();
                QVERIFY(content);
                const double needed = entry->property("leftPadding").toDouble() + content->implicitWidth()
                    + entry->property("rightPadding").toDouble();
                QVERIFY2(needed <= entry->width() + 0.5,
                    qPrintable(u"%1: needs %2 px, has %3"_s.arg(text).arg(needed).arg(entry->width())));
            }
            QVERIFY(commands > 0);
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
    }
};

QTEST_MAIN(AppWindowTest)
#include "tst_appwindow.moc"
