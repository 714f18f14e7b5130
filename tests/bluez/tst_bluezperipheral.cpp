// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The QtBluetooth peripheral on its own (no Bluetooth manager) against the
// BlueZ stand-in: the length of a write follows the MTU bluetoothd
// negotiated, and a write bluetoothd refuses reaches the delegate.  Each
// test function (and row) runs in a process of its own.
#include "BluezStandIn.h"
#include "BluezStandInProcess.h"
#include "QtBluetoothCentral.h"
#include "SystemClock.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A 30-second timeout for each wait; this test uses no fixture, so it sets its own.
constexpr int waitMs = 30000;

// Records what the central and the peripheral report.
class Recorder final : public ZozavCentralDelegate, public ZozavPeripheralDelegate
{
public:
    QList<ZozavPeripheralRef> discovered;
    QList<ZozavPeripheralRef> connected;
    int servicesReports = 0;
    int characteristicsReports = 0;
    // One pair is added for each refused write without response, so the test can tell both how
    // many there were and on which characteristic.
    QList<std::pair<QString, QString>> refusedWrites; // characteristic, error

    void centralManagerDidUpdateState(ZozavCentralManaging &) override { }
    void centralManagerDidDiscover(
        ZozavCentralManaging &, const ZozavPeripheralRef &p, const ZozavAdvertisement &, int) override
    {
        discovered.append(p);
    }
    void centralManagerDidConnect(ZozavCentralManaging &, const ZozavPeripheralRef &p) override
    {
        connected.append(p);
    }
    void centralManagerDidFailToConnect(
        ZozavCentralManaging &, const ZozavPeripheralRef &, const std::optional<QString> &) override
    {
    }
    void centralManagerDidDisconnectPeripheral(
        ZozavCentralManaging &, const ZozavPeripheralRef &, const std::optional<QString> &) override
    {
    }
    void peripheralDidDiscoverServices(ZozavPeripheral &, const std::optional<QString> &) override
    {
        ++servicesReports;
    }
    void peripheralDidDiscoverCharacteristics(
        ZozavPeripheral &, const ZozavGattServiceRef &, const std::optional<QString> &) override
    {
        ++characteristicsReports;
    }
    void peripheralDidUpdateNotificationState(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &, const std::optional<QString> &) override
    {
    }
    void peripheralDidUpdateValue(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &, const std::optional<QString> &) override
    {
    }
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &) override { }
    void peripheralDidFailToWriteWithoutResponse(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &characteristic, const QString &error) override
    {
        // Stores the refused characteristic's UUID with the error text that came with it.
        refusedWrites.append({ characteristic->uuid(), error });
    }
};

// Walks every discovered service and its characteristics, treating a list not yet discovered
// (nullopt) as empty, and returns the first characteristic with this UUID, or a null reference if
// none has it.
ZozavGattCharacteristicRef characteristic(const ZozavPeripheral &peripheral, const QString &uuid)
{
    for (const ZozavGattServiceRef &service : peripheral.services().value_or(QList<ZozavGattServiceRef>())) {
        for (const auto &each : service->characteristics().value_or(QList<ZozavGattCharacteristicRef>())) {
            if (each->uuid() == uuid)
                return each;
        }
    }
    return {};
}

} // namespace

class TestBluezPeripheral : public QObject
{
    Q_OBJECT

private slots:
    void writesAsLongAsTheMtuAllowsAndHearsOfRefusals_data();
    void writesAsLongAsTheMtuAllowsAndHearsOfRefusals();
};

void TestBluezPeripheral::writesAsLongAsTheMtuAllowsAndHearsOfRefusals_data()
{
    QTest::addColumn<int>("ampMtu");
    QTest::addColumn<int>("longest"); // what the peripheral lets a writer write
    QTest::addColumn<int>("tooLong"); // what the link does not carry
    // A write carries the negotiated MTU minus 3 bytes and an attribute holds at most 512: 23
    // gives 20, 185 gives 182. For 600 the MTU becomes 517, so the link carries 514 while the
    // peripheral allows 512; tooLong is one past what the link carries, which is 21, 183 and 515.
    QTest::newRow("the minimum") << 23 << 20 << 21;
    QTest::newRow("185") << 185 << 182 << 183;
    // bluetoothd takes at most 517; no attribute holds more than 512 bytes.
    QTest::newRow("more than bluetoothd takes") << 600 << 512 << 515;
}

void TestBluezPeripheral::writesAsLongAsTheMtuAllowsAndHearsOfRefusals()
{
    QFETCH(int, ampMtu);
    QFETCH(int, longest);
    QFETCH(int, tooLong);
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    standIn.pointThisProcessAtIt();
    const QString address = u"C0:FF:EE:00:00:40"_s;
    QVERIFY(standIn.setMtu(address, ampMtu));
    SystemClock clock;
    Recorder recorder;
    {
        QtBluetoothCentral central(clock);
        central.setDelegate(&recorder);
        QCOMPARE(central.state(), ZozavCentralState::PoweredOn);
        central.scanForPeripherals({}, false);
        // Searches the discovered peripherals for the address and returns a null reference until
        // it is found; it serves both as the wait condition and to fetch the amp.
        const auto found = [&] {
            for (const ZozavPeripheralRef &p : std::as_const(recorder.discovered)) {
                if (p->identifier() == address)
                    return p;
            }
            return ZozavPeripheralRef();
        };
        QTRY_VERIFY_WITH_TIMEOUT(found(), waitMs);
        const ZozavPeripheralRef amp = found();
        central.stopScan();
        // The amp's delegate is set before connecting, so its service, characteristic and write
        // reports reach the recorder.
        amp->setDelegate(&recorder);
        central.connect(amp);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.connected.size(), 1, waitMs);
        amp->discoverServices();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.servicesReports, 1, waitMs);
        // Characteristics are discovered for each service, and the wait ends only when there is
        // one report per service.
        for (const ZozavGattServiceRef &service : amp->services().value_or(QList<ZozavGattServiceRef>()))
            amp->discoverCharacteristics({}, service);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.characteristicsReports, int(amp->services()->size()), waitMs);
        const ZozavGattCharacteristicRef write = characteristic(*amp, u"FFC1"_s);
        QVERIFY(write);

        // The length the peripheral offers must match the longest length the row expects for this
        // MTU.
        QCOMPARE(amp->maximumWriteValueLength(ZozavWriteType::withoutResponse), longest);
        QVERIFY(amp->canSendWriteWithoutResponse());
        // Both writes go out back to back; only the longer one is refused, and that refusal must
        // reach the delegate on FFC1 with a non-empty error text.
        amp->writeValue(QByteArray(longest, '\0'), write, ZozavWriteType::withoutResponse);
        amp->writeValue(QByteArray(tooLong, '\0'), write, ZozavWriteType::withoutResponse);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.refusedWrites.size(), 1, waitMs);
        QCOMPARE(recorder.refusedWrites.first().first, u"FFC1"_s);
        QVERIFY(!recorder.refusedWrites.first().second.isEmpty());
        const QStringList requests = standIn.requests(address);
        QVERIFY2(requests.contains(u"WriteValue FFC1 command %1"_s.arg(longest)),
            qPrintable(requests.join(u", ")));
        QVERIFY2(requests.contains(u"WriteValue FFC1 command %1 refused"_s.arg(tooLong)),
            qPrintable(requests.join(u", ")));
    }
    QCoreApplication::processEvents();
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

QTEST_MAIN(TestBluezPeripheral)
#include "tst_bluezperipheral.moc"
