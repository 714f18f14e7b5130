// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The connection steps panel: the steps for each state, its title, and its
// two timed hints against a simulated amp on virtual time.
#include "ConnectionStepsView.h"
#include "SimulatedAmpBehaviour.h"
#include "ViewFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Status = ConnectionStepsView::StepStatus;
using Conn = ZozavConnectionState;

namespace {

// One address for the simulated amp; tests that save an amp give the saved record the same
// address, so the manager waits for this amp.
const QString ampId = u"C0:FF:EE:00:00:40"_s;
// The hint texts are compared verbatim.
const QString stuckText = u"If you're stuck here, try restarting your amp."_s;
const QString slowText = u"The Zozav can take up to 10 seconds to wake up."_s;

// Reduces steps to their statuses in order, so a whole panel state compares in one QCOMPARE.
QList<Status> statuses(const QList<ConnectionStepsView::Step> &steps)
{
    QList<Status> result;
    for (const auto &step : steps)
        result.append(step.status);
    return result;
}

// An amp that says nothing on its own and answers only after `delay` seconds.
SimulatedAmpBehaviour slowAmp(double delay)
{
    // Starts from the stock Zozav 40 behaviour and changes only two fields.
    SimulatedAmpBehaviour behaviour = SimulatedAmpBehaviour::zozav40();
    behaviour.sendsSerialOnSubscribe = false;
    // With no serial sent on subscribe, contact with the amp comes only from this delayed answer.
    behaviour.responseDelay = delay;
    return behaviour;
}

} // namespace

class TestConnectionSteps : public QObject
{
    Q_OBJECT

private slots:
    void stepsFollowTheState_data();
    void stepsFollowTheState();
    void titleNamesTheAmpBeingConnected();
    void stuckHintAfterFifteenSecondsOfWaiting();
    void slowHintUnlessTheAmpAnswers_data();
    void slowHintUnlessTheAmpAnswers();
    void aNewConnectionValueClearsTheHint();
    void theStuckHintWinsOverTheSlowOne();
    void forgetAmpIsTheOnlyOutput();
    void rowsChangeOneByOne();
};

// The panel has three steps. While waiting or connecting, only the first is in progress. Once
// connected, contact completes the second and a loaded tone the third. Disconnected or scanning
// leaves all three waiting, whatever the other flags say.
void TestConnectionSteps::stepsFollowTheState_data()
{
    QTest::addColumn<ZozavConnectionState>("connection");
    QTest::addColumn<bool>("contact");
    QTest::addColumn<AmpViewState>("amp");
    QTest::addColumn<QList<Status>>("expected");
    // Short aliases keep each row's expected statuses on one line.
    const auto W = Status::Waiting, P = Status::InProgress, C = Status::Completed;
    const QString n = u"Zozav 40"_s;
    QTest::newRow("waitingForAmp") << Conn::waitingForAmp(n) << false << AmpViewState::Empty
                                   << QList<Status> { P, W, W };
    // Contact and a loaded tone left from earlier do not advance the steps while the link is still
    // being made.
    QTest::newRow("waitingForAmp, loaded")
        << Conn::waitingForAmp(n) << true << AmpViewState::Loaded << QList<Status> { P, W, W };
    QTest::newRow("connecting") << Conn::connecting(n) << false << AmpViewState::Empty
                                << QList<Status> { P, W, W };
    QTest::newRow("connected, silent")
        << Conn::connected(n) << false << AmpViewState::Empty << QList<Status> { C, P, W };
    // A loaded tone without contact stops at the second step, so contact gates it.
    QTest::newRow("connected, silent, loaded")
        << Conn::connected(n) << false << AmpViewState::Loaded << QList<Status> { C, P, W };
    QTest::newRow("connected, answered")
        << Conn::connected(n) << true << AmpViewState::Empty << QList<Status> { C, C, P };
    QTest::newRow("connected, loaded")
        << Conn::connected(n) << true << AmpViewState::Loaded << QList<Status> { C, C, C };
    // Stale contact and tone flags are ignored once the link is gone.
    QTest::newRow("disconnected") << Conn::disconnected() << true << AmpViewState::Loaded
                                  << QList<Status> { W, W, W };
    QTest::newRow("scanning") << Conn::scanning() << false << AmpViewState::Empty
                              << QList<Status> { W, W, W };
}

// steps is static and depends only on the ManagerState it is given, so no fixture or clock is
// needed.
void TestConnectionSteps::stepsFollowTheState()
{
    QFETCH(ZozavConnectionState, connection);
    QFETCH(bool, contact);
    QFETCH(AmpViewState, amp);
    QFETCH(QList<Status>, expected);
    ManagerState state;
    state.connection = connection;
    state.ampContactMade = contact;
    state.amp = amp;
    const auto steps = ConnectionStepsView::steps(state);
    QCOMPARE(statuses(steps), expected);
    // The titles are fixed; only the statuses vary with the state.
    QCOMPARE(steps[0].title, u"Bluetooth connected"_s);
    QCOMPARE(steps[1].title, u"Amp responded"_s);
    QCOMPARE(steps[2].title, u"Loading tone"_s);
}

// The title embeds the amp name from the state verbatim, markup included, in each connecting
// phase, and is empty while scanning or disconnected.
void TestConnectionSteps::titleNamesTheAmpBeingConnected()
{
    QCOMPARE(ConnectionStepsView::title(Conn::connecting(u"Stage <b>amp</b>"_s)),
        u"Connecting to Stage <b>amp</b>"_s);
    QCOMPARE(ConnectionStepsView::title(Conn::waitingForAmp(u"Zozav 2"_s)), u"Connecting to Zozav 2"_s);
    QCOMPARE(ConnectionStepsView::title(Conn::connected(u"Zozav GO"_s)), u"Connecting to Zozav GO"_s);
    QVERIFY(ConnectionStepsView::title(Conn::scanning()).isEmpty());
    QVERIFY(ConnectionStepsView::title(Conn::disconnected()).isEmpty());
}

// A saved amp that is not advertising keeps the manager waiting; the stuck hint must appear 15 s
// into that wait and not before.
void TestConnectionSteps::stuckHintAfterFifteenSecondsOfWaiting()
{
    // The saved record's name, "Stage amp", is what the title shows, not the advertised "Zozav
    // 40".
    ViewFixture f(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage amp"_s });
    f.central->addAmp(ampId, u"Zozav 40"_s);
    // Without advertising the link cannot progress, so the state stays waitingForAmp.
    f.central->setAdvertising(ampId, false);
    ConnectionStepsView steps;
    steps.start(f.environment);
    // A short run lets the manager reach the waiting state before anything is checked.
    f.run(0.1);
    QCOMPARE(f.manager->state().connection, Conn::waitingForAmp(u"Stage amp"_s));
    QCOMPARE(steps.title(), u"Connecting to Stage amp"_s);
    // Created after the set-up, so it counts only hint changes from here on.
    QSignalSpy hint(&steps, &ConnectionStepsView::hintChanged);

    // 0.1 + 14.8 = 14.9 s since start, just short of 15 s, so no hint yet.
    f.run(14.8);
    QVERIFY(steps.hintText().isEmpty());
    QCOMPARE(hint.count(), 0);
    // Now 15.1 s: exactly one hintChanged and the stuck text.
    f.run(0.2);
    QVERIFY(steps.showStuckHint());
    QCOMPARE(steps.hintText(), stuckText);
    QCOMPARE(hint.count(), 1);
    // It stays while the connection value does not change.
    f.run(60);
    QCOMPARE(steps.hintText(), stuckText);
}

void TestConnectionSteps::slowHintUnlessTheAmpAnswers_data()
{
    // answerAfter is the amp's response delay in seconds; the slow hint appears only if the amp is
    // still silent 6 s after the link comes up.
    QTest::addColumn<double>("answerAfter");
    QTest::addColumn<bool>("slowHint");
    QTest::newRow("answers at 3 s") << 3.0 << false;
    QTest::newRow("answers at 5.5 s") << 5.5 << false;
    QTest::newRow("silent for 8 s") << 8.0 << true;
}

// Connects to a slow amp, then checks the slow hint just before and just after 6 s, and that it
// stays shown once the amp answers.
void TestConnectionSteps::slowHintUnlessTheAmpAnswers()
{
    QFETCH(double, answerAfter);
    QFETCH(bool, slowHint);
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s, slowAmp(answerAfter));
    ConnectionStepsView steps;
    steps.start(f.environment);
    f.manager->startScanning();
    f.run();
    f.manager->connect(*f.device(ampId));
    // 0.05 s is enough to connect but shorter than every row's delay, so there is no contact yet.
    f.run(0.05);
    QVERIFY(f.manager->state().connection.isConnected());
    QVERIFY(!f.manager->state().ampContactMade);
    QCOMPARE(statuses(steps.steps()->steps()),
        (QList<Status> { Status::Completed, Status::InProgress, Status::Waiting }));

    // About 5.95 s after connecting: no hint in any row.
    f.run(5.9);
    QVERIFY(!steps.showSlowHint());
    // About 6.15 s. The 3 s and 5.5 s amps have answered, so there is no hint; the 8 s amp has
    // not, so it is shown.
    f.run(0.2);
    QCOMPARE(steps.showSlowHint(), slowHint);
    QCOMPARE(steps.hintText(), slowHint ? slowText : QString());
    // Once shown, the hint stays after the amp answers: contact alone does
    // not restart the timer.
    f.run(3.0);
    // About 9.15 s has passed, beyond the longest delay of 8 s, so every row now has contact.
    QVERIFY(f.manager->state().ampContactMade);
    QCOMPARE(steps.showSlowHint(), slowHint);
    // The link is up, so the stuck hint never shows here.
    QVERIFY(!steps.showStuckHint());
}

// Shows that the stuck hint goes as soon as the connection value changes, and that the slow-hint
// timing then starts from the new value.
void TestConnectionSteps::aNewConnectionValueClearsTheHint()
{
    ViewFixture f(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage amp"_s });
    // A 20 s response delay keeps the amp silent through the 6 s slow-hint window after it
    // connects.
    f.central->addAmp(ampId, u"Zozav 40"_s, slowAmp(20));
    f.central->setAdvertising(ampId, false);
    ConnectionStepsView steps;
    steps.start(f.environment);
    // 15.1 s of waiting for a silent, non-advertising amp brings up the stuck hint.
    f.run(15.1);
    QVERIFY(steps.showStuckHint());

    // The amp wakes up: connected, the stuck hint goes at once and the slow
    // rule starts from there.
    f.central->setAdvertising(ampId, true);
    f.run(0.05);
    QVERIFY(f.manager->state().connection.isConnected());
    QVERIFY(!steps.showStuckHint());
    QVERIFY(steps.hintText().isEmpty());
    // 6 s after connecting, with no answer until 20 s, the slow hint appears.
    f.run(6.0);
    QCOMPARE(steps.hintText(), slowText);
    QVERIFY(!steps.showStuckHint());
}

// hintText takes the slow flag first and the stuck flag second; whenever stuck is set its text
// wins, and with neither set the text is empty.
void TestConnectionSteps::theStuckHintWinsOverTheSlowOne()
{
    QCOMPARE(ConnectionStepsView::hintText(true, true), stuckText);
    QCOMPARE(ConnectionStepsView::hintText(true, false), slowText);
    QCOMPARE(ConnectionStepsView::hintText(false, true), stuckText);
    QVERIFY(ConnectionStepsView::hintText(false, false).isEmpty());
}

// forgetAmp only emits forgetAmpRequested: the saved amp stays and the manager keeps waiting for
// it.
void TestConnectionSteps::forgetAmpIsTheOnlyOutput()
{
    ViewFixture f(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage amp"_s });
    f.central->addAmp(ampId, u"Zozav 40"_s);
    f.central->setAdvertising(ampId, false);
    ConnectionStepsView steps;
    steps.start(f.environment);
    f.run();
    QSignalSpy forget(&steps, &ConnectionStepsView::forgetAmpRequested);
    steps.forgetAmp();
    QCOMPARE(forget.count(), 1);
    // The panel itself tells no service.
    f.run();
    // The saved record is still there after the request.
    QVERIFY(f.savedAmps.amp);
    QVERIFY(f.manager->state().connection.isWaitingForAmp());
}

// Checks that the step list reports progress by changing single rows, never by a reset, and that
// the connector roles end up right once all steps are complete.
void TestConnectionSteps::rowsChangeOneByOne()
{
    ViewFixture f;
    f.central->addAmp(ampId, u"Zozav 40"_s, slowAmp(1.0));
    ConnectionStepsView steps;
    // Attached before start, so the model tester checks the initial fill as well as every later
    // change.
    QAbstractItemModelTester tester(steps.steps(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    steps.start(f.environment);
    // All three rows exist as soon as start returns.
    QCOMPARE(steps.steps()->rowCount(), 3);
    QSignalSpy reset(steps.steps(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(steps.steps(), &QAbstractItemModel::dataChanged);

    f.manager->startScanning();
    f.run();
    // Scanning leaves every step waiting, so no row changes.
    QCOMPARE(changed.count(), 0);
    f.manager->connect(*f.device(ampId));
    // 5 s covers the 1 s response delay and the tone load.
    f.run(5.0);
    QVERIFY(f.manager->state().amp == AmpViewState::Loaded);
    QCOMPARE(reset.count(), 0);
    // Each of the three rows must change at least once on its way to completion.
    QVERIFY(changed.count() >= 3);
    // Each change names one row.
    for (const auto &arguments : changed) {
        // Only changes with an empty role list are checked; each must start and end on the same
        // row.
        if (arguments.at(2).value<QList<int>>().isEmpty())
            QCOMPARE(arguments.at(0).toModelIndex().row(), arguments.at(1).toModelIndex().row());
    }
    const QModelIndex last = steps.steps()->index(2);
    // Once complete, the first row's upper connector and the last row's lower one have opacity 0,
    // the middle row's connectors 1, and the last row shows a checkmark in the theme's green.
    QCOMPARE(last.data(ConnectionStepList::ShowsCheckmarkRole).toBool(), true);
    QCOMPARE(last.data(ConnectionStepList::LowerConnectorOpacityRole).toDouble(), 0.0);
    QCOMPARE(steps.steps()->index(0).data(ConnectionStepList::UpperConnectorOpacityRole).toDouble(), 0.0);
    QCOMPARE(steps.steps()->index(1).data(ConnectionStepList::UpperConnectorOpacityRole).toDouble(), 1.0);
    QCOMPARE(steps.steps()->index(1).data(ConnectionStepList::LowerConnectorOpacityRole).toDouble(), 1.0);
    QCOMPARE(
        last.data(ConnectionStepList::ConnectorColorRole).value<QColor>(), f.environment.theme().green());
}

QTEST_GUILESS_MAIN(TestConnectionSteps)
#include "tst_connectionsteps.moc"
