// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothCentral.h"
#include "QtBluetoothIdentifier.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QTest>

// Identifiers and names of devices seen through QtBluetooth, and the power
// state a local device stands for.
class TestQtBluetoothIdentifier : public QObject
{
    Q_OBJECT

private slots:
    void identifierOfDevice_data();
    void identifierOfDevice();
    void addressOfIdentifier_data();
    void addressOfIdentifier();
    void nameOfDevice_data();
    void nameOfDevice();
    void powerState_data();
    void powerState();
};

void TestQtBluetoothIdentifier::identifierOfDevice_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("expected");
    // An address comes out upper case.
    QTest::newRow("address") << "aa:bb:cc:01:02:03" << QString() << "AA:BB:CC:01:02:03";
    // When both are set, the address is chosen and the uuid is ignored.
    QTest::newRow("address wins over uuid") << "11:22:33:44:55:66"
                                            << "6f1b2c3d-0000-4000-8000-00805f9b34fb"
                                            << "11:22:33:44:55:66";
    // A uuid alone gives the uuid, upper case.
    QTest::newRow("uuid only, upper case") << QString() << "6f1b2c3d-0000-4000-8000-00805f9b34fb"
                                           << "6F1B2C3D-0000-4000-8000-00805F9B34FB";
    // With neither, the identifier is empty.
    QTest::newRow("neither") << QString() << QString() << QString();
}

void TestQtBluetoothIdentifier::identifierOfDevice()
{
    QFETCH(QString, address);
    QFETCH(QString, uuid);
    QFETCH(QString, expected);
    QBluetoothDeviceInfo info;
    // Each constructor takes either a uuid or an address. The name and the class of 0 are the same
    // in every row.
    if (!uuid.isEmpty())
        info = QBluetoothDeviceInfo(QBluetoothUuid(QUuid::fromString(uuid)), QStringLiteral("Zozav 2"), 0);
    if (!address.isEmpty())
        info = QBluetoothDeviceInfo(QBluetoothAddress(address), QStringLiteral("Zozav 2"), 0);
    // For the row with both, the address constructor above replaced the uuid one, so the uuid is
    // added back here.
    if (!uuid.isEmpty() && !address.isEmpty())
        info.setDeviceUuid(QBluetoothUuid(QUuid::fromString(uuid)));
    QCOMPARE(QtBluetoothIdentifier::of(info), expected);
}

void TestQtBluetoothIdentifier::addressOfIdentifier_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("upper case") << "AA:BB:CC:01:02:03" << true << "AA:BB:CC:01:02:03";
    QTest::newRow("lower case") << "aa:bb:cc:01:02:03" << true << "AA:BB:CC:01:02:03";
    // An all-zero address normalizes but yields no address.
    QTest::newRow("zero address") << "00:00:00:00:00:00" << false << "00:00:00:00:00:00";
    QTest::newRow("uuid names no address")
        << "6f1b2c3d-0000-4000-8000-00805f9b34fb" << false << "6F1B2C3D-0000-4000-8000-00805F9B34FB";
    // Separators other than colons, or fewer than six pairs, or a non-hex digit, give an empty
    // normalized form.
    QTest::newRow("dashes") << "AA-BB-CC-01-02-03" << false << QString();
    QTest::newRow("five pairs") << "AA:BB:CC:01:02" << false << QString();
    QTest::newRow("not hex") << "GG:BB:CC:01:02:03" << false << QString();
    // Nothing is trimmed, so a leading space alone makes the identifier invalid.
    QTest::newRow("spaces around") << " AA:BB:CC:01:02:03" << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TestQtBluetoothIdentifier::addressOfIdentifier()
{
    QFETCH(QString, identifier);
    QFETCH(bool, valid);
    QFETCH(QString, canonical);
    // normalized and address are checked against the same row, so the two must agree.
    QCOMPARE(QtBluetoothIdentifier::normalized(identifier), canonical);
    const std::optional<QBluetoothAddress> address = QtBluetoothIdentifier::address(identifier);
    QCOMPARE(address.has_value(), valid);
    if (address)
        QCOMPARE(address->toString(), canonical);
}

void TestQtBluetoothIdentifier::nameOfDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasName");
    // The trailing space is kept in the result.
    QTest::newRow("own name") << "Zozav 2 " << true;
    QTest::newRow("no name") << QString() << false;
    // A name equal to the device's own address written with dashes, in either case, counts as no
    // name.
    QTest::newRow("address stand-in") << "AA-BB-CC-01-02-03" << false;
    QTest::newRow("address stand-in, lower case") << "aa-bb-cc-01-02-03" << false;
    // This differs from the device's address in the last pair, so it is kept as a real name.
    QTest::newRow("another device's address") << "AA-BB-CC-01-02-04" << true;
}

void TestQtBluetoothIdentifier::nameOfDevice()
{
    QFETCH(QString, name);
    QFETCH(bool, hasName);
    // Every row uses the same device address, the one the dashed names are compared with.
    const QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("AA:BB:CC:01:02:03")), name, 0);
    const std::optional<QString> result = QtBluetoothIdentifier::name(info);
    QCOMPARE(result.has_value(), hasName);
    if (result)
        QCOMPARE(*result, name); // untrimmed: the caller decides
}

void TestQtBluetoothIdentifier::powerState_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QBluetoothLocalDevice::HostMode>("mode");
    QTest::addColumn<ZozavCentralState>("expected");
    // Without a valid adapter the mode is not looked at: any mode gives Unsupported.
    QTest::newRow("no adapter") << false << QBluetoothLocalDevice::HostPoweredOff
                                << ZozavCentralState::Unsupported;
    QTest::newRow("no adapter, any mode")
        << false << QBluetoothLocalDevice::HostConnectable << ZozavCentralState::Unsupported;
    QTest::newRow("off") << true << QBluetoothLocalDevice::HostPoweredOff << ZozavCentralState::PoweredOff;
    // Every mode other than powered off counts as powered on.
    QTest::newRow("connectable") << true << QBluetoothLocalDevice::HostConnectable
                                 << ZozavCentralState::PoweredOn;
    QTest::newRow("discoverable") << true << QBluetoothLocalDevice::HostDiscoverable
                                  << ZozavCentralState::PoweredOn;
    QTest::newRow("limited inquiry") << true << QBluetoothLocalDevice::HostDiscoverableLimitedInquiry
                                     << ZozavCentralState::PoweredOn;
}

void TestQtBluetoothIdentifier::powerState()
{
    QFETCH(bool, valid);
    QFETCH(QBluetoothLocalDevice::HostMode, mode);
    QFETCH(ZozavCentralState, expected);
    // stateFor is static, so every state can be checked without a real local device.
    QCOMPARE(QtBluetoothCentral::stateFor(valid, mode), expected);
}

QTEST_GUILESS_MAIN(TestQtBluetoothIdentifier)
#include "tst_qtbluetoothidentifier.moc"
