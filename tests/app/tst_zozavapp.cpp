// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application object without a window: what it builds in each mode,
// the wiring at the main window's first appearance, the saved tones it
// opens, the rules of when the process quits, and the work it ends as it
// goes.
#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "ImageCache.h"
#include "ManualClock.h"
#include "ObservableSettings.h"
#include "OtherProgramLock.h"
#include "RecentTones.h"
#include "ScanAndConnect.h"
#include "SimulatedAmp.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ToneArtworkFrames.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneSendHelpers.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "WebClientFixture.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"5C:F2:86:40:00:01"_s;

// The environment that points the application at the stand-in's services.
QHash<QString, QString> standInEnvironment(const ToneShareStandIn &standIn)
{
    return { { u"AMPWRIGHT_USER_API_BASE"_s, standIn.userBaseUrl().toString() },
        { u"AMPWRIGHT_CONTENT_API_BASE"_s, standIn.contentBaseUrl().toString() } };
}

// The address of a picture the stand-in serves, as its listing gives it.
QUrl servedPicture(const ToneShareStandIn &standIn)
{
    const StandInToneLibrary &library = standIn.library();
    for (const StandInTone &tone : library.tones()) {
        if (tone.hasImage)
            return QUrl(library.toJson(tone, 0, false, false, standIn.contentBaseUrl())
                            .value(u"image_url"_s)
                            .toString());
    }
    return {};
}

// The application on virtual time, one simulated Zozav 40, a fake keyring
// and the environment given.
struct AppUnderTest
{
    ManualClock *clock = nullptr;
    SimulatedCentral *central = nullptr;
    FakeCredentialStore *keyring = nullptr;
    std::unique_ptr<ZozavApp> app;

    explicit AppUnderTest(QHash<QString, QString> environment = {})
    {
        ZozavApp::Parts parts;
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        auto simulated = std::make_unique<SimulatedCentral>(*manual);
        central = simulated.get();
        central->addAmp(ampId, u"Zozav 40"_s, -61);
        auto store = std::make_unique<FakeCredentialStore>();
        keyring = store.get();
        parts.clock = std::move(manual);
        parts.central = std::move(simulated);
        parts.credentials = std::move(store);
        parts.environment = std::move(environment);
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    bool connectAmp()
    {
        return scanAndConnect(app->ble(), *clock, ampId) && app->ble().ampToneModel()->isToneLoaded();
    }

    // Sends a tone and lets the send finish.
    void send(const ToneReference &reference)
    {
        app->ble().sendTone(reference.payload, reference);
        clock->advance(2.0);
    }

    QStringList recentIds() const
    {
        QStringList ids;
        for (const ToneReference &reference : app->recentTones().items())
            ids.append(reference.id);
        return ids;
    }
};

} // namespace

class ZozavAppTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void buildsEveryServiceIntoTheEnvironment()
    {
        TestSettings settings;
        AppUnderTest under;
        ZozavApp &app = *under.app;
        const ViewEnvironment &environment = app.environment();
        QCOMPARE(&environment.ble(), &app.ble());
        QCOMPARE(&environment.authClient(), &app.auth());
        QCOMPARE(&environment.recentTones(), &app.recentTones());
        QCOMPARE(&environment.userToneStore(), &app.userToneStore());
        QCOMPARE(&environment.tonesStore(), &app.tonesStore());
        QCOMPARE(&environment.loginItem(), &app.loginItem());
        QCOMPARE(&environment.urlOpener(), &app.urlOpener());
        QCOMPARE(&environment.settings(), &app.settings());
        // One cache of pictures under both, decoding them for the tone
        // views' frames on the sharpest screen.
        QCOMPARE(&environment.imageCache().cache(), &environment.imageWarmup().cache());
        qreal ratio = 1;
        for (const QScreen *screen : QGuiApplication::screens())
            ratio = std::max(ratio, screen->devicePixelRatio());
        QCOMPARE(environment.imageWarmup().cache().decodeSize(), ToneArtworkFrames::decodeSize(ratio));
        QVERIFY(!environment.imageWarmup().cache().decodeSize().isWholePicture());
        // The sign-in client starts restoring; the saved tones open once the
        // window shows.
        QCOMPARE(app.auth().authState().kind(), AuthState::Kind::Restoring);
        QCOMPARE(app.userToneStore().state(), UserToneStore::State::Closed);
        QCOMPARE(app.recentTones().count(), 0);
        // The tone browser's store starts on Browse, page 1, having loaded nothing.
        QCOMPARE(app.tonesStore().source(), ToneSource::Browse);
        QCOMPARE(app.tonesStore().page(), 1);
        QVERIFY(app.tonesStore().tones().isEmpty());
        // Nothing is wired before the window appears.
        QVERIFY(!app.didConfigureBLE());
    }

    void sentTonesGoToRecentOnceWired()
    {
        TestSettings settings;
        AppUnderTest under;
        ZozavApp &app = *under.app;
        QVERIFY(under.connectAmp());
        const ZozavTonePayload base = app.ble().ampToneModel()->snapshotPayload();
        const ToneReference first
            = ToneSendHelpers::cloudReference(ToneSendHelpers::variantTone(base, u"First"_s, 0.2f));
        const ToneReference second
            = ToneSendHelpers::savedReference(ToneSendHelpers::variantTone(base, u"Second"_s, 0.4f));

        // Not wired yet: a tone sent before the window appears is not kept.
        under.send(first);
        QVERIFY(under.recentIds().isEmpty());

        QSignalSpy appeared(&app, &ZozavApp::mainWindowAppeared);
        app.windowDidAppear();
        app.windowDidAppear();
        QVERIFY(app.didConfigureBLE());
        QCOMPARE(appeared.count(), 2);
        QCOMPARE(app.ble().debugLogger(), nullptr);

        under.send(first);
        QCOMPARE(under.recentIds(), QStringList { first.id });
        under.send(second);
        QCOMPARE(under.recentIds(), (QStringList { second.id, first.id }));
        // Sent again, it moves to the top instead of appearing twice.
        under.send(first);
        QCOMPARE(under.recentIds(), (QStringList { first.id, second.id }));
    }

    void savedTonesThatCannotOpenStayClosedAndUntouched()
    {
        TestSettings settings;
        // A database of a later version of the application.
        const QString path = UserToneStore::defaultDatabasePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile::remove(path);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            QVERIFY(query.exec(u"CREATE TABLE future (x INTEGER)"_s));
            QVERIFY(query.exec(u"PRAGMA user_version = 99"_s));
            database.close();
        }
        QSqlDatabase::removeDatabase(u"newer"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"the saved tones could not be opened"_s));
        AppUnderTest under;
        UserToneStore *store = &under.app->userToneStore();
        QVERIFY(store);
        under.app->windowDidAppear();
        under.clock->runDue();
        QCOMPARE(store->state(), UserToneStore::State::Unavailable);
        QCOMPARE(store->problem(), UserToneStoreError::NewerVersion);
        QVERIFY(store->allTones().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QFile::remove(path);
    }

    // The saved tones open after the window's turn, on the clock: a file
    // another program holds never keeps the window waiting, is tried again
    // in the background, and opens once the other program lets go.
    void savedTonesOpenOnTheClockOnceTheWindowShows()
    {
        TestSettings settings;
        const QString path = UserToneStore::defaultDatabasePath();
        QFile::remove(path);
        {
            UserToneStore earlier(path);
            QVERIFY(earlier.open());
            ManualClock clock;
            Result<UserTone> tone = UserTone::create(
                u"Kept"_s, SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40), u"Twin"_s, clock);
            QVERIFY(tone);
            QVERIFY(earlier.insert(*tone));
        }
        auto other = std::make_unique<OtherProgramLock>(path, OtherProgramLock::Exclusive);
        AppUnderTest under;
        UserToneStore &store = under.app->userToneStore();
        QCOMPARE(store.state(), UserToneStore::State::Closed);
        under.app->windowDidAppear();
        QCOMPARE(store.state(), UserToneStore::State::Opening);
        under.clock->runDue();
        QCOMPARE(store.state(), UserToneStore::State::Opening);
        under.clock->advance(UserToneStore::busyRetryDelays[0]);
        QCOMPARE(store.state(), UserToneStore::State::Opening);
        other.reset();
        under.clock->advance(UserToneStore::busyRetryDelays[1]);
        QCOMPARE(store.state(), UserToneStore::State::Open);
        QCOMPARE(store.allTones().size(), 1);
        // Another appearance of a window leaves the open store as it is.
        QSignalSpy states(&store, &UserToneStore::stateChanged);
        under.app->windowDidAppear();
        under.clock->runDue();
        QCOMPARE(states.count(), 0);
        under.app.reset();
        QFile::remove(path);
    }

    // Work still waiting on the web services when the application goes: a
    // page of tones (the store, the page loader, the sign-in client, the web
    // client) and a picture download of the browser's cache.  Each ends
    // while the application is destroyed, without another turn of the event
    // loop: the services give up their replies as they go and the
    // application runs what that resumed once they are all gone.
    void workWaitingOnTheNetworkEndsWithTheApplication()
    {
        TestSettings settings;
        ManualClock serviceClock;
        ToneShareStandIn standIn(serviceClock);
        QVERIFY(standIn.start());
        ManualClock storeClock;
        AppUnderTest under(standInEnvironment(standIn));
        ZozavApp &app = *under.app;
        // Signed in after the restore a main window starts has found nothing.
        QVERIFY(runTask(app.auth().restore())->finished);
        const auto signedIn = runTask(app.auth().login(standIn.account().email, standIn.account().password));
        QVERIFY(signedIn->finished);
        QCOMPARE(errorKind(signedIn->error), u"none"_s);
        QVERIFY(app.auth().isLoggedIn());

        standIn.setFault(ToneShareStandIn::Route::Tones, ToneShareStandIn::Fault::delayed(30));
        standIn.setFault(ToneShareStandIn::Route::Image, ToneShareStandIn::Fault::delayed(30));
        TonesStore store(storeClock, app.environment().pageLoadCoordinator(), app.listings());
        auto page = std::make_shared<TaskOutcome<void>>();
        auto loading = captureOutcome(store.loadPage(1), page);
        const QUrl picture = servedPicture(standIn);
        QVERIFY(picture.isValid());
        auto image = std::make_shared<TaskOutcome<std::optional<QImage>>>();
        auto downloading = captureOutcome(app.environment().imageCache().image(picture), image);
        QTRY_COMPARE(standIn.heldReplies(), 2);
        QVERIFY(store.isLoading());
        QVERIFY(!page->finished && !image->finished);

        under.app.reset();
        QVERIFY2(page->finished, "the page load ended with the application");
        QVERIFY(!page->error);
        QVERIFY2(!store.isLoading(), "the store heard that its load ended");
        QVERIFY(!store.error());
        QVERIFY2(image->finished, "the picture download ended with the application");
        QVERIFY(image->value && !image->value->has_value());

        // The stand-in's late replies find nobody.
        serviceClock.advance(31);
        QTest::qWait(20);
        QVERIFY(!store.isLoading());
    }

    void quitsWhenNoPrimaryWindowIsLeft()
    {
        TestSettings settings;
        AppUnderTest under;
        ZozavApp &app = *under.app;
        QSignalSpy quit(&app, &ZozavApp::quitRequested);
        QWindow main;
        QWindow settingsWindow;
        QWindow panel; // a tool window keeps nothing alive
        app.watchPrimaryWindow(&main);
        app.watchPrimaryWindow(&settingsWindow);
        main.show();
        settingsWindow.show();
        panel.show();

        main.hide();
        QTest::qWait(20);
        QCOMPARE(quit.count(), 0);
        // Hidden while the other is shown in the same turn: still one left.
        settingsWindow.hide();
        main.show();
        QTest::qWait(20);
        QCOMPARE(quit.count(), 0);

        main.hide();
        QVERIFY(panel.isVisible());
        QTRY_COMPARE(quit.count(), 1);
    }

    void terminationSignalsQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignalsQuit()
    {
        QFETCH(int, signalNumber);
        TestSettings settings;
        AppUnderTest under;
        QSignalSpy quit(under.app.get(), &ZozavApp::quitRequested);
        std::raise(signalNumber);
        QVERIFY(quit.wait(2000));
        QCOMPARE(quit.count(), 1);
    }
};

QTEST_MAIN(ZozavAppTest)
#include "tst_zozavapp.moc"
