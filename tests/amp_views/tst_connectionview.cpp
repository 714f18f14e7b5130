// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The connection screen's view-model against simulated amps on virtual time:
// its faces, the scanning hints, the list of amps found, and the hand-over
// to the board.
#include "ViewFixture.h"
#include "ZozavConnectionView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Face = ZozavConnectionView::Face;

namespace {

// Two addresses, so the list can hold two distinct amps.
const QString ampId = u"C0:FF:EE:00:00:40"_s;
const QString otherId = u"C0:FF:EE:00:00:02"_s;
const QString scanHint = u"Hang in there… this can take some time."_s;
const QString retryHint = u"Try turning your amp off and on."_s;

// "-" for no hint, "scan" for the first hint, "retry" for the second.
QString hintState(const ZozavConnectionView &screen)
{
    // A retry flag without the scan flag gets its own label, so no check expecting "retry" can
    // pass on it.
    if (!screen.showScanHint())
        return screen.showRetryHint() ? u"retry without scan"_s : u"-"_s;
    if (!screen.showRetryHint()) {
        if (screen.scanHintText() != scanHint)
            return u"scan with wrong text"_s;
        return u"scan"_s;
    }
    // Both hints share one text property; when the retry flag is set, that text must be the retry
    // hint.
    return screen.scanHintText() == retryHint ? u"retry"_s : u"retry with wrong text"_s;
}

// Advances until the amp's tone is loaded; false after 10 s.
bool runUntilLoaded(ViewFixture &f)
{
    for (int step = 0; step < 1000; ++step) {
        // Checked before advancing, so a tone already loaded returns at once without moving the
        // clock.
        if (f.manager->state().amp == AmpViewState::Loaded)
            return true;
        f.run(0.01);
    }
    return false;
}

} // namespace

class TestConnectionView : public QObject
{
    Q_OBJECT

private slots:
    void facesFollowTheConnection();
    void noAmpDescriptionIsTheLastErrorWhenThereIsOne();
    void scanHints_data();
    void scanHints();
    void twoSightingsOfOneAmpGiveOneRow();
    void aRowConnectsToItsAmp();
    void boardAfterTheToneIsLoaded();
    void noBoardWhenTheLinkDropsFirst();
    void boardAtOnceWhenBuiltLoaded();
    void boardTaskKeys_data();
    void boardTaskKeys();
};

// Walks the faces NoAmp, Scanning, NoAmp, Scanning and Connection, follows a connection until the
// tone loads, and checks that Forget Amp returns to NoAmp.
void TestConnectionView::facesFollowTheConnection()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s);
    ZozavConnectionView screen;
    screen.start(f.environment);
    QSignalSpy faces(&screen, &ZozavConnectionView::faceChanged);
    QCOMPARE(screen.face(), Face::NoAmp);
    QCOMPARE(screen.noAmpDescription(), u"Tap Scan to find your Zozav amp"_s);

    screen.scan();
    f.run();
    QCOMPARE(screen.face(), Face::Scanning);
    QVERIFY(screen.listsFoundAmps());
    screen.stopScanning();
    f.run();
    QCOMPARE(screen.face(), Face::NoAmp);
    screen.scan();
    f.run();
    // Connection is the face at once, with no run in between.
    screen.connectToAmp(0);
    QCOMPARE(screen.face(), Face::Connection);
    // The walk makes four changes: to Scanning, back to NoAmp, to Scanning again and to
    // Connection.
    QVERIFY(faces.count() >= 4);
    QVERIFY(runUntilLoaded(f));
    QCOMPARE(screen.face(), Face::Connection);
    QCOMPARE(screen.slotCount(), 7);

    // "Forget Amp" ends the link and the remembered amp.
    screen.forgetAmp();
    f.run();
    QCOMPARE(screen.face(), Face::NoAmp);
    QVERIFY(!f.savedAmps.amp);
    QCOMPARE(screen.slotCount(), 0);
}

// With Bluetooth powered off a scan leaves the screen on NoAmp; the description shows the
// manager's last error while there is one and the scan prompt otherwise.
void TestConnectionView::noAmpDescriptionIsTheLastErrorWhenThereIsOne()
{
    ViewFixture f(ZozavCentralState::PoweredOff);
    ZozavConnectionView screen;
    screen.start(f.environment);
    QSignalSpy description(&screen, &ZozavConnectionView::noAmpDescriptionChanged);
    screen.scan();
    f.run();
    QCOMPARE(screen.face(), Face::NoAmp);
    QCOMPARE(screen.noAmpDescription(), u"Bluetooth is not available"_s);
    QVERIFY(description.count() >= 1);
    // Shown verbatim, whatever it holds.
    f.manager->setLastError(u"<b>Link</b> lost & gone"_s);
    QCOMPARE(screen.noAmpDescription(), u"<b>Link</b> lost & gone"_s);
    // Clearing the error brings back the default prompt without any run.
    f.manager->setLastError(std::nullopt);
    QCOMPARE(screen.noAmpDescription(), u"Tap Scan to find your Zozav amp"_s);
}

// The rows show that the hint timers restart at each scan (scan hint 10 s after it, retry 15 s
// after) and that a listed amp stops them. In the third row the scan at 4 s gives the scan hint at
// 14 s and retry at 19 s.
void TestConnectionView::scanHints_data()
{
    // Events "<time> <scan|stop|amp|gone>" (an amp appears or stops
    // advertising) and checks "<time> <hint state>", in
    // seconds since the start.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("checks");
    QTest::newRow("nothing found") << QStringList { u"0 scan"_s }
                                   << QStringList { u"9.9 -"_s, u"10 scan"_s, u"14.9 scan"_s, u"15 retry"_s,
                                          u"40 retry"_s };
    QTest::newRow("an amp at 12 s") << QStringList { u"0 scan"_s, u"12 amp"_s }
                                    << QStringList { u"11 scan"_s, u"12 -"_s, u"15 -"_s, u"30 -"_s };
    QTest::newRow("scan again within 15 s") << QStringList { u"0 scan"_s, u"3 stop"_s, u"4 scan"_s }
                                            << QStringList { u"3.5 -"_s, u"10 -"_s, u"13.9 -"_s, u"14 scan"_s,
                                                   u"15 scan"_s, u"18.9 scan"_s, u"19 retry"_s };
    QTest::newRow("an amp, then a new scan") << QStringList { u"0 scan"_s, u"12 amp"_s, u"12.5 gone"_s,
        u"13 scan"_s } << QStringList { u"15 -"_s, u"22.9 -"_s, u"23 scan"_s, u"28 retry"_s };
}

// Merges the events and checks into one timeline and replays it, advancing the virtual clock to
// each entry's time.
void TestConnectionView::scanHints()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, checks);
    ViewFixture f;
    ZozavConnectionView screen;
    screen.start(f.environment);

    struct Step
    {
        double time;
        QString what;
        bool isCheck;
    };
    QList<Step> steps;
    for (const QString &event : events)
        steps.append({ event.section(u' ', 0, 0).toDouble(), event.section(u' ', 1), false });
    for (const QString &check : checks)
        steps.append({ check.section(u' ', 0, 0).toDouble(), check.section(u' ', 1), true });
    // Events are appended before checks and the sort is stable, so at equal times an event runs
    // before the check that observes it.
    std::stable_sort(
        steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.time < b.time; });

    for (const Step &step : steps) {
        // Advances by the gap to the entry's time; for entries at the same time the gap is zero.
        f.run(step.time - f.clock.elapsed());
        if (step.isCheck) {
            QVERIFY2(hintState(screen) == step.what,
                qPrintable(u"at %1 s: %2, expected %3"_s.arg(step.time).arg(hintState(screen), step.what)));
        } else if (step.what == u"scan"_s) {
            screen.scan();
        } else if (step.what == u"stop"_s) {
            screen.stopScanning();
        } else if (step.what == u"amp"_s) {
            f.central->addAmp(ampId, u"Zozav 40"_s);
            // A zero-length run delivers the new sighting without moving the clock.
            f.run(0);
            QVERIFY(screen.listsFoundAmps());
        } else if (step.what == u"gone"_s) {
            f.central->setAdvertising(ampId, false);
        }
    }
}

// A second advertisement from a listed amp adds no row and leaves its signal text at the first
// reading; a new scan empties the list.
void TestConnectionView::twoSightingsOfOneAmpGiveOneRow()
{
    ViewFixture f;
    ZozavConnectionView screen;
    QAbstractItemModelTester tester(
        screen.foundAmps(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    screen.start(f.environment);
    // The last argument is the signal strength that appears in the row's RSSI text.
    f.central->addAmp(ampId, u"Zozav 40"_s, -67);
    screen.scan();
    f.run();
    f.central->advertiseAgain(ampId, -50);
    f.run();
    f.central->addAmp(otherId, u"Zozav <i>2</i>"_s, -80);
    f.run();

    DiscoveredAmpList *rows = screen.foundAmps();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->index(0).data(DiscoveredAmpList::NameRole).toString(), u"Zozav 40"_s);
    // Still -67 after the -50 sighting: the first reading is kept.
    QCOMPARE(rows->index(0).data(DiscoveredAmpList::SignalTextRole).toString(), u"RSSI: -67 dBm"_s);
    // Names are shown verbatim, markup included.
    QCOMPARE(rows->index(1).data(DiscoveredAmpList::NameRole).toString(), u"Zozav <i>2</i>"_s);
    QCOMPARE(rows->index(1).data(DiscoveredAmpList::SignalTextRole).toString(), u"RSSI: -80 dBm"_s);

    // A new scan starts the list afresh.
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    // The reset happens inside scan itself, before any run.
    screen.scan();
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!screen.listsFoundAmps());
}

// An out-of-range row does nothing; a valid row connects to that row's amp and saves it.
void TestConnectionView::aRowConnectsToItsAmp()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s, -60);
    f.central->addAmp(otherId, u"Zozav 2"_s, -70);
    ZozavConnectionView screen;
    screen.start(f.environment);
    screen.scan();
    f.run();
    QCOMPARE(screen.foundAmps()->rowCount(), 2);
    // Only two rows exist, so index 5 leaves the manager scanning.
    screen.connectToAmp(5);
    QVERIFY(f.manager->state().connection.isScanning());
    screen.connectToAmp(1);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connecting(u"Zozav 2"_s));
    f.run(1.0);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    // The connected amp becomes the saved one.
    QCOMPARE(f.savedAmps.amp->uuid, otherId);
}

// The board appears 0.6 s after the tone loads, with one boardChanged, and goes at once when the
// link drops.
void TestConnectionView::boardAfterTheToneIsLoaded()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s);
    ZozavConnectionView screen;
    screen.start(f.environment);
    // Before any connection starts, nothing is pending, so the screen reports itself ready.
    QVERIFY(screen.readyToPresentBoard());
    screen.scan();
    f.run();
    screen.connectToAmp(0);
    QVERIFY(!screen.readyToPresentBoard());
    double loadedAt = -1;
    // Records the virtual time of the first Loaded state; the guard keeps later state changes from
    // moving it.
    connect(f.manager.get(), &ZozavBLEManager::stateChanged, this, [&] {
        if (loadedAt < 0 && f.manager->state().amp == AmpViewState::Loaded)
            loadedAt = f.clock.elapsed();
    });
    QVERIFY(runUntilLoaded(f));
    QVERIFY(!screen.showsBoard());
    // Runs up to 0.59 s after loading: still no board.
    f.run(loadedAt + 0.59 - f.clock.elapsed());
    QVERIFY(!screen.showsBoard());
    QSignalSpy board(&screen, &ZozavConnectionView::boardChanged);
    // 0.61 s after loading: the board is shown.
    f.run(0.02);
    QVERIFY(screen.showsBoard());
    QVERIFY(screen.readyToPresentBoard());
    QCOMPARE(board.count(), 1);

    // A lost link leaves the board at once, for the steps of the reconnection.
    f.central->setAdvertising(ampId, false);
    f.run();
    // The amp is remembered, so losing it leads to waiting rather than scanning.
    QVERIFY(f.manager->state().connection.isWaitingForAmp());
    QCOMPARE(screen.face(), Face::Connection);
    QVERIFY(!screen.showsBoard());
    QVERIFY(!screen.readyToPresentBoard());
}

// The link drops 0.3 s after loading, before the 0.6 s delay ends, and the board never appears,
// even 5 s later.
void TestConnectionView::noBoardWhenTheLinkDropsFirst()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s);
    ZozavConnectionView screen;
    screen.start(f.environment);
    screen.scan();
    f.run();
    screen.connectToAmp(0);
    QVERIFY(runUntilLoaded(f));
    f.run(0.3);
    f.central->setAdvertising(ampId, false);
    f.run(0.01);
    QVERIFY(!f.manager->state().connection.isConnected());
    f.run(5.0);
    QVERIFY(!screen.showsBoard());
    QVERIFY(!screen.readyToPresentBoard());
}

// A screen started while the tone is already loaded shows the board at once, without the delay.
void TestConnectionView::boardAtOnceWhenBuiltLoaded()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s);
    QVERIFY(f.connectTo(ampId));
    f.run(1.0);
    // The amp tab shown again: the board without the card and the wait.
    ZozavConnectionView screen;
    screen.start(f.environment);
    QCOMPARE(screen.face(), Face::Connection);
    QVERIFY(screen.showsBoard());
}

// The key is the connection's text, a hyphen and whether the tone is loaded, for example
// "connected(Zozav 40)-true"; ready needs both a connected link and a loaded tone.
void TestConnectionView::boardTaskKeys_data()
{
    QTest::addColumn<ZozavConnectionState>("connection");
    QTest::addColumn<AmpViewState>("amp");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ready");
    QTest::newRow("connected, loaded") << ZozavConnectionState::connected(u"Zozav 40"_s)
                                       << AmpViewState::Loaded << u"connected(Zozav 40)-true"_s << true;
    QTest::newRow("connected, empty") << ZozavConnectionState::connected(u"Zozav 40"_s) << AmpViewState::Empty
                                      << u"connected(Zozav 40)-false"_s << false;
    // The key carries "true" for the loaded tone, yet readiness is false because the link is only
    // waiting.
    QTest::newRow("waiting, loaded") << ZozavConnectionState::waitingForAmp(u"Zozav 2"_s)
                                     << AmpViewState::Loaded << u"waitingForAmp(Zozav 2)-true"_s << false;
    QTest::newRow("scanning") << ZozavConnectionState::scanning() << AmpViewState::Empty
                              << u"scanning-false"_s << false;
}

// Both functions are static and work on a bare ManagerState, with no screen or fixture.
void TestConnectionView::boardTaskKeys()
{
    QFETCH(ZozavConnectionState, connection);
    QFETCH(AmpViewState, amp);
    QFETCH(QString, key);
    QFETCH(bool, ready);
    ManagerState state;
    state.connection = connection;
    state.amp = amp;
    QCOMPARE(ZozavConnectionView::boardTaskKey(state), key);
    QCOMPARE(ZozavConnectionView::boardReadyCondition(state), ready);
}

QTEST_GUILESS_MAIN(TestConnectionView)
#include "tst_connectionview.moc"
