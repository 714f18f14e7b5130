#include "ManualClock.h"
#include "QtBluetoothCentral.h"
#include "QtBluetoothPeripheral.h"

#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <optional>

// The QtBluetooth central on a machine without a Bluetooth adapter: it must
// say Bluetooth is unavailable, answer every request the seam's way (later,
// never inside the call) and never crash.
namespace {

struct Call
{
    QString what;
    ZozavPeripheralRef peripheral;
    std::optional<QString> error;
};

class RecordingDelegate final : public ZozavCentralDelegate, public ZozavPeripheralDelegate
{
public:
    QList<Call> calls;

    int count(const QString &what) const
    {
        return int(
            std::count_if(calls.cbegin(), calls.cend(), [&](const Call &c) { return c.what == what; }));
    }

    void centralManagerDidUpdateState(ZozavCentralManaging &) override { calls.append({ "state", {}, {} }); }
    void centralManagerDidDiscover(
        ZozavCentralManaging &, const ZozavPeripheralRef &p, const ZozavAdvertisement &, int) override
    {
        calls.append({ "discover", p, {} });
    }
    void centralManagerDidConnect(ZozavCentralManaging &, const ZozavPeripheralRef &p) override
    {
        calls.append({ "connect", p, {} });
    }
    void centralManagerDidFailToConnect(
        ZozavCentralManaging &, const ZozavPeripheralRef &p, const std::optional<QString> &error) override
    {
        calls.append({ "fail", p, error });
    }
    void centralManagerDidDisconnectPeripheral(
        ZozavCentralManaging &, const ZozavPeripheralRef &p, const std::optional<QString> &error) override
    {
        calls.append({ "disconnect", p, error });
    }

    void peripheralDidDiscoverServices(ZozavPeripheral &p, const std::optional<QString> &error) override
    {
        calls.append({ "services", p.shared_from_this(), error });
    }
    void peripheralDidDiscoverCharacteristics(
        ZozavPeripheral &p, const ZozavGattServiceRef &, const std::optional<QString> &error) override
    {
        calls.append({ "characteristics", p.shared_from_this(), error });
    }
    void peripheralDidUpdateNotificationState(
        ZozavPeripheral &p, const ZozavGattCharacteristicRef &, const std::optional<QString> &error) override
    {
        calls.append({ "notify", p.shared_from_this(), error });
    }
    void peripheralDidUpdateValue(
        ZozavPeripheral &p, const ZozavGattCharacteristicRef &, const std::optional<QString> &error) override
    {
        calls.append({ "value", p.shared_from_this(), error });
    }
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &p) override
    {
        calls.append({ "ready", p.shared_from_this(), {} });
    }
};

// A peripheral some other central made.
class ForeignPeripheral final : public ZozavPeripheral
{
public:
    QString identifier() const override { return QStringLiteral("AA:BB:CC:01:02:03"); }
    std::optional<QString> name() const override { return std::nullopt; }
    void discoverServices(const QStringList &) override { }
    void discoverCharacteristics(const QStringList &, const ZozavGattServiceRef &) override { }
    void setNotifyValue(bool, const ZozavGattCharacteristicRef &) override { }
    void readValue(const ZozavGattCharacteristicRef &) override { }
    int maximumWriteValueLength(ZozavWriteType) const override { return 20; }
    bool canSendWriteWithoutResponse() const override { return false; }
    void writeValue(const QByteArray &, const ZozavGattCharacteristicRef &, ZozavWriteType) override { }
};

const QString ampAddress = QStringLiteral("AA:BB:CC:01:02:03");

// Lets everything already posted run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestQtBluetoothCentral : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsUnsupportedLaterAndOnce();
    void scanningDoesNothing();
    void retrievesRememberedAmpByAddress_data();
    void retrievesRememberedAmpByAddress();
    void handsOutOneObjectPerDevice();
    void holdsNothingConnected();
    void connectFailsLaterWithReason();
    void cancelBeforeTheFailureIsACleanDisconnect();
    void cancelWithNothingOpenIsSilent();
    void ignoresPeripheralsItDidNotMake();
    void unlinkedPeripheralAnswersWithErrors();
    void centralGoneBeforeItsCallbacks();
    void delegateGoneBeforeItsCallbacks();
    void peripheralOutlivesCentral();
};

void TestQtBluetoothCentral::initTestCase()
{
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        QSKIP("This machine has a Bluetooth adapter; these tests are for one without.");
}

void TestQtBluetoothCentral::reportsUnsupportedLaterAndOnce()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QCOMPARE(central.state(), ZozavCentralState::Unsupported);
    QVERIFY(delegate.calls.isEmpty()); // never inside the constructor
    QTRY_COMPARE(delegate.count("state"), 1);
    settle();
    QCOMPARE(delegate.calls.size(), 1);
    QCOMPARE(central.state(), ZozavCentralState::Unsupported);
}

void TestQtBluetoothCentral::scanningDoesNothing()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QTRY_COMPARE(delegate.count("state"), 1);

    central.scanForPeripherals({}, false);
    central.scanForPeripherals({ QStringLiteral("FFC0") }, true);
    settle();
    central.stopScan();
    central.stopScan();
    clock.advance(60);
    settle();

    QCOMPARE(delegate.calls.size(), 1);
    QCOMPARE(central.state(), ZozavCentralState::Unsupported);
}

void TestQtBluetoothCentral::retrievesRememberedAmpByAddress_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("identifier"); // empty: no device
    QTest::newRow("address") << "AA:BB:CC:01:02:03"
                             << "AA:BB:CC:01:02:03";
    QTest::newRow("lower-case address") << "aa:bb:cc:01:02:03"
                                        << "AA:BB:CC:01:02:03";
    QTest::newRow("zero address") << "00:00:00:00:00:00" << QString();
    QTest::newRow("uuid never seen here") << "6F1B2C3D-0000-4000-8000-00805F9B34FB" << QString();
    QTest::newRow("garbage") << "not an amp" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestQtBluetoothCentral::retrievesRememberedAmpByAddress()
{
    QFETCH(QString, remembered);
    QFETCH(QString, identifier);
    ManualClock clock;
    QtBluetoothCentral central(clock);
    // Not powered on, and still the remembered amp is not lost.
    const QList<ZozavPeripheralRef> found = central.retrievePeripherals({ remembered });
    if (identifier.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->identifier(), identifier);
    QVERIFY(!found.first()->name().has_value());
    QVERIFY(!found.first()->services().has_value());
}

void TestQtBluetoothCentral::handsOutOneObjectPerDevice()
{
    ManualClock clock;
    QtBluetoothCentral central(clock);
    const QList<ZozavPeripheralRef> first
        = central.retrievePeripherals({ ampAddress, QStringLiteral("11:22:33:44:55:66") });
    QCOMPARE(first.size(), 2);
    QVERIFY(first[0] != first[1]);
    const QList<ZozavPeripheralRef> again = central.retrievePeripherals({ ampAddress.toLower() });
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first(), first.first());
}

void TestQtBluetoothCentral::holdsNothingConnected()
{
    ManualClock clock;
    QtBluetoothCentral central(clock);
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();
    central.connect(amp); // fails: no adapter
    QVERIFY(central.retrieveConnectedPeripherals({ QStringLiteral("FFC0") }).isEmpty());
    QVERIFY(central.retrieveConnectedPeripherals({}).isEmpty());
}

void TestQtBluetoothCentral::connectFailsLaterWithReason()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QTRY_COMPARE(delegate.count("state"), 1);
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();

    central.connect(amp);
    central.connect(amp); // already open: nothing more
    QCOMPARE(delegate.calls.size(), 1); // never inside the call
    QTRY_COMPARE(delegate.count("fail"), 1);
    settle();
    clock.advance(60); // no retry follows a lasting failure
    settle();
    QCOMPARE(delegate.calls.size(), 2);
    const Call failure = delegate.calls.last();
    QCOMPARE(failure.peripheral, amp);
    QCOMPARE(failure.error, std::optional<QString>(QStringLiteral("Bluetooth is not available")));

    // The failed request is closed: a new one is made and fails again.
    central.connect(amp);
    QTRY_COMPARE(delegate.count("fail"), 2);
    QCOMPARE(delegate.count("connect"), 0);
    QCOMPARE(delegate.count("disconnect"), 0);
}

void TestQtBluetoothCentral::cancelBeforeTheFailureIsACleanDisconnect()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QTRY_COMPARE(delegate.count("state"), 1);
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();

    central.connect(amp);
    central.cancelPeripheralConnection(amp);
    QCOMPARE(delegate.calls.size(), 1);
    QTRY_COMPARE(delegate.count("disconnect"), 1);
    settle();
    QCOMPARE(delegate.count("fail"), 0);
    QCOMPARE(delegate.calls.last().peripheral, amp);
    QVERIFY(!delegate.calls.last().error.has_value());
}

void TestQtBluetoothCentral::cancelWithNothingOpenIsSilent()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QTRY_COMPARE(delegate.count("state"), 1);
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();

    central.cancelPeripheralConnection(amp);
    central.cancelPeripheralConnection(nullptr);
    central.connect(amp);
    QTRY_COMPARE(delegate.count("fail"), 1);
    central.cancelPeripheralConnection(amp); // the failure closed it already
    settle();
    QCOMPARE(delegate.calls.size(), 2);
}

void TestQtBluetoothCentral::ignoresPeripheralsItDidNotMake()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    central.setDelegate(&delegate);
    QTRY_COMPARE(delegate.count("state"), 1);
    const auto foreign = std::make_shared<ForeignPeripheral>();
    central.connect(foreign);
    central.cancelPeripheralConnection(foreign);
    central.connect(nullptr);
    settle();
    QCOMPARE(delegate.calls.size(), 1);
    // The real one with the same identifier is not confused with it.
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();
    QVERIFY(amp != foreign);
}

void TestQtBluetoothCentral::unlinkedPeripheralAnswersWithErrors()
{
    ManualClock clock;
    RecordingDelegate delegate;
    QtBluetoothCentral central(clock);
    const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();
    amp->setDelegate(&delegate);

    QCOMPARE(amp->maximumWriteValueLength(ZozavWriteType::withoutResponse), 20);
    QCOMPARE(amp->maximumWriteValueLength(ZozavWriteType::withResponse), 512);
    QVERIFY(!amp->canSendWriteWithoutResponse());

    const auto service = std::make_shared<ZozavGattService>(QStringLiteral("FFC0"));
    const auto characteristic = std::make_shared<ZozavGattCharacteristic>(
        QStringLiteral("FFC2"), ZozavGattCharacteristic::Notify | ZozavGattCharacteristic::Read, service);
    amp->discoverServices();
    amp->discoverCharacteristics({}, service);
    amp->setNotifyValue(true, characteristic);
    amp->readValue(characteristic);
    amp->writeValue(QByteArray(30, '\x01'), characteristic, ZozavWriteType::withoutResponse);
    amp->writeValue(QByteArray(30, '\x01'), nullptr, ZozavWriteType::withResponse);
    QVERIFY(delegate.calls.isEmpty()); // never inside the call

    QTRY_COMPARE(delegate.calls.size(), 4);
    settle();
    QCOMPARE(delegate.calls.size(), 4);
    const QStringList expected { "services", "characteristics", "notify", "value" };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(delegate.calls[i].what, expected[i]);
        QCOMPARE(delegate.calls[i].peripheral, amp);
        QVERIFY(delegate.calls[i].error.has_value());
        QVERIFY(!delegate.calls[i].error->isEmpty());
    }
    QVERIFY(!amp->services().has_value());
    QVERIFY(!service->characteristics().has_value());
    QVERIFY(!characteristic->isNotifying());
    QVERIFY(!characteristic->value().has_value());
}

void TestQtBluetoothCentral::centralGoneBeforeItsCallbacks()
{
    ManualClock clock;
    RecordingDelegate delegate;
    {
        QtBluetoothCentral central(clock);
        central.setDelegate(&delegate);
        const ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();
        central.connect(amp);
        central.scanForPeripherals({}, false);
    }
    settle();
    QVERIFY(delegate.calls.isEmpty());
}

void TestQtBluetoothCentral::delegateGoneBeforeItsCallbacks()
{
    ManualClock clock;
    QtBluetoothCentral central(clock);
    ZozavPeripheralRef amp = central.retrievePeripherals({ ampAddress }).first();
    {
        RecordingDelegate delegate;
        central.setDelegate(&delegate);
        amp->setDelegate(&delegate);
        central.connect(amp);
        amp->discoverServices();
    }
    settle();
    QVERIFY(central.delegate() == nullptr);
    QVERIFY(amp->delegate() == nullptr);
    // Dropping the last reference while its callback is queued is safe too.
    RecordingDelegate later;
    amp->setDelegate(&later);
    amp->discoverServices();
    amp.reset();
    settle();
    QVERIFY(later.calls.isEmpty());
}

void TestQtBluetoothCentral::peripheralOutlivesCentral()
{
    ManualClock clock;
    RecordingDelegate delegate;
    ZozavPeripheralRef amp;
    {
        QtBluetoothCentral central(clock);
        amp = central.retrievePeripherals({ ampAddress }).first();
    }
    amp->setDelegate(&delegate);
    amp->discoverServices();
    QVERIFY(!amp->canSendWriteWithoutResponse());
    QTRY_COMPARE(delegate.count("services"), 1);
    QCOMPARE(amp->identifier(), ampAddress);
}

QTEST_GUILESS_MAIN(TestQtBluetoothCentral)
#include "tst_qtbluetoothcentral.moc"
