// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

// Runs QtBluetoothCentral on a machine with no Bluetooth adapter and checks that it reports
// Unsupported, answers requests through its delegate only after the call returns, and keeps
// working when its central, delegate or peripheral is destroyed while callbacks are pending.
// RecordingDelegate acts as both the central's and a peripheral's delegate and appends one Call
// per callback, so tests can count each kind and check the order. CentralFixture pairs the central
// with a ManualClock, so moving time forward can rule out retries without waiting. settle() drains
// posted events so a test can assert that nothing more arrives. initTestCase skips every test when
// an adapter is present.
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

    // Counts the recorded calls of one kind. Tests compare it with exact numbers, so a callback
    // delivered twice shows up.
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
        // shared_from_this returns the same reference the central handed out, so it compares equal
        // to it; the peripheral must already be owned by a shared_ptr for this to work.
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
    // The identifier is the same as ampAddress, so the central can tell this object apart only by
    // the object itself, never by the string.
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

// A central on virtual time and a delegate that records what it is told.
struct CentralFixture
{
    ManualClock clock;
    RecordingDelegate delegate;
    // Declared after clock and delegate, so it is built after the clock it takes and destroyed
    // before both of them.
    QtBluetoothCentral central { clock };

    // Hands the central the delegate and waits for its one report of its
    // state, which every later count starts from.
    bool listen()
    {
        central.setDelegate(&delegate);
        // Waits up to 5000 ms of real time; false makes the caller's QVERIFY fail.
        return QTest::qWaitFor([&] { return delegate.count("state") == 1; }, 5000);
    }

    // The amp at `ampAddress`, as a remembered one is retrieved.
    ZozavPeripheralRef rememberedAmp() { return central.retrievePeripherals({ ampAddress }).first(); }
};

// Lets everything already posted run.
void settle()
{
    // Several passes let events posted while earlier events were handled run too.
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
    CentralFixture f;
    // The delegate is set by hand rather than with listen(), so the test can look before any
    // report arrives.
    f.central.setDelegate(&f.delegate);
    QCOMPARE(f.central.state(), ZozavCentralState::Unsupported);
    QVERIFY(f.delegate.calls.isEmpty()); // never inside the constructor
    QTRY_COMPARE(f.delegate.count("state"), 1);
    settle();
    // Exactly one call: settling brings no second state report.
    QCOMPARE(f.delegate.calls.size(), 1);
    QCOMPARE(f.central.state(), ZozavCentralState::Unsupported);
}

void TestQtBluetoothCentral::scanningDoesNothing()
{
    CentralFixture f;
    QVERIFY(f.listen());

    // Scans with and without a filter, and a stop repeated with nothing running, must neither
    // report anything nor fail.
    f.central.scanForPeripherals({}, false);
    f.central.scanForPeripherals({ QStringLiteral("FFC0") }, true);
    settle();
    f.central.stopScan();
    f.central.stopScan();
    // Even after the clock moves 60, nothing follows the first state report.
    f.clock.advance(60);
    settle();

    QCOMPARE(f.delegate.calls.size(), 1);
    QCOMPARE(f.central.state(), ZozavCentralState::Unsupported);
}

void TestQtBluetoothCentral::retrievesRememberedAmpByAddress_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("identifier"); // empty: no device
    QTest::newRow("address") << "AA:BB:CC:01:02:03"
                             << "AA:BB:CC:01:02:03";
    // A lower-case address is found under its upper-case identifier.
    QTest::newRow("lower-case address") << "aa:bb:cc:01:02:03"
                                        << "AA:BB:CC:01:02:03";
    // Each of these rows expects no device at all.
    QTest::newRow("zero address") << "00:00:00:00:00:00" << QString();
    QTest::newRow("uuid never seen here") << "6F1B2C3D-0000-4000-8000-00805F9B34FB" << QString();
    QTest::newRow("garbage") << "not an amp" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestQtBluetoothCentral::retrievesRememberedAmpByAddress()
{
    QFETCH(QString, remembered);
    QFETCH(QString, identifier);
    CentralFixture f;
    // Not powered on, and still the remembered amp is not lost.
    const QList<ZozavPeripheralRef> found = f.central.retrievePeripherals({ remembered });
    if (identifier.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->identifier(), identifier);
    // A retrieved peripheral has no name, and no services until it discovers them.
    QVERIFY(!found.first()->name().has_value());
    QVERIFY(!found.first()->services().has_value());
}

void TestQtBluetoothCentral::handsOutOneObjectPerDevice()
{
    CentralFixture f;
    const QList<ZozavPeripheralRef> first
        = f.central.retrievePeripherals({ ampAddress, QStringLiteral("11:22:33:44:55:66") });
    QCOMPARE(first.size(), 2);
    // Two devices give two distinct objects.
    QVERIFY(first[0] != first[1]);
    const QList<ZozavPeripheralRef> again = f.central.retrievePeripherals({ ampAddress.toLower() });
    QCOMPARE(again.size(), 1);
    // A later request for the same device in another case returns the very same shared object, not
    // a new one.
    QCOMPARE(again.first(), first.first());
}

void TestQtBluetoothCentral::holdsNothingConnected()
{
    CentralFixture f;
    const ZozavPeripheralRef amp = f.rememberedAmp();
    f.central.connect(amp); // fails: no adapter
    // Neither a service filter nor an empty filter finds a connected peripheral.
    QVERIFY(f.central.retrieveConnectedPeripherals({ QStringLiteral("FFC0") }).isEmpty());
    QVERIFY(f.central.retrieveConnectedPeripherals({}).isEmpty());
}

void TestQtBluetoothCentral::connectFailsLaterWithReason()
{
    CentralFixture f;
    QVERIFY(f.listen());
    const ZozavPeripheralRef amp = f.rememberedAmp();

    f.central.connect(amp);
    f.central.connect(amp); // already open: nothing more
    // Only the state report so far.
    QCOMPARE(f.delegate.calls.size(), 1); // never inside the call
    QTRY_COMPARE(f.delegate.count("fail"), 1);
    settle();
    f.clock.advance(60); // no retry follows a lasting failure
    settle();
    QCOMPARE(f.delegate.calls.size(), 2);
    const Call failure = f.delegate.calls.last();
    QCOMPARE(failure.peripheral, amp);
    // The failure names the peripheral and carries this exact reason.
    QCOMPARE(failure.error, std::optional<QString>(QStringLiteral("Bluetooth is not available")));

    // The failed request is closed: a new one is made and fails again.
    f.central.connect(amp);
    QTRY_COMPARE(f.delegate.count("fail"), 2);
    // No request in this test ever reports connected or disconnected.
    QCOMPARE(f.delegate.count("connect"), 0);
    QCOMPARE(f.delegate.count("disconnect"), 0);
}

void TestQtBluetoothCentral::cancelBeforeTheFailureIsACleanDisconnect()
{
    CentralFixture f;
    QVERIFY(f.listen());
    const ZozavPeripheralRef amp = f.rememberedAmp();

    f.central.connect(amp);
    // Cancelling before the posted failure arrives turns that failure into a disconnect with no
    // error.
    f.central.cancelPeripheralConnection(amp);
    QCOMPARE(f.delegate.calls.size(), 1);
    QTRY_COMPARE(f.delegate.count("disconnect"), 1);
    settle();
    QCOMPARE(f.delegate.count("fail"), 0);
    QCOMPARE(f.delegate.calls.last().peripheral, amp);
    // A nullopt error marks the disconnect as one that was asked for.
    QVERIFY(!f.delegate.calls.last().error.has_value());
}

void TestQtBluetoothCentral::cancelWithNothingOpenIsSilent()
{
    CentralFixture f;
    QVERIFY(f.listen());
    const ZozavPeripheralRef amp = f.rememberedAmp();

    f.central.cancelPeripheralConnection(amp);
    // Cancelling with nothing open, or with a null reference, posts nothing.
    f.central.cancelPeripheralConnection(nullptr);
    f.central.connect(amp);
    QTRY_COMPARE(f.delegate.count("fail"), 1);
    f.central.cancelPeripheralConnection(amp); // the failure closed it already
    settle();
    // The state report plus the one failure; neither cancel added a call.
    QCOMPARE(f.delegate.calls.size(), 2);
}

void TestQtBluetoothCentral::ignoresPeripheralsItDidNotMake()
{
    CentralFixture f;
    QVERIFY(f.listen());
    const auto foreign = std::make_shared<ForeignPeripheral>();
    // Connecting and cancelling a peripheral from elsewhere, and connecting null, all post
    // nothing.
    f.central.connect(foreign);
    f.central.cancelPeripheralConnection(foreign);
    f.central.connect(nullptr);
    settle();
    QCOMPARE(f.delegate.calls.size(), 1);
    // The real one with the same identifier is not confused with it.
    const ZozavPeripheralRef amp = f.rememberedAmp();
    // Although the identifiers match, the retrieved amp is a different object from the foreign
    // one.
    QVERIFY(amp != foreign);
}

void TestQtBluetoothCentral::unlinkedPeripheralAnswersWithErrors()
{
    CentralFixture f;
    const ZozavPeripheralRef amp = f.rememberedAmp();
    // Only the peripheral gets a delegate here; the central never reports its state.
    amp->setDelegate(&f.delegate);

    // Even with no link, writes without response report a limit of 20 and writes with response
    // 512.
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
    // Six requests, yet only four answers are expected below: neither write posts a callback, not
    // even the one with no characteristic.
    amp->writeValue(QByteArray(30, '\x01'), nullptr, ZozavWriteType::withResponse);
    QVERIFY(f.delegate.calls.isEmpty()); // never inside the call

    QTRY_COMPARE(f.delegate.calls.size(), 4);
    settle();
    QCOMPARE(f.delegate.calls.size(), 4);
    const QStringList expected { "services", "characteristics", "notify", "value" };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(f.delegate.calls[i].what, expected[i]);
        QCOMPARE(f.delegate.calls[i].peripheral, amp);
        // Each answer carries a non-empty error, in the order the requests were made.
        QVERIFY(f.delegate.calls[i].error.has_value());
        QVERIFY(!f.delegate.calls[i].error->isEmpty());
    }
    // The failed requests leave no services, characteristics, notify state or value behind.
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
    // No pending callback reaches the delegate after its central is gone.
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
    // Once the delegate is destroyed, the central and the peripheral both report no delegate, so
    // their queued callbacks find no one to call.
    QVERIFY(central.delegate() == nullptr);
    QVERIFY(amp->delegate() == nullptr);
    // Dropping the last reference while its callback is queued is safe too.
    RecordingDelegate later;
    amp->setDelegate(&later);
    amp->discoverServices();
    amp.reset();
    settle();
    // The answer to discoverServices, queued before the last reference was dropped, never arrives.
    QVERIFY(later.calls.isEmpty());
}

void TestQtBluetoothCentral::peripheralOutlivesCentral()
{
    ManualClock clock;
    RecordingDelegate delegate;
    ZozavPeripheralRef amp;
    {
        QtBluetoothCentral central(clock);
        // Only the peripheral reference lives past this block.
        amp = central.retrievePeripherals({ ampAddress }).first();
    }
    amp->setDelegate(&delegate);
    amp->discoverServices();
    QVERIFY(!amp->canSendWriteWithoutResponse());
    // With its central gone, the peripheral still answers discovery with a callback and keeps its
    // identifier.
    QTRY_COMPARE(delegate.count("services"), 1);
    QCOMPARE(amp->identifier(), ampAddress);
}

QTEST_GUILESS_MAIN(TestQtBluetoothCentral)
#include "tst_qtbluetoothcentral.moc"
