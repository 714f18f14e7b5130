// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the Bluetooth stack finds the stand-in's bluetoothd and its adapter:
// by the release the stand-in tells, and an adapter that appears after the
// application started (a dongle plugged in late, or bluetoothd slower than
// the login), goes or comes back.  Each test runs in a process of its own
// and starts its own stand-in.
#include "BluezStackFixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestBluezAdapter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aScanFindsAnAdapterPluggedInLate();
    void theRememberedAmpConnectsWhenTheAdapterAppears();
    void theCentralFollowsTheAdapterAwayAndBack();
    void theStandInPassesForBluetoothdWithoutTheSwitch();

private:
    BluezStackFixture f;
};

void TestBluezAdapter::cleanup()
{
    f.manager.reset();
    QCoreApplication::processEvents();
    const std::optional<int> code = f.standIn.stop();
    QVERIFY2(code == 0, f.standIn.errorOutput().constData());
}

void TestBluezAdapter::aScanFindsAnAdapterPluggedInLate()
{
    QVERIFY2(f.start({ u"--no-adapter"_s }), qPrintable(f.standIn.errorString()));
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QCOMPARE(f.central->state(), ZozavCentralState::Unsupported);
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);

    // A scan at once finds the adapter, before its announcement has arrived.
    QVERIFY(f.standIn.plugInAdapter());
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), QString());
    QCOMPARE(f.central->state(), ZozavCentralState::PoweredOn);
    QVERIFY(f.manager->state().connection.isScanning());
    QTRY_VERIFY_WITH_TIMEOUT(f.device(address).has_value(), BluezStackFixture::waitMs);
    f.manager->connect(*f.device(address));
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), BluezStackFixture::waitMs);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezAdapter::theRememberedAmpConnectsWhenTheAdapterAppears()
{
    QVERIFY2(f.start({ u"--no-adapter"_s }), qPrintable(f.standIn.errorString()));
    const QString address = BluezStackFixture::address(u"Zozav 40"_s);
    f.savedAmps.amp = ZozavSavedAmp { address, u"Zozav 40"_s };
    QVERIFY(f.makeManager());
    QCOMPARE(f.central->state(), ZozavCentralState::Unsupported);
    QVERIFY(!f.manager->state().connection.isConnected());

    // No scan: the amp reconnects as soon as there is an adapter.
    QVERIFY(f.standIn.plugInAdapter());
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), BluezStackFixture::waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
    QVERIFY(f.manager->discoveredDevices().isEmpty());
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezAdapter::theCentralFollowsTheAdapterAwayAndBack()
{
    QVERIFY2(f.start(), qPrintable(f.standIn.errorString()));
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));

    // The dongle is pulled out (or the machine suspends): no adapter, no link.
    QVERIFY(f.standIn.removeAdapter());
    QTRY_COMPARE_WITH_TIMEOUT(f.central->state(), ZozavCentralState::Unsupported, BluezStackFixture::waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.manager->state().connection.isDisconnected(), BluezStackFixture::waitMs);
    QVERIFY(!f.manager->ampToneModel()->isToneLoaded());
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    QVERIFY(f.savedAmps.amp); // the amp is not forgotten

    // Back in: the remembered amp reconnects on its own.
    QVERIFY(f.standIn.clearRecords(address));
    QVERIFY(f.standIn.plugInAdapter());
    QTRY_COMPARE_WITH_TIMEOUT(f.central->state(), ZozavCentralState::PoweredOn, BluezStackFixture::waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), BluezStackFixture::waitMs);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    QCOMPARE(f.standIn.requests(address).count(u"Connect"_s), 1);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

void TestBluezAdapter::theStandInPassesForBluetoothdWithoutTheSwitch()
{
    // QtBluetooth asks the program that owns "org.bluez" for its release;
    // the stand-in's answer alone selects the D-Bus backend (the kernel one
    // would fail every connect).
    QVERIFY2(f.start({}, false), qPrintable(f.standIn.errorString()));
    QVERIFY(qEnvironmentVariableIsEmpty("BLUETOOTH_FORCE_DBUS_LE_VERSION"));
    const QString address = BluezStackFixture::address(u"Zozav GO"_s);
    QVERIFY(f.makeManager());
    QVERIFY(f.scanAndConnect(address));
    QCOMPARE(f.manager->connectedAmpModel(), ZozavAmpModel::ZozavGO);
}

QTEST_MAIN(TestBluezAdapter)
#include "tst_bluezadapter.moc"
