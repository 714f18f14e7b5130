// The application's tray icon, floating panel and settings window as the
// application object wires them, on a simulated amp with a fake tray: the
// handlers are connected once, whatever the main windows do, every entrance
// toggles the panel once, and the tray keeps working with only the settings
// window open.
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

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"5C:F2:86:40:00:01"_s;

struct DesktopApp
{
    TestSettings settings;
    ManualClock *clock = nullptr;
    FakeTray *tray = nullptr;
    std::unique_ptr<ZozavApp> app;

    DesktopApp()
    {
        ZozavApp::Parts parts;
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        auto simulated = std::make_unique<SimulatedCentral>(*manual);
        simulated->addAmp(ampId, u"Zozav 40"_s, -61);
        auto fakeTray = std::make_unique<FakeTray>();
        tray = fakeTray.get();
        parts.clock = std::move(manual);
        parts.central = std::move(simulated);
        parts.credentials = std::make_unique<FakeCredentialStore>();
        parts.environment = QHash<QString, QString>();
        parts.tray = std::move(fakeTray);
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    DesktopIntegration &desktop() const { return app->desktop(); }
    QQuickWindow *panel() const { return desktop().panelController().panel(); }
    bool panelShown() const { return panel() && panel()->isVisible(); }
    QRect home(bool vertical) const
    {
        return FloatingPanelController::homeFrame(
            QGuiApplication::primaryScreen()->availableGeometry(), vertical, false);
    }
    bool connectAmp() { return scanAndConnect(app->ble(), *clock, ampId); }
};

} // namespace

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

    void nothingBeforeTheFirstMainWindow();
    void eachEntranceTogglesOnceWhateverTheMainWindows();
    void aLayoutChangeWhileHiddenReplacesWithoutShowing();
    void theTraySettingShowsAndHidesTheIcon();
    void theTrayWorksWithOnlyTheSettingsWindowOpen();
    void theSavedAmpIsReadAgainWhenTheSettingsShowAgain();
};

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
    QCOMPARE(d.tray->created, 1);
    QVERIFY(d.tray->item->visible);
    QVERIFY(d.tray->item->dimmed);
    QVERIFY(d.panel());
    QVERIFY(!d.panelShown());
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
    d.app->toggleFloatingPanelCommand();
}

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
    QCOMPARE(settings->size(), QSize(420, 380));
    QVERIFY(ViewHarness::visibleTexts(settings->contentItem()).contains(u"Start at Login"_s));
    d.app->openSettings();
    QCOMPARE(d.desktop().settingsWindow(), settings);

    QSignalSpy quit(d.app.get(), &ZozavApp::quitRequested);
    main->close();
    QTest::qWait(20);
    QCOMPARE(quit.count(), 0);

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
}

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
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QTRY_VERIFY(ViewHarness::visibleTexts(settings->contentItem()).contains(u"Zozav 2"_s));
}

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
