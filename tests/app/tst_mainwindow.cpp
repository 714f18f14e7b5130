// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as the application builds it, on simulated amps: it loads
// without a QML warning, and a user can scan, connect, follow the steps and
// reach the board, and a value moved on a card is saved with Ctrl+S.
#include "FakeCredentialStore.h"
#include "ManualClock.h"
#include "RecentTones.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "UserToneStore.h"
#include "ViewHarness.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"5C:F2:86:40:00:01"_s;

// The application on virtual time, facing one simulated Zozav 40.
struct SimulatedApp
{
    ManualClock *clock = nullptr;
    SimulatedCentral *central = nullptr;
    std::unique_ptr<ZozavApp> app;

    SimulatedApp()
    {
        ZozavApp::Parts parts;
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        auto simulated = std::make_unique<SimulatedCentral>(*manual);
        central = simulated.get();
        central->addAmp(ampId, u"Zozav 40"_s, -61);
        parts.clock = std::move(manual);
        parts.central = std::move(simulated);
        // No keyring and no automatic sign-in from the machine running the test.
        parts.credentials = std::make_unique<FakeCredentialStore>();
        parts.environment = QHash<QString, QString> {};
        app = std::make_unique<ZozavApp>(std::move(parts));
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
    // Virtual time for the amp, then real time for the views to follow.
    void run(double seconds)
    {
        clock->advance(seconds);
        QTest::qWait(60);
    }
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

    void loadsWithoutQmlWarnings()
    {
        TestSettings settings;
        SimulatedApp simulated;
        QVERIFY(simulated.app->showMainWindow());
        QQuickWindow *window = simulated.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), u"Ampwright"_s);
        QTest::qWait(50);
    }

    void scanConnectAndReachTheSlotCards()
    {
        TestSettings settings;
        // Not the first start: no welcome sheet over the window.
        QSettings().setValue(u"hasSeenWelcomeTips"_s, true);
        SimulatedApp simulated;
        QVERIFY(simulated.app->showMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(simulated.window()));
        QTest::qWait(50);
        QVERIFY(simulated.texts().contains(u"No Amp Connected"_s));
        QVERIFY(simulated.texts().contains(u"Tap Scan to find your Zozav amp"_s));

        QQuickItem *scan = simulated.item(u"scanButton"_s);
        QVERIFY(scan);
        ViewHarness::click(scan);
        simulated.run(0.1);
        QVERIFY(simulated.app->ble().state().connection.isScanning());
        QTRY_VERIFY(simulated.texts().contains(u"RSSI: -61 dBm"_s));
        QVERIFY(simulated.texts().contains(u"Zozav 40"_s));
        QVERIFY(simulated.texts().contains(u"Stop Scanning"_s));

        QQuickItem *row = simulated.item(u"foundAmpRow"_s);
        QVERIFY(row);
        ViewHarness::click(row);
        QCOMPARE(simulated.app->ble().state().connection, ZozavConnectionState::connecting(u"Zozav 40"_s));
        QTRY_VERIFY(simulated.texts().contains(u"Connecting to Zozav 40"_s));
        const QStringList steps = simulated.texts();
        for (const QString &text :
            { u"Bluetooth connected"_s, u"Amp responded"_s, u"Loading tone"_s, u"Forget Amp"_s })
            QVERIFY2(steps.contains(text), qPrintable(text));

        // The tone is read, and 0.6 s later the slot cards take over.
        simulated.run(0.3);
        QVERIFY(simulated.app->ble().state().amp == AmpViewState::Loaded);
        QVERIFY(simulated.texts().contains(u"Loading tone"_s));
        simulated.run(0.5);
        QTRY_VERIFY(simulated.item(u"slotCard3"_s));
        // The board lays its cards out over a few frames (slower under the
        // sanitizers): wait for each name rather than read one frame.
        for (const QString &text :
            { u"Noisegate"_s, u"LA Comp"_s, u"American High Gain"_s, u"Vintage Delay"_s })
            QTRY_VERIFY2(simulated.texts().contains(text), qPrintable(text));
        QVERIFY(!simulated.texts().contains(u"Forget Amp"_s));

        // A card's header expands it; its values show.
        QQuickItem *header = ViewHarness::findItem(simulated.item(u"slotCard5"_s), u"slotHeader"_s);
        QVERIFY(header);
        ViewHarness::click(header);
        QTRY_VERIFY(simulated.texts().contains(u"Repeat Rate"_s));
        QVERIFY(simulated.texts().contains(u"Effect"_s));
        // Its pill switches the delay off on the amp.
        QQuickItem *pill = ViewHarness::findItem(simulated.item(u"slotCard5"_s), u"onOffPill"_s);
        QVERIFY(pill);
        ViewHarness::click(pill);
        QVERIFY(!simulated.app->ble().ampToneModel()->slotAt(5)->active);
        simulated.run(0.2);
        QTRY_VERIFY(simulated.texts().contains(u"OFF"_s));
    }

    void editAndSaveWithTheShortcut()
    {
        TestSettings settings;
        // A data folder of this test's own: other test programs running at
        // the same time use the default one.
        QCoreApplication::setApplicationName(u"AmpwrightTests-mainwindow"_s);
        // Not the first start: no welcome sheet over the window.
        QSettings().setValue(u"hasSeenWelcomeTips"_s, true);
        QFile::remove(UserToneStore::defaultDatabasePath());
        {
            SimulatedApp simulated;
            QVERIFY(simulated.app->showMainWindow());
            QVERIFY(QTest::qWaitForWindowExposed(simulated.window()));
            ViewHarness::click(simulated.item(u"scanButton"_s));
            simulated.run(0.1);
            QTRY_VERIFY(simulated.item(u"foundAmpRow"_s));
            ViewHarness::click(simulated.item(u"foundAmpRow"_s));
            simulated.run(0.3);
            simulated.run(0.7);
            QTRY_VERIFY(simulated.item(u"slotCard3"_s));
            QTRY_VERIFY(simulated.texts().contains(u"40 Lead"_s));

            // The amp's card, its first slider moved.
            QQuickItem *card = simulated.item(u"slotCard3"_s);
            ViewHarness::click(ViewHarness::findItem(card, u"slotHeader"_s));
            QTRY_VERIFY(simulated.texts().contains(u"Gain"_s));
            QTest::qWait(300);
            const QList<QQuickItem *> sliders = ViewHarness::findItems(card, "QQuickSlider");
            QVERIFY(!sliders.isEmpty());
            QQuickItem *slider = sliders.first();
            const QPoint near
                = slider->mapToScene(QPointF(slider->width() * 0.2, slider->height() / 2)).toPoint();
            QTest::mouseClick(simulated.window(), Qt::LeftButton, Qt::NoModifier, near);
            simulated.run(0.3);
            QVERIFY(simulated.app->ble().ampToneModel()->hasUnsavedChanges());
            QTRY_VERIFY(simulated.texts().contains(u"Press Ctrl+S to save your changes"_s));

            QTest::keyClick(simulated.window(), Qt::Key_S, Qt::ControlModifier);
            QTest::qWait(50);
            QVERIFY(!simulated.app->ble().ampToneModel()->hasUnsavedChanges());
            QCOMPARE(simulated.app->recentTones().count(), 1);
        }
        UserToneStore reopened(UserToneStore::defaultDatabasePath());
        QVERIFY(reopened.open());
        const QList<UserTone> saved = reopened.allTones();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().name, u"40 Lead"_s);
        QCOMPARE(saved.first().ampDspId, u"AmericanHighGain"_s);
        QVERIFY(saved.first().payload()->sigpath.at(3).params.at(0).value < 0.5f);
        reopened.close();
        QFile::remove(UserToneStore::defaultDatabasePath());
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
