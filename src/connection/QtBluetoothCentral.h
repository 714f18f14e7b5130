// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavCentralManaging.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class Clock;
class QtBluetoothBluez;
class QtBluetoothPeripheral;

// The application's Bluetooth LE central on QtBluetooth.
//
// - Power: the default adapter's QBluetoothLocalDevice.  No adapter (or no
//   BlueZ) is `unsupported`; an adapter that is off is `poweredOff`.  The
//   state is reported to the delegate once after construction and on every
//   change.  Leaving `poweredOn` drops every link silently, as a radio that
//   goes away does: the delegate hears only the state change.
// - bluetoothd itself is watched on the bus (QtBluetoothBluez), since
//   QtBluetooth notices neither an adapter unplugged, nor one plugged in
//   (also after the application started), nor bluetoothd dying: the state
//   follows the adapter's removal and return, and bluetoothd's loss ends
//   every link with a disconnect (with an error) before the state becomes
//   `unsupported`.
// - Scanning: one QBluetoothDeviceDiscoveryAgent, low-energy method, with
//   no time limit; it runs until stopScan().  A device is reported only once
//   this scan has seen it advertise (it appeared, or its signal strength or
//   advertising data changed): bluetoothd also lists every device it
//   remembers, switched on or not.
// - Links: one QLowEnergyController per connected device (see
//   QtBluetoothPeripheral).
//
// Where QtBluetooth offers less than the seam asks for:
// - retrieveConnectedPeripherals(): QtBluetooth cannot list the services of
//   devices other programs hold connected.  It answers with this central's
//   own connected devices whose services are known and match; BlueZ
//   connects by address, so the caller's fallback (retrievePeripherals()
//   and connect()) still reaches an amp the system holds connected.
// - retrievePeripherals(): BlueZ connects by address, so every identifier
//   that is a valid address gives a device, seen or not; a UUID identifier
//   (another platform's) gives one only when this central has seen it.
// - connect() without a time limit: BlueZ gives up on a connect after a
//   while.  The central asks bluetoothd itself (whose error names
//   QtBluetooth hides) and sorts its answer (QtBluetoothConnectError): an
//   attempt that fails for a reason that may pass (amp out of reach, device
//   not yet known, link error) is made again after a short pause, and a
//   device BlueZ does not know yet is looked for with a discovery that the
//   delegate does not hear about; a lasting refusal (not supported, not
//   permitted, authentication, no adapter) is reported as a failure to
//   connect with its text.
class QtBluetoothCentral final : public QObject, public ZozavCentralManaging
{
    Q_OBJECT

public:
    explicit QtBluetoothCentral(Clock &clock, QObject *parent = nullptr);
    ~QtBluetoothCentral() override;

    ZozavCentralState state() const override { return m_state; }
    void scanForPeripherals(const QStringList &serviceUuids, bool allowDuplicates) override;
    void stopScan() override;
    QList<ZozavPeripheralRef> retrieveConnectedPeripherals(const QStringList &serviceUuids) override;
    QList<ZozavPeripheralRef> retrievePeripherals(const QStringList &identifiers) override;
    void connect(const ZozavPeripheralRef &peripheral) override;
    void cancelPeripheralConnection(const ZozavPeripheralRef &peripheral) override;
    // An adapter announced by bluetoothd is followed on its own; this reads
    // bluetoothd's adapters at once, for a user who asks before the
    // announcement has arrived, and a fresh local device finds the adapter.
    void lookAgainForAdapter() override;

    // The power state that a local device in this condition stands for.
    static ZozavCentralState stateFor(bool adapterValid, QBluetoothLocalDevice::HostMode mode);

    QtBluetoothBluez &bluez() const { return *m_bluez; }

    // For QtBluetoothPeripheral: the outcome of a link it was asked to open.
    void peripheralDidConnect(QtBluetoothPeripheral &peripheral);
    void peripheralDidFailToConnect(QtBluetoothPeripheral &peripheral, const QString &error);
    void peripheralDidDisconnect(QtBluetoothPeripheral &peripheral, const std::optional<QString> &error);
    // Runs or stops the discovery as scanning and waiting links need it.
    void updateDiscovery();

private:
    void watchLocalDevice();
    ZozavCentralState currentState() const;
    void updateState();
    void onAdaptersChanged();
    void onBluezVanished();
    void dropAgent();
    void onDeviceSeen(const QBluetoothDeviceInfo &info, bool advertised);
    void onDiscoveryError(QBluetoothDeviceDiscoveryAgent::Error error);
    std::shared_ptr<QtBluetoothPeripheral> peripheralFor(
        const QString &identifier, const QBluetoothDeviceInfo &info);
    std::shared_ptr<QtBluetoothPeripheral> knownPeripheral(const QString &identifier) const;
    // Posts a delegate callback to a later turn of the event loop.
    void postToDelegate(std::function<void(ZozavCentralDelegate &, ZozavCentralManaging &)> call);
    void postDiscovery(
        const std::shared_ptr<QtBluetoothPeripheral> &peripheral, const QBluetoothDeviceInfo &info);

    Clock &m_clock;
    QtBluetoothBluez *m_bluez = nullptr;
    QBluetoothLocalDevice *m_localDevice = nullptr;
    QString m_adapterPath;
    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    ZozavCentralState m_state = ZozavCentralState::Unknown;

    bool m_scanning = false;
    quint64 m_scanGeneration = 0;
    QStringList m_scanFilter;
    bool m_allowDuplicates = false;
    // What each device's last reported advertisement carried in this scan.
    QHash<QString, QString> m_reported;
    // The devices the running discovery has seen advertise.
    QSet<QString> m_sighted;
    // The discovery is starting: what it reports now is bluetoothd's memory.
    bool m_agentStarting = false;

    // Every device handed out, for as long as someone holds it.
    QHash<QString, std::weak_ptr<QtBluetoothPeripheral>> m_peripherals;
    // Devices with an open link or connect request.
    QHash<QString, std::shared_ptr<QtBluetoothPeripheral>> m_links;
};
