// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Bluetooth manager's finer rules: start-up with a remembered amp, the
// known-device list, pending connects, stray platform reports, the framing
// and sequence of single commands, and the tone-read retry timer.
#include "BLEManagerFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "ZozavMessageEncoder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Exercises the Bluetooth manager against a simulated central on the fixture's virtual clock. Each
// slot builds a fresh BLEManagerFixture and drives it with manager calls, central state changes
// and run() steps. It then checks the manager's state, signals and log, and the calls and writes
// that the simulated central and peripheral recorded. ampId is the amp most tests add to the
// central. otherId is the remembered amp: absent from the central in one case, present without an
// advertised name in another. Data-driven slots take their rows from the matching _data function,
// which QtTest runs first.
const QString ampId = u"C0:FF:EE:00:00:02"_s;
const QString otherId = u"C0:FF:EE:00:00:09"_s;

} // namespace

class TestBLEManagerLink : public QObject
{
    Q_OBJECT

private slots:
    void startsWaitingForTheRememberedAmpAndReconnectsAtPowerOn();
    void scanningNeedsTheRadioAndListsKnownAmpsFirst();
    void observersHearOnlyRealChanges();
    void pendingConnectsEndWithTheReasonOfTheReset_data();
    void pendingConnectsEndWithTheReasonOfTheReset();
    void reportsWithoutALinkAreOnlyLogged();
    void singleCommandsAreFramedWithConsecutiveSequences();
    void aSilentAmpIsReconnectedOnTheTenthTick();
    void toneReadsRunOnceAtTheEarliestTimeAsked_data();
    void toneReadsRunOnceAtTheEarliestTimeAsked();
};

void TestBLEManagerLink::startsWaitingForTheRememberedAmpAndReconnectsAtPowerOn()
{
    // The central is powered on and an amp is remembered, but no peripheral exists yet, so the
    // manager can only wait for it, under its saved name.
    BLEManagerFixture f(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage Zozav 2"_s });
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::waitingForAmp(u"Stage Zozav 2"_s));
    f.central->addAmp(ampId, u"Zozav 2"_s);
    f.run(1.0);
    QVERIFY(f.central->calls().contains(u"connect %1"_s.arg(ampId)));
    // The connected state carries the saved name "Stage Zozav 2", not the advertised "Zozav 2".
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Stage Zozav 2"_s));
    // Seven slots show that the tone read at readiness finished within the one-second run.
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);

    // A remembered amp the system no longer knows is forgotten silently.
    BLEManagerFixture unknown(ZozavCentralState::PoweredOn, ZozavSavedAmp { otherId, u"Gone"_s });
    unknown.run();
    // The remembered entry is cleared because the central has no peripheral with otherId, yet no
    // error text is set.
    QVERIFY(!unknown.savedAmps.amp);
    QVERIFY(unknown.manager->state().connection.isDisconnected());
    QVERIFY(unknown.manager->lastErrorText().isEmpty());
}

void TestBLEManagerLink::scanningNeedsTheRadioAndListsKnownAmpsFirst()
{
    // The radio starts off, with otherId remembered under the name "Rehearsal amp".
    BLEManagerFixture f(ZozavCentralState::PoweredOff, ZozavSavedAmp { otherId, u"Rehearsal amp"_s });
    const auto held = f.central->addAmp(ampId, u"Zozav GO"_s);
    f.central->setSystemConnected(ampId, true);
    const auto remembered = f.central->addAmp(otherId, u"Zozav 40"_s);
    // The remembered peripheral advertises no name, so any listing of it must fall back to the
    // saved name.
    remembered->setName(std::nullopt);
    f.run();
    // No clears: a remembered amp is kept while the radio is off, unlike the unknown-amp case
    // above.
    QCOMPARE(f.savedAmps.clears, 0);

    QSignalSpy errorChanged(f.manager.get(), &ZozavBLEManager::lastErrorChanged);
    f.manager->startScanning();
    // The second call sets the same error text, so lastErrorChanged must stay at one emission and
    // no scan may reach the central.
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    QCOMPARE(errorChanged.size(), 1);
    QVERIFY(!f.central->isScanning());
    QVERIFY(f.central->violations().isEmpty());

    f.central->setState(ZozavCentralState::PoweredOn);
    f.run();
    // Power-on makes the manager connect the remembered amp; disconnecting first lets the scan
    // start from the disconnected state.
    f.manager->disconnect(); // the remembered amp is connecting by now
    f.manager->startScanning();
    QVERIFY(f.manager->lastErrorText().isEmpty());
    QVERIFY(f.manager->state().connection.isScanning());
    // Before any advertisement: the amp the system holds, then the remembered one.
    QCOMPARE(f.manager->discoveredDevices().size(), 2);
    // The amp the system already holds comes first, with rssi 0 because no advertisement has been
    // seen, and its model follows from the name "Zozav GO".
    QCOMPARE(f.manager->discoveredDevices().at(0).id, ampId);
    QCOMPARE(f.manager->discoveredDevices().at(0).rssi, 0);
    QCOMPARE(f.manager->discoveredDevices().at(0).model, ZozavAmpModel::ZozavGO);
    // The nameless remembered peripheral is listed under its saved name.
    QCOMPARE(f.manager->discoveredDevices().at(1).name, u"Rehearsal amp"_s);
    QCOMPARE(f.manager->discoveredDevices().at(1).rssi, 0);
    f.run();
    // Advertisements during the scan update the two entries instead of adding duplicates.
    QCOMPARE(f.manager->discoveredDevices().size(), 2);
    QVERIFY(f.central->calls().contains(u"scan [] duplicates=false"_s));

    // Connecting stops the scan first.
    f.manager->connect(f.manager->discoveredDevices().at(0));
    // connect() stops the scan before the connect begins, and the connecting state names the
    // chosen device.
    QVERIFY(!f.central->isScanning());
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connecting(u"Zozav GO"_s));
    Q_UNUSED(held);
}

void TestBLEManagerLink::observersHearOnlyRealChanges()
{
    BLEManagerFixture f;
    QSignalSpy errorChanged(f.manager.get(), &ZozavBLEManager::lastErrorChanged);
    // Setting the same error text twice must notify observers once.
    f.manager->setLastError(u"Connection failed"_s);
    f.manager->setLastError(u"Connection failed"_s);
    QCOMPARE(errorChanged.size(), 1);

    QSignalSpy toneChanged(f.manager.get(), &ZozavBLEManager::currentToneChanged);
    ToneReference tone;
    tone.id = u"local-1"_s;
    tone.name = u"First"_s;
    f.manager->setCurrentTone(tone);
    tone.name = u"Renamed"_s;
    // Same id with a new name: no second signal, yet the stored value is replaced, as the next
    // check shows.
    f.manager->setCurrentTone(tone);
    QCOMPARE(toneChanged.size(), 1);
    QCOMPARE(f.manager->currentTone()->name, u"Renamed"_s);
    // Clearing the tone is a real change and signals again.
    f.manager->setCurrentTone(std::nullopt);
    QCOMPARE(toneChanged.size(), 2);

    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    // Disconnecting while already disconnected must not emit stateChanged.
    f.manager->disconnect(); // already disconnected
    QCOMPARE(stateChanged.size(), 0);
}

void TestBLEManagerLink::pendingConnectsEndWithTheReasonOfTheReset_data()
{
    // ending picks how the pending connect ends: 0 the central fails with a message, 1 it fails
    // without one, 2 the radio turns off, 3 the user disconnects; lastError is the text left
    // afterwards, empty for 2 and 3.
    QTest::addColumn<int>("ending");
    QTest::addColumn<ZozavTransportError>("expected");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("failed connect") << 0
                                    << ZozavTransportError::connectionFailed(
                                           u"Peer removed pairing information"_s)
                                    << u"Peer removed pairing information"_s;
    QTest::newRow("failed connect without error")
        << 1 << ZozavTransportError::connectionFailed(u"Connection failed"_s) << u"Connection failed"_s;
    QTest::newRow("radio off") << 2 << ZozavTransportError::bluetoothUnavailable() << QString();
    QTest::newRow("user disconnect") << 3
                                     << ZozavTransportError::connectionFailed(
                                            u"Disconnected before transport became ready"_s)
                                     << QString();
}

void TestBLEManagerLink::pendingConnectsEndWithTheReasonOfTheReset()
{
    QFETCH(int, ending);
    QFETCH(ZozavTransportError, expected);
    QFETCH(QString, lastError);
    BLEManagerFixture f;
    f.central->addAmp(ampId, u"Zozav 2"_s);
    // A 0.5 s connect delay keeps the connect pending, so endings 2 and 3, applied right after
    // connect(), land before it completes.
    f.central->setConnectDelay(0.5);
    if (ending == 0)
        f.central->failNextConnect(u"Peer removed pairing information"_s);
    if (ending == 1)
        f.central->failNextConnect(std::nullopt);
    f.manager->startScanning();
    f.run();
    QList<std::optional<ZozavTransportError>> results;
    f.manager->connect(
        *f.device(ampId), [&](const std::optional<ZozavTransportError> &error) { results.append(error); });
    if (ending == 2)
        f.central->setState(ZozavCentralState::PoweredOff);
    if (ending == 3)
        f.manager->disconnect();
    f.run(2.0);

    QCOMPARE(results.size(), 1);
    QVERIFY(results.constFirst());
    QCOMPARE(*results.constFirst(), expected);
    QCOMPARE(f.manager->lastErrorText(), lastError);
    // Every ending leaves the manager disconnected, and the one connect call shows there was no
    // retry.
    QVERIFY(f.manager->state().connection.isDisconnected());
    // No retry follows a failed connect.
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 1);
}

void TestBLEManagerLink::reportsWithoutALinkAreOnlyLogged()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 2"_s);
    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    // Platform callbacks are injected directly, with no connect asked for by the manager.
    f.central->delegate()->centralManagerDidConnect(*f.central, peripheral);
    f.central->delegate()->centralManagerDidFailToConnect(*f.central, peripheral, u"nope"_s);
    f.central->delegate()->centralManagerDidDisconnectPeripheral(*f.central, peripheral, std::nullopt);
    f.run();
    QCOMPARE(stateChanged.size(), 0);
    QVERIFY(f.manager->lastErrorText().isEmpty());
    // Of the three reports, only the disconnect leaves a log entry; none changes state or sets an
    // error.
    QCOMPARE(f.log.names(), QStringList { u"connection/disconnected"_s });
    QVERIFY(peripheral->writes().isEmpty());
    QVERIFY(!f.central->calls().contains(u"connect %1"_s.arg(ampId)));
}

void TestBLEManagerLink::singleCommandsAreFramedWithConsecutiveSequences()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    SimulatedAmp *amp = peripheral->amp();
    QVERIFY(f.connectTo(ampId));
    // The request at readiness was the only single command so far.
    const quint8 first = ZozavMessageEncoder::nextSequence(amp->received(0x02, 0x01).constLast().sequence);

    peripheral->clearRecords();
    amp->clearRecords();
    // 0x3E = 62 requests, one full turn of the sequence counter.
    for (int i = 0; i < 0x3E; ++i)
        f.manager->sendToneRequest();
    f.run(0.1);
    QCOMPARE(peripheral->writes().size(), 0x3E);

    // The tone request's exact block, with its sequence byte.
    const QByteArray request = peripheral->writes().constFirst();
    // Block lengths: 7 + 9 + 2 + 1 + 4 + 1 + 35 + 1 = 60; the sequence byte sits at offset 18.
    QCOMPARE(request.size(), 60);
    QByteArray expected = QByteArray::fromHex("01fe000053fe3c") + QByteArray(9, '\0');
    expected += QByteArray::fromHex("f001") + char(first) + QByteArray::fromHex("01020100") + char(0x01);
    expected += QByteArray(35, '\0') + char(0xF7);
    QCOMPARE(request.toHex(), expected.toHex());
    const QList<SimulatedFrame> requests = amp->received(0x02, 0x01);
    QCOMPARE(requests.size(), 0x3E);
    for (int i = 0; i < 0x3E; ++i)
        QCOMPARE(requests.at(i).sequence, quint8((first - 1 + i) % 0x3E + 1));

    // Without a link nothing is written, but the counter goes on and
    // continues on the next link, which starts with nothing left over.
    f.manager->disconnect();
    f.run(1.0);
    peripheral->clearRecords();
    amp->clearRecords();
    // The 62 requests used first-1 as their last value, cyclically. This unwritten request still
    // takes first, so the readiness request on the next link must carry nextSequence(first).
    f.manager->sendToneRequest();
    f.run(0.1);
    QVERIFY(peripheral->writes().isEmpty());
    QVERIFY(f.connectTo(ampId));
    QCOMPARE(amp->received().constFirst().sequence, ZozavMessageEncoder::nextSequence(first));
    // The first frame on the new link is the readiness request; nothing queued while unlinked is
    // sent.
    QCOMPARE(amp->received().constFirst().sub, quint8(0x01));
    QVERIFY2(peripheral->violations().isEmpty(), qPrintable(peripheral->violations().join(u'\n')));
}

void TestBLEManagerLink::aSilentAmpIsReconnectedOnTheTenthTick()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    // A fault on every message toward the app keeps the amp silent, so no tone ever arrives.
    peripheral->amp()->faults().add({ .direction = SimulatedFault::Direction::toApp, .count = -1 });
    f.manager->startScanning();
    f.run();
    f.manager->connect(*f.device(ampId));
    f.run(0.1);
    QVERIFY(f.manager->state().connection.isConnected());

    // 0.1 + 8.95 puts the clock 9.05 s after connect(): nine ticks have passed with still only one
    // connect.
    f.run(8.95);
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 1);
    // One request at readiness, then one on every tick whose last request
    // is 2 s old: ticks 2, 4, 6 and 8.
    QCOMPARE(peripheral->amp()->received(0x02, 0x01).size(), 5);
    f.run(1.0);
    // The tenth tick cancels the silent link and connects again.
    QCOMPARE(f.central->calls().count(u"cancel %1"_s.arg(ampId)), 1);
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 2);
    QVERIFY(!f.manager->hasReceivedAnyData());
    // The end of the cancelled link does not undo the new attempt.
    f.run(0.5);
    QVERIFY(f.manager->state().connection.isConnected());
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 2);
    const auto ended = f.log.named(u"connection"_s, u"disconnected"_s);
    QCOMPARE(ended.size(), 1);
    // The single logged disconnect is the cancelled link's, marked as not user initiated, and the
    // new attempt still ends connected.
    QCOMPARE(ended.constFirst().fields.value(u"user_initiated"_s), u"false"_s);
}

void TestBLEManagerLink::toneReadsRunOnceAtTheEarliestTimeAsked_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    // Both orders must give the same result: one read at 0.25 s.
    QTest::newRow("later, then sooner") << 2.0 << 0.25;
    QTest::newRow("sooner, then later") << 0.25 << 2.0;
}

void TestBLEManagerLink::toneReadsRunOnceAtTheEarliestTimeAsked()
{
    QFETCH(double, first);
    QFETCH(double, second);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    // Two seconds more let the readiness read finish, so the count below starts from a settled
    // line.
    f.run(2.0);
    const qsizetype reads = amp->received(0x02, 0x01).size();

    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    f.manager->scheduleToneRefresh(first);
    f.manager->scheduleToneRefresh(second);
    f.run(0.24);
    QCOMPARE(amp->received(0x02, 0x01).size(), reads);
    f.run(0.02);
    // No read at 0.24 s, one by 0.26 s: the earlier time wins whatever the order.
    QCOMPARE(amp->received(0x02, 0x01).size(), reads + 1);
    f.run(3.0);
    // Three more seconds without a read show the 2 s request was absorbed, not run again.
    QCOMPARE(amp->received(0x02, 0x01).size(), reads + 1);
    QVERIFY(stateChanged.size() >= 1);
}

QTEST_GUILESS_MAIN(TestBLEManagerLink)
#include "tst_blemanagerlink.moc"
