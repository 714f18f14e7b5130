// A Bluetooth adapter that appears after the application started (a dongle
// plugged in late), over the real Bluetooth stack against the BlueZ stand-in
// started without an adapter.  Runs in a process of its own.
#include "BluezStackFixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestBluezAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aScanFindsAnAdapterPluggedInLate();

private:
    BluezStackFixture f;
};

void TestBluezAdapter::initTestCase()
{
    QVERIFY2(f.start({ u"--no-adapter"_s }), qPrintable(f.standIn.errorString()));
}

void TestBluezAdapter::cleanupTestCase()
{
    f.manager.reset();
    QCoreApplication::processEvents();
    const std::optional<int> code = f.standIn.stop();
    QVERIFY2(code == 0, f.standIn.errorOutput().constData());
}

void TestBluezAdapter::aScanFindsAnAdapterPluggedInLate()
{
    const QString address = BluezStackFixture::address(u"Zozav 2"_s);
    QVERIFY(f.makeManager());
    QCOMPARE(f.manager->central().state(), ZozavCentralState::unsupported);
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);

    // QtBluetooth does not announce the new adapter: the central stays
    // unsupported until a scan looks again.
    QVERIFY(f.standIn.plugInAdapter());
    QVERIFY(f.standIn.requests(address).isEmpty());
    QCOMPARE(f.manager->central().state(), ZozavCentralState::unsupported);

    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), QString());
    QCOMPARE(f.manager->central().state(), ZozavCentralState::poweredOn);
    QVERIFY(f.manager->state().connection.isScanning());
    QTRY_VERIFY_WITH_TIMEOUT(f.device(address).has_value(), BluezStackFixture::waitMs);
    f.manager->connect(*f.device(address));
    QTRY_VERIFY_WITH_TIMEOUT(f.isReady(), BluezStackFixture::waitMs);
    QCOMPARE(f.standIn.issues(address), QStringList());
}

QTEST_MAIN(TestBluezAdapter)
#include "tst_bluezadapter.moc"
