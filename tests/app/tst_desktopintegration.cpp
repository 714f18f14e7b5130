// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application's tray icon, floating panel and settings window as the
// application object wires them, on a simulated amp with a fake tray: the
// handlers are connected once, whatever the main windows do, every entrance
// toggles the panel once, and the tray keeps working with only the settings
// window open.
#include "AdvancedSettingsTab.h"
#include "DesktopIntegration.h"
#include "FakeCredentialStore.h"
#include "FakeTray.h"
#include "FloatingPanelController.h"
#include "ManualClock.h"
#include "MenuBarManager.h"
#include "ObservableSettings.h"
#include "ScanAndConnect.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ViewHarness.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// Checks how ZozavApp wires its tray icon, floating panel and settings window on desktop, using a
// simulated amp and a fake tray. Each test builds a DesktopApp from test parts, then drives it
// through windowDidAppear, showMainWindow, openSettings, the fake tray's activated and showWindow,
// and advances of the manual clock. It then reads the tray's counters (created, visible, dimmed,
// messages), the panel's visibility and frame, and quitRequested. The panel and the tray exist
// only after the first main window appears, so each test calls windowDidAppear or showMainWindow
// before it looks at them. Settings live in a TestSettings, which one app owns or several
// successive starts share.
Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

// The one amp the simulated central advertises; connectAmp scans for the same id.
const QString ampId = u"5C:F2:86:40:00:01"_s;

// Builds a ZozavApp from test parts and keeps raw pointers to the clock and the tray, taken before
// their unique_ptrs are moved into the parts and on into the app.
struct DesktopApp
{
    // Settings of its own, unless it is a later start on the settings of an
    // earlier one.
    std::optional<TestSettings> settings;
    ManualClock *clock = nullptr;
    FakeTray *tray = nullptr;
    // Declared after settings, so it is destroyed before them and the app shuts down while its
    // settings still exist.
    std::unique_ptr<ZozavApp> app;

    // Again leaves settings empty, so the app runs on a TestSettings the caller keeps across
    // several DesktopApp lifetimes.
    enum class Start { Fresh, Again };
    explicit DesktopApp(Start start = Start::Fresh)
    {
        if (start == Start::Fresh)
            settings.emplace();
        ZozavApp::Parts parts;
        // The pointer is read before the move, because the unique_ptr is empty after std::move
        // into parts.
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        // The central is built on the same manual clock, so clock->advance also drives its timing.
        auto simulated = std::make_unique<SimulatedCentral>(*manual);
        simulated->addAmp(ampId, u"Zozav 40"_s, -61);
        auto fakeTray = std::make_unique<FakeTray>();
        tray = fakeTray.get();
        parts.clock = std::move(manual);
        parts.central = std::move(simulated);
        parts.credentials = std::make_unique<FakeCredentialStore>();
        // An empty environment, so nothing from the real process environment reaches the app.
        parts.environment = QHash<QString, QString>();
        parts.tray = std::move(fakeTray);
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    DesktopIntegration &desktop() const { return app->desktop(); }
    // Null until the first main window has appeared; panelShown counts a null panel as hidden.
    QQuickWindow *panel() const { return desktop().panelController().panel(); }
    bool panelShown() const { return panel() && panel()->isVisible(); }
    // The frame the panel should take on the primary screen's available area, horizontal or
    // vertical, to compare against the real panel's geometry.
    QRect home(bool vertical) const
    {
        return FloatingPanelController::homeFrame(
            QGuiApplication::primaryScreen()->availableGeometry(), vertical, false);
    }
    // Scans for and connects to ampId through the app's BLE manager, advancing the manual clock as
    // it goes.
    bool connectAmp() { return scanAndConnect(app->ble(), *clock, ampId); }
};

} // namespace

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before any window of any test is created.
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    // Set before each test, so a QML warning in any test fails it.
    void init() { ViewHarness::failOnWarnings(); }

    void nothingBeforeTheFirstMainWindow();
    void eachEntranceTogglesOnceWhateverTheMainWindows();
    void aLayoutChangeWhileHiddenReplacesWithoutShowing();
    void theTraySettingShowsAndHidesTheIcon();
    void theTrayWorksWithOnlyTheSettingsWindowOpen();
    void theSettingsOpenOverTheMainWindowInsideTheScreen_data();
    void theSettingsOpenOverTheMainWindowInsideTheScreen();
    void aResetOfAllSettingsLeavesTheTrayHintToTheNextStart();
    void theSavedAmpIsReadAgainWhenTheSettingsShowAgain();
    void aFurtherStartBringsTheMainWindowForward_data();
    void aFurtherStartBringsTheMainWindowForward();
};

// Before any main window appears, the menu command, the sidebar signal and an orientation change
// create no panel, and neither they nor a connection create the tray.
void TestDesktopIntegration::nothingBeforeTheFirstMainWindow()
{
    DesktopApp d;
    d.app->toggleFloatingPanelCommand();
    emit d.app->toggleFloatingPanel();
    d.app->settings().setFloatingPanelOrientation(u"vertical"_s);
    QVERIFY(!d.panel());
    QCOMPARE(d.tray->created, 0);
    QVERIFY(d.connectAmp());
    QCOMPARE(d.tray->created, 0);
}

void TestDesktopIntegration::eachEntranceTogglesOnceWhateverTheMainWindows()
{
    DesktopApp d;
    // Two main windows appear.
    d.app->windowDidAppear();
    d.app->windowDidAppear();
    // Two appearances still give one tray. It starts dimmed because no amp is connected.
    QCOMPARE(d.tray->created, 1);
    QVERIFY(d.tray->item->visible);
    QVERIFY(d.tray->item->dimmed);
    QVERIFY(d.panel());
    QVERIFY(!d.panelShown());
    // The panel is created hidden, already at the horizontal home frame.
    QCOMPARE(d.panel()->geometry(), d.home(false));

    // The menu command, the tray icon and the sidebar's button each toggle once.
    d.app->toggleFloatingPanelCommand();
    QVERIFY(d.panelShown());
    d.tray->item->activated();
    QVERIFY(!d.panelShown());
    emit d.app->toggleFloatingPanel();
    QVERIFY(d.panelShown());
    d.tray->item->activated();
    QVERIFY(!d.panelShown());

    // The hint was offered once, however many windows appeared.
    d.clock->advance(2.0);
    QCOMPARE(d.tray->item->messages.size(), 1);
}

// A hidden panel follows orientation changes, moving to each home frame without showing. The next
// toggle shows it at the latest orientation's frame.
void TestDesktopIntegration::aLayoutChangeWhileHiddenReplacesWithoutShowing()
{
    DesktopApp d;
    d.app->windowDidAppear();
    d.app->settings().setFloatingPanelOrientation(u"vertical"_s);
    QVERIFY(!d.panelShown());
    QCOMPARE(d.panel()->geometry(), d.home(true));
    d.app->settings().setFloatingPanelOrientation(u"horizontal"_s);
    d.app->toggleFloatingPanelCommand();
    QVERIFY(d.panelShown());
    QCOMPARE(d.panel()->geometry(), d.home(false));
    // Toggled back, so the panel ends hidden.
    d.app->toggleFloatingPanelCommand();
}

// With the icon hidden at the first appearance, the tray is still created but gets no hint. The
// hint comes the first time the icon shows and never again, and the tray is never rebuilt.
void TestDesktopIntegration::theTraySettingShowsAndHidesTheIcon()
{
    DesktopApp d;
    d.app->settings().setHideDockIcon(true);
    d.app->windowDidAppear();
    QCOMPARE(d.tray->created, 1);
    QVERIFY(!d.tray->item->visible);
    d.clock->advance(2.0);
    QCOMPARE(d.tray->item->messages.size(), 0);

    d.app->settings().setHideDockIcon(false);
    QVERIFY(d.tray->item->visible);
    d.clock->advance(2.0);
    QCOMPARE(d.tray->item->messages.size(), 1);
    d.app->settings().setHideDockIcon(true);
    QVERIFY(!d.tray->item->visible);
    d.app->settings().setHideDockIcon(false);
    d.clock->advance(2.0);
    QCOMPARE(d.tray->item->messages.size(), 1);
    QCOMPARE(d.tray->created, 1);
}

// With the main window closed and only the settings window open, the app does not ask to quit and
// the tray keeps toggling the panel. Its dimming follows the connection: it clears on connect and
// returns 0.5 s of clock after a disconnect.
void TestDesktopIntegration::theTrayWorksWithOnlyTheSettingsWindowOpen()
{
    DesktopApp d;
    QVERIFY(d.app->showMainWindow());
    auto *main = qobject_cast<QQuickWindow *>(d.app->engine().rootObjects().value(0));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(d.tray->created, 1);

    d.app->openSettings();
    QQuickWindow *settings = d.desktop().settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // The settings window opens at a fixed 420 by 380.
    QCOMPARE(settings->size(), QSize(420, 380));
    QVERIFY(ViewHarness::visibleTexts(settings->contentItem()).contains(u"Start at Login"_s));
    // A second openSettings reuses the same window rather than making another.
    d.app->openSettings();
    QCOMPARE(d.desktop().settingsWindow(), settings);

    QSignalSpy quit(d.app.get(), &ZozavApp::quitRequested);
    main->close();
    // Gives queued close handling time to run before quitRequested is counted.
    QTest::qWait(20);
    QCOMPARE(quit.count(), 0);
    QVERIFY(!main->isVisible());

    d.tray->item->activated();
    QVERIFY(d.panelShown());
    QVERIFY(d.tray->item->dimmed);
    QVERIFY(d.connectAmp());
    QVERIFY(!d.tray->item->dimmed);
    d.app->ble().disconnect();
    d.clock->advance(0.5);
    QVERIFY(d.tray->item->dimmed);
    d.tray->item->activated();
    QVERIFY(!d.panelShown());

    // The tray's menu brings the main window back; closing the settings
    // then leaves the application running.
    d.tray->item->showWindow();
    QVERIFY(main->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(main));
    settings->close();
    QTest::qWait(20);
    QCOMPARE(quit.count(), 0);
    // Asked again while shown, it stays the one window.
    d.tray->item->showWindow();
    // showWindow on a visible main window loads no second root object.
    QCOMPARE(d.app->engine().rootObjects().size(), 1);
    QVERIFY(main->isVisible());
}

// The three frames are fully inside the screen, hanging past the bottom and past the right. For
// the last, x is width minus 150 with width 700, so 550 pixels lie off screen. For the second, y
// is height minus 200 with height 500, so 300 lie below.
void TestDesktopIntegration::theSettingsOpenOverTheMainWindowInsideTheScreen_data()
{
    QTest::addColumn<QRect>("mainFrame");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("centred") << QRect(screen.x() + 40, screen.y() + 40, 600, 500);
    QTest::newRow("low on the screen")
        << QRect(screen.x() + 10, screen.y() + screen.height() - 200, 700, 500);
    QTest::newRow("past the right edge")
        << QRect(screen.x() + screen.width() - 150, screen.y() + 20, 700, 500);
}

// The settings window opens on the main window's screen, inside its available area, at the
// position settingsPlacement computes from the main window's frame. When that frame is wholly on
// screen, the two windows share a centre.
void TestDesktopIntegration::theSettingsOpenOverTheMainWindowInsideTheScreen()
{
    QFETCH(QRect, mainFrame);
    DesktopApp d;
    QVERIFY(d.app->showMainWindow());
    auto *main = qobject_cast<QQuickWindow *>(d.app->engine().rootObjects().value(0));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // setGeometry sets the client area, while placement is checked against frameGeometry, which
    // includes the decorations.
    main->setGeometry(mainFrame);
    d.app->openSettings();
    QQuickWindow *settings = d.desktop().settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QCOMPARE(settings->screen(), main->screen());
    const QRect available = main->screen()->availableGeometry();
    QVERIFY2(available.contains(settings->geometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(settings->x())
                       .arg(settings->y())
                       .arg(settings->width())
                       .arg(settings->height())));
    // As near the main window's middle as the screen lets it be.
    const QPoint wanted
        = DesktopIntegration::settingsPlacement(main->frameGeometry(), settings->size(), available);
    QCOMPARE(settings->position(), wanted);
    if (available.contains(mainFrame))
        QCOMPARE(settings->geometry().center(), QRect(main->frameGeometry()).center());
}

// Three starts share one TestSettings. The first shows the hint and remembers it, and the second
// does not show it. A reset in the second removes the hasSeenMenuBarOnboarding key without showing
// the hint, and the third start shows it again. Each scope destroys its app before the next one
// starts.
void TestDesktopIntegration::aResetOfAllSettingsLeavesTheTrayHintToTheNextStart()
{
    TestSettings settings;
    {
        // A first start: the hint shows once and is remembered.
        DesktopApp first(DesktopApp::Start::Again);
        first.app->windowDidAppear();
        first.clock->advance(2.0);
        QCOMPARE(first.tray->item->messages.size(), 1);
    }
    {
        DesktopApp d(DesktopApp::Start::Again);
        d.app->windowDidAppear();
        d.clock->advance(2.0);
        QCOMPARE(d.tray->item->messages.size(), 0);

        // "Reset All Settings" clears the flag with the rest: no hint now,
        // and the flag stays cleared...
        AdvancedSettingsTab advanced;
        advanced.start(d.app->environment());
        advanced.resetAllSettings();
        d.clock->advance(2.0);
        QCOMPARE(d.tray->item->messages.size(), 0);
        QVERIFY(!QSettings().contains(u"hasSeenMenuBarOnboarding"_s));
    }
    // ...so the next start shows it, as it shows the welcome tips.
    DesktopApp next(DesktopApp::Start::Again);
    next.app->windowDidAppear();
    next.clock->advance(2.0);
    QCOMPARE(next.tray->item->messages.size(), 1);
}

// The advanced tab first shows that no amp is saved. The name is then written straight into
// QSettings while the window is closed, and reopening shows it, so the tab reads the name again
// each time the window is shown.
void TestDesktopIntegration::theSavedAmpIsReadAgainWhenTheSettingsShowAgain()
{
    DesktopApp d;
    d.app->openSettings();
    QQuickWindow *settings = d.desktop().settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QQuickItem *advancedTab = ViewHarness::findItem(settings->contentItem(), u"advancedTab"_s);
    QVERIFY(advancedTab);
    ViewHarness::click(advancedTab);
    QTRY_VERIFY(ViewHarness::visibleTexts(settings->contentItem()).contains(u"No saved amp"_s));

    settings->close();
    QSettings().setValue(u"ZozavSavedPeripheralName"_s, u"Zozav 2"_s);
    d.app->openSettings();
    // The same window object is reused, so waiting on the old pointer is valid.
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QTRY_VERIFY(ViewHarness::visibleTexts(settings->contentItem()).contains(u"Zozav 2"_s));
}

// The main window's state before the further start: minimised, closed, behind the settings window,
// or frontmost with no settings window opened.
void TestDesktopIntegration::aFurtherStartBringsTheMainWindowForward_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("minimised") << u"minimised"_s;
    // The process lives on while the settings window is open.
    QTest::newRow("closed, the settings open") << u"closed"_s;
    QTest::newRow("behind the settings") << u"behind"_s;
    QTest::newRow("in front already") << u"front"_s;
}

// Whatever state the main window was in, bringMainWindowForward makes it visible, unminimised and
// active. It does not load a second root object, does not ask to quit, and clears the activation
// token variable. The start-up task still finishes afterwards.
void TestDesktopIntegration::aFurtherStartBringsTheMainWindowForward()
{
    QFETCH(QString, where);
    DesktopApp d;
    QVERIFY(d.app->showMainWindow());
    auto *main = qobject_cast<QQuickWindow *>(d.app->engine().rootObjects().value(0));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    if (where != u"front"_s) {
        d.app->openSettings();
        QVERIFY(d.desktop().settingsWindow());
        // Waiting until the settings window is active puts the main window behind it, which the
        // isActive check below relies on.
        QVERIFY(QTest::qWaitForWindowActive(d.desktop().settingsWindow()));
    }
    if (where == u"minimised"_s)
        main->showMinimized();
    else if (where == u"closed"_s)
        main->close();
    if (where != u"front"_s)
        QVERIFY(!main->isActive());
    QSignalSpy quit(d.app.get(), &ZozavApp::quitRequested);

    d.desktop().bringMainWindowForward(u"token-of-the-further-start"_s);
    QVERIFY(main->isVisible());
    QVERIFY(!main->windowStates().testFlag(Qt::WindowMinimized));
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(d.app->engine().rootObjects().size(), 1);
    QCOMPARE(quit.count(), 0);
    // The token is spent: the programs this one starts do not inherit it.
    QVERIFY(!qEnvironmentVariableIsSet(DesktopIntegration::activationTokenVariable));
    // Gone in the midst of its start-up task, the application would leave
    // the task's frames behind.
    QTRY_VERIFY(d.app->startupFinished());
}

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
