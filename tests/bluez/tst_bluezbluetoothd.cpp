// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What bluetoothd does that a kinder stand-in would not, and what the
// application makes of it, over its real Bluetooth stack: attributes
// resolved before their objects exist, a daemon that dies and comes back,
// connects refused for good or for the moment, and devices remembered but
// switched off.  Each test function (and row) runs in a process of its own.
#include "BluezStackFixture.h"
#include "QtBluetoothPeripheral.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = BluezStackFixture::waitMs;

} // namespace

class TestBluezBluetoothd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void servicesResolvedBeforeTheirObjectsStillConnects();
    void aServiceMissedGetsOneNewLink_data();
    void aServiceMissedGetsOneNewLink();
    void bluetoothdDyingEndsTheLinkUntilItIsBack();
    void aLastingRefusalEndsTheConnect_data();
    void aLastingRefusalEndsTheConnect();
    void anAmpOutOfRangeIsWaitedFor();
    void aRememberedAmpSwitchedOffIsNotListed_data();
    void aRememberedAmpSwitchedOffIsNotListed();

private:
    BluezStackFixture f;
};

void TestBluezBluetoothd::initTestCase()
{
    QVERIFY2(f.start(), qPrintable(f.standIn.errorString()));
}

void TestBluezBluetoothd::cleanupTestCase()
{
    f.manager.reset();
    QCoreApplication::processEvents();
    const std::optional<int> code = f.standIn.stop();
    QVERIFY2(code == 0, f.standIn.errorOutput().constData());
}

void TestBluezBluetoothd::servicesResolvedBeforeTheirObjectsStillConnects()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    // bluetoothd's race: "ServicesResolved" half a second before the GATT
    // objects are on the bus.
    QVERIFY(f.standIn.lateAttributes(address, 0.5));
    QVERIFY(f.makeManager());

    QVERIFY(f.scanAndConnect(address));
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    QCOMPARE(f.manager->lastErrorText(), QString());
    QVERIFY(f.log.named(u"connection"_s, u"disconnected"_s).isEmpty());
    QCOMPARE(f.standIn.requests(address).count(u"Connect"_s), 1);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezBluetoothd::aServiceMissedGetsOneNewLink_data()
{
    QTest::addColumn<int>("lateLinks"); // links on which the objects come too late
    QTest::addColumn<bool>("connects");
    QTest::newRow("there on the new link") << 1 << true;
    QTest::newRow("late on every link") << -1 << false;
}

void TestBluezBluetoothd::aServiceMissedGetsOneNewLink()
{
    QFETCH(int, lateLinks);
    QFETCH(bool, connects);
    const QString address = BluezStackFixture::address(u"Zozav GO"_s);
    // The GATT objects come later than the application waits for them.
    QVERIFY(f.standIn.lateAttributes(address, QtBluetoothPeripheral::serviceObjectsTimeout + 3.0, lateLinks));
    QVERIFY(f.makeManager());
    f.manager->startScanning();
    QTRY_VERIFY_WITH_TIMEOUT(f.device(address).has_value(), waitMs);

    QList<std::optional<ZozavTransportError>> outcomes;
    f.manager->connect(*f.device(address),
        [&outcomes](const std::optional<ZozavTransportError> &error) { outcomes.append(error); });
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, waitMs);
    if (connects) {
        QVERIFY(!outcomes.first().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
        QCOMPARE(f.manager->lastErrorText(), QString());
    } else {
        QVERIFY(outcomes.first().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(f.manager->state().connection.isDisconnected(), waitMs);
        QCOMPARE(f.manager->lastErrorText(), u"Zozav service not found"_s);
    }
    // The link that missed them was made once more, and only once.
    const QStringList requests = f.standIn.requests(address);
    QVERIFY2(requests.count(u"Connect"_s) == 2, qPrintable(requests.join(u", ")));
}

void TestBluezBluetoothd::bluetoothdDyingEndsTheLinkUntilItIsBack()
{
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));

    // The daemon dies: its name leaves the bus, and not one signal says so.
    QVERIFY(f.standIn.stopDaemon());
    QTRY_VERIFY_WITH_TIMEOUT(!f.log.named(u"connection"_s, u"disconnected"_s).isEmpty(), waitMs);
    const auto dropped = f.log.named(u"connection"_s, u"disconnected"_s).first();
    QCOMPARE(dropped.fields.value(u"user_initiated"_s), u"false"_s);
    QCOMPARE(dropped.fields.value(u"reason"_s), u"error"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.central->state(), ZozavCentralState::Unsupported, waitMs);
    QVERIFY(f.manager->state().connection.isDisconnected());
    QVERIFY(!f.manager->ampToneModel()->isToneLoaded());

    // Restarted, it remembers the amp, and the link comes back on its own.
    QVERIFY(f.standIn.clearRecords(address));
    QVERIFY(f.standIn.startDaemon());
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
    QVERIFY(f.standIn.requests(address).contains(u"Connect"_s));

    // Edits reach the amp again.
    const QString dspId = f.manager->ampToneModel()->effectSlots().at(3).dspId;
    f.manager->setParameter(dspId, 1, 0.8125f);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto tone = f.ampTone(address);
            if (!tone)
                return false;
            for (const ZozavTonePayload::Effect &effect : tone->sigpath) {
                if (effect.dspId == dspId && effect.params.size() > 1)
                    return effect.params.at(1).value == 0.8125f;
            }
            return false;
        }(),
        waitMs);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezBluetoothd::aLastingRefusalEndsTheConnect_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not supported") << u"org.bluez.Error.NotSupported"_s << u"Operation is not supported"_s
                                   << u"Connection failed: the connection is not supported"_s;
    QTest::newRow("authentication") << u"org.bluez.Error.AuthenticationFailed"_s << u"Authentication Failed"_s
                                    << u"Connection failed: authentication failed"_s;
    QTest::newRow("refused by the amp") << u"org.bluez.Error.Failed"_s << u"le-connection-refused"_s
                                        << u"Connection failed: le-connection-refused"_s;
}

void TestBluezBluetoothd::aLastingRefusalEndsTheConnect()
{
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString address = BluezStackFixture::address(u"Zozav GO"_s);
    QVERIFY(f.standIn.refuseConnectsWith(address, -1, error, text));
    QVERIFY(f.makeManager());
    f.manager->startScanning();
    QTRY_VERIFY_WITH_TIMEOUT(f.device(address).has_value(), waitMs);

    f.manager->connect(*f.device(address));
    QTRY_VERIFY_WITH_TIMEOUT(f.manager->state().connection.isDisconnected(), waitMs);
    QCOMPARE(f.manager->lastErrorText(), shown);
    // Asked once, not again and again.
    QCOMPARE(f.standIn.requests(address).count(u"Connect refused"_s), 1);
    QCOMPARE(f.manager->connectedAmpModel(), ZozavAmpModel::Unknown);
}

void TestBluezBluetoothd::anAmpOutOfRangeIsWaitedFor()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    // Remembered by both, switched off; bluetoothd gives each connect up
    // quickly here.
    BluezStandInTimings timings;
    timings.outOfRange = 0.3;
    QVERIFY(f.standIn.setTimings(timings));
    QVERIFY(f.standIn.remember(address));
    QVERIFY(f.standIn.switchAmp(address, false));
    f.savedAmps.amp = ZozavSavedAmp { address, u"Zozav 2"_s };
    QVERIFY(f.makeManager());

    // Each connect bluetoothd gives up is made again: the amp is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(f.standIn.requests(address).count(u"Connect"_s) >= 2, waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::waitingForAmp(u"Zozav 2"_s));
    QCOMPARE(f.manager->lastErrorText(), QString());

    QVERIFY(f.standIn.switchAmp(address, true));
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    QCOMPARE(f.manager->lastErrorText(), QString());
}

void TestBluezBluetoothd::aRememberedAmpSwitchedOffIsNotListed_data()
{
    QTest::addColumn<bool>("knownBeforeTheScan");
    QTest::newRow("known before the scan") << true;
    // Its object appears while the scan runs, without a signal strength
    // (as when bluetoothd reads it back from its store).
    QTest::newRow("known during the scan") << false;
}

void TestBluezBluetoothd::aRememberedAmpSwitchedOffIsNotListed()
{
    QFETCH(bool, knownBeforeTheScan);
    const QString off = BluezStackFixture::address(u"Zozav 40"_s);
    // bluetoothd remembers the Zozav 40 from an earlier session; it is off.
    QVERIFY(f.standIn.switchAmp(off, false));
    if (knownBeforeTheScan)
        QVERIFY(f.standIn.remember(off));
    QVERIFY(f.makeManager());

    f.manager->startScanning();
    QTRY_VERIFY_WITH_TIMEOUT(f.device(BluezStackFixture::address(u"Zozav 2"_s)).has_value()
            && f.device(BluezStackFixture::address(u"Zozav GO"_s)).has_value(),
        waitMs);
    if (!knownBeforeTheScan)
        QVERIFY(f.standIn.remember(off));
    QVERIFY(!f.device(off).has_value());

    // Switched on, it advertises and is listed with what it is seen at.
    QVERIFY(f.standIn.switchAmp(off, true));
    QTRY_VERIFY_WITH_TIMEOUT(f.device(off).has_value(), waitMs);
    QCOMPARE(f.device(off)->rssi, -67);
    QCOMPARE(f.manager->discoveredDevices().last().id, off);
}

QTEST_MAIN(TestBluezBluetoothd)
#include "tst_bluezbluetoothd.moc"
