// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Scanning, connecting, the GATT set-up and the ends of a link, over the
// application's real Bluetooth stack against the BlueZ stand-in.  Each test
// function (and row) runs in a process of its own.
#include "BluezStackFixture.h"
#include "ToneSendHelpers.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The timeout, in milliseconds, for every QTRY_ wait in this file, taken from the fixture so all
// the BlueZ tests wait alike.
constexpr int waitMs = BluezStackFixture::waitMs;

// Every write the amp took was a write without response of one piece.
QStringList badWrites(const QStringList &requests)
{
    // Each request is a space-separated record; only those starting with WriteValue are checked,
    // and one is kept as bad unless field 1 is FFC1, field 2 is command and field 3, the length,
    // is at most 20. For example "WriteValue FFC1 command 20" passes and "WriteValue FFC1 command
    // 21" is kept. A missing field 1 or 2 reads as an empty string and so counts as bad.
    QStringList bad;
    for (const QString &request : requests) {
        if (!request.startsWith(u"WriteValue"_s))
            continue;
        const QStringList parts = request.split(u' ');
        if (parts.value(1) != u"FFC1"_s || parts.value(2) != u"command"_s || parts.value(3).toInt() > 20)
            bad.append(request);
    }
    // An empty list means every write passed, which is what the tests compare against with
    // QStringList().
    return bad;
}

} // namespace

// Each private slot is one test. Since each function runs in a process of its own, f starts fresh
// for every test, so a test can set saved amps, refusals or the MTU before it calls makeManager.
class TestBluezLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scansAndConnectsToEachModel_data();
    void scansAndConnectsToEachModel();
    void setsUpTheAmpsAttributes();
    void anAmpThatDropsTheLinkIsReconnected();
    void aUserDisconnectStaysDown();
    void anAdapterSwitchedOffAndOnReconnects();
    void aRefusedConnectIsTriedAgain();
    void theRememberedAmpReconnectsAtStartUp();

private:
    BluezStackFixture f;
};

void TestBluezLink::initTestCase()
{
    QVERIFY2(f.start(), qPrintable(f.standIn.errorString()));
}

void TestBluezLink::cleanupTestCase()
{
    f.manager.reset();
    QCoreApplication::processEvents();
    const std::optional<int> code = f.standIn.stop();
    QVERIFY2(code == 0, f.standIn.errorOutput().constData());
}

void TestBluezLink::scansAndConnectsToEachModel_data()
{
    // Each row gives the name an amp advertises and the model the manager must report for it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << ZozavAmpModel::Zozav2;
    QTest::newRow("Zozav GO") << u"Zozav GO"_s << ZozavAmpModel::ZozavGO;
    QTest::newRow("Zozav 40") << u"Zozav 40"_s << ZozavAmpModel::Zozav40;
}

void TestBluezLink::scansAndConnectsToEachModel()
{
    QFETCH(QString, name);
    QFETCH(ZozavAmpModel, model);
    const QString address = BluezStackFixture::address(name);
    QVERIFY(f.makeManager());
    // The adapter must already report power before any scan is started.
    QCOMPARE(f.central->state(), ZozavCentralState::PoweredOn);

    // Scanning shows in the state at once; discovery comes later, and the wait ends only when all
    // three default amps are listed.
    f.manager->startScanning();
    QVERIFY(f.manager->state().connection.isScanning());
    QTRY_COMPARE_WITH_TIMEOUT(f.manager->discoveredDevices().size(), 3, waitMs);
    // Each default amp is listed under its advertised name, with the model derived from that name.
    for (const BluezStandIn::Amp &amp : BluezStandIn::defaultAmps()) {
        const auto listed = f.device(amp.address);
        QVERIFY2(listed, qPrintable(amp.name));
        QCOMPARE(listed->name, amp.name);
        QCOMPARE(listed->model, zozavAmpModelFromName(amp.name));
    }

    // Connecting shows at once as connecting to that name; being ready, connected and knowing the
    // model only follow after the link is set up.
    f.manager->connect(*f.device(address));
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connecting(name));
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(name));
    QCOMPARE(f.manager->connectedAmpModel(), model);
    // The serial number is read separately, so it gets a wait of its own even after the link is
    // ready.
    QTRY_COMPARE_WITH_TIMEOUT(f.manager->serialNumberText(), f.standIn.serialNumber(address), waitMs);
    const auto tone = f.ampTone(address);
    QVERIFY(tone);
    QCOMPARE(f.manager->ampToneModel()->toneName(), tone->meta.name);
    QVERIFY(ToneSendHelpers::chainHoldsTone(f.manager->ampToneModel()->effectSlots(), *tone));
    // Connecting remembers the amp by address and name.
    QVERIFY(f.savedAmps.amp);
    QCOMPARE(f.savedAmps.amp->uuid, address);
    QCOMPARE(f.savedAmps.amp->name, name);
    QCOMPARE(f.manager->lastErrorText(), QString());
    QCOMPARE(f.standIn.issues(address), QStringList());
    QCOMPARE(badWrites(f.standIn.requests(address)), QStringList());
}

void TestBluezLink::setsUpTheAmpsAttributes()
{
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));

    // Exactly one services discovery is logged, listing the two public services.
    const auto services = f.log.named(u"gatt"_s, u"services_discovered"_s);
    QCOMPARE(services.size(), 1);
    QCOMPARE(services.first().fields.value(u"public_service_count"_s), u"2"_s);
    QCOMPARE(services.first().fields.value(u"public_services"_s), u"180A,180F"_s);
    // (In whatever order QtBluetooth lists them.)
    QStringList publicCharacteristics;
    // Each characteristics entry is turned into "service:sorted list", for example "180F:2A19",
    // and the whole list is then sorted, so neither the order of the services nor that of their
    // characteristics matters.
    for (const auto &entry : f.log.named(u"gatt"_s, u"characteristics_discovered"_s)) {
        QStringList listed = entry.fields.value(u"public_characteristics"_s).split(u',');
        listed.sort();
        publicCharacteristics.append(entry.fields.value(u"service_uuid"_s) + u':' + listed.join(u','));
    }
    publicCharacteristics.sort();
    QCOMPARE(publicCharacteristics, QStringList({ u"180A:2A24,2A29"_s, u"180F:2A19"_s }));
    // The ready event is logged exactly once, so the set-up did not run twice.
    QCOMPARE(f.log.named(u"connection"_s, u"ready"_s).size(), 1);

    // The amp saw notifications switched on for both of its notify
    // characteristics and each readable characteristic read once.
    QStringList requests;
    // The wait ends once ReadValue 2A19 appears, and the assignment in the condition leaves
    // requests holding that last snapshot for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((requests = f.standIn.requests(address)).contains(u"ReadValue 2A19"_s), waitMs);
    // Each expected request must appear exactly once, so a missing request and a repeated one both
    // fail.
    for (const QString &expected : { u"Connect"_s, u"StartNotify FFC2"_s, u"StartNotify FFCA"_s,
             u"ReadValue FFCA"_s, u"ReadValue 2A29"_s, u"ReadValue 2A24"_s, u"ReadValue 2A19"_s })
        QVERIFY2(requests.count(expected) == 1, qPrintable(expected + u" in "_s + requests.join(u", "_s)));
    // Notifications on FFC2 are switched on before the first 20-byte command write; if that write
    // is missing, indexOf gives -1 and the check fails.
    QVERIFY(requests.indexOf(u"StartNotify FFC2"_s) < requests.indexOf(u"WriteValue FFC1 command 20"_s));
    QCOMPARE(badWrites(requests), QStringList());
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezLink::anAmpThatDropsTheLinkIsReconnected()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    // The records are cleared before the drop, so the requests read later hold only the drop and
    // what followed it.
    QVERIFY(f.standIn.clearRecords(address));
    // Records every stateChanged from here on, to show that the manager reported the drop and the
    // return.
    QSignalSpy states(f.manager.get(), &ZozavBLEManager::stateChanged);

    QVERIFY(f.standIn.dropLink(address));
    QTRY_VERIFY_WITH_TIMEOUT(!f.log.named(u"connection"_s, u"disconnected"_s).isEmpty(), waitMs);
    const auto dropped = f.log.named(u"connection"_s, u"disconnected"_s).first();
    QCOMPARE(dropped.fields.value(u"user_initiated"_s), u"false"_s);

    // Back on its own, with a new link and the amp's tone read again.
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QVERIFY(!states.isEmpty());
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    const QStringList requests = f.standIn.requests(address);
    // With the records cleared, the only Connect is the reconnect, and it must come after the
    // drop; a missing Connect gives -1 and fails.
    QVERIFY2(requests.indexOf(u"link dropped"_s) < requests.indexOf(u"Connect"_s),
        qPrintable(requests.join(u", "_s)));
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezLink::aUserDisconnectStaysDown()
{
    const QString address = BluezStackFixture::address(u"Zozav GO"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    // Clearing the records makes any later Connect a sign of a reconnect.
    QVERIFY(f.standIn.clearRecords(address));

    f.manager->disconnect();
    QVERIFY(f.manager->state().connection.isDisconnected());
    QTRY_VERIFY_WITH_TIMEOUT(f.standIn.requests(address).contains(u"Disconnect"_s), waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!f.log.named(u"connection"_s, u"disconnected"_s).isEmpty(), waitMs);
    QCOMPARE(
        f.log.named(u"connection"_s, u"disconnected"_s).first().fields.value(u"user_initiated"_s), u"true"_s);
    // The disconnect report has been handled (its log entry is written after
    // it), and no reconnect followed it: that would show as waiting for the amp.
    QVERIFY(f.manager->state().connection.isDisconnected());
    // The model is back to Unknown and the tone unloaded, so nothing from the old link is left.
    QCOMPARE(f.manager->connectedAmpModel(), ZozavAmpModel::Unknown);
    QVERIFY(!f.standIn.requests(address).contains(u"Connect"_s));
    QVERIFY(!f.manager->ampToneModel()->isToneLoaded());
}

void TestBluezLink::anAdapterSwitchedOffAndOnReconnects()
{
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));

    // Switching the adapter off must show as PoweredOff, end the connection and unload the tone.
    QVERIFY(f.standIn.setPowered(false));
    QTRY_COMPARE_WITH_TIMEOUT(f.central->state(), ZozavCentralState::PoweredOff, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!f.manager->state().connection.isConnected(), waitMs);
    QVERIFY(!f.manager->ampToneModel()->isToneLoaded());
    // A scan asked for while the adapter is off does not run; it only sets the error text.
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    QVERIFY(f.savedAmps.amp); // the amp is not forgotten

    // When power comes back, the remembered amp is reconnected without any call to startScanning.
    QVERIFY(f.standIn.setPowered(true));
    QTRY_COMPARE_WITH_TIMEOUT(f.central->state(), ZozavCentralState::PoweredOn, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezLink::aRefusedConnectIsTriedAgain()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.standIn.refuseConnects(address, 1));
    QSignalSpy errors(f.manager.get(), &ZozavBLEManager::lastErrorChanged);

    // scanAndConnect still succeeds, because the manager tries again after the refusal.
    QVERIFY(f.scanAndConnect(address));
    // The records show one refusal followed by one accepted Connect.
    const QStringList requests = f.standIn.requests(address);
    QCOMPARE(requests.count(u"Connect refused"_s), 1);
    QCOMPARE(requests.count(u"Connect"_s), 1);
    QVERIFY(requests.indexOf(u"Connect refused"_s) < requests.indexOf(u"Connect"_s));
    // The refusal passed: the user never saw a failure.
    QCOMPARE(f.manager->lastErrorText(), QString());
    // No disconnect is logged, because the refused attempt never made a link.
    QVERIFY(f.log.named(u"connection"_s, u"disconnected"_s).isEmpty());
}

void TestBluezLink::theRememberedAmpReconnectsAtStartUp()
{
    const QString address = BluezStackFixture::address(u"Zozav GO"_s);
    // The saved amp is set before makeManager, so the new manager starts out already aiming at it
    // by name.
    f.savedAmps.amp = ZozavSavedAmp { address, u"Zozav GO"_s };
    QVERIFY(f.makeManager());
    QCOMPARE(f.manager->state().connection.name(), u"Zozav GO"_s);

    // No scan: the manager reconnects as soon as the radio is on.
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav GO"_s));
    QCOMPARE(f.manager->connectedAmpModel(), ZozavAmpModel::ZozavGO);
    // No device was discovered, which shows that the reconnect came without a scan.
    QVERIFY(f.manager->discoveredDevices().isEmpty());
    QCOMPARE(f.standIn.issues(address), QStringList());
}

// QTEST_MAIN gives the test its own main with an application object; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestBluezLink)
#include "tst_bluezlink.moc"
