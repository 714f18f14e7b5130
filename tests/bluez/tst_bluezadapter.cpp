// How QtBluetooth finds the stand-in's bluetoothd and its adapter: by the
// release the stand-in tells, and an adapter that appears after the
// application started (a dongle plugged in late).  Each test runs in a
// process of its own and starts its own stand-in.
#include "BluezStackFixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestBluezAdapter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aScanFindsAnAdapterPluggedInLate();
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

    // QtBluetooth does not announce the new adapter: the central stays
    // unsupported until a scan looks again.
    QVERIFY(f.standIn.plugInAdapter());
    QVERIFY(f.standIn.requests(address).isEmpty());
    QCOMPARE(f.central->state(), ZozavCentralState::Unsupported);

    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), QString());
    QCOMPARE(f.central->state(), ZozavCentralState::PoweredOn);
    QVERIFY(f.manager->state().connection.isScanning());
    QTRY_VERIFY_WITH_TIMEOUT(f.device(address).has_value(), BluezStackFixture::waitMs);
    f.manager->connect(*f.device(address));
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), BluezStackFixture::waitMs);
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
