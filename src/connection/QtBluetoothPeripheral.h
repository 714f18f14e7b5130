// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QtBluetoothService.h"
#include "ZozavPeripheral.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QLowEnergyController>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class QtBluetoothCentral;

// One remote device reached through QtBluetooth.  Its central creates it
// (one object per identifier) and opens and closes its link; while the link
// is open it holds one QLowEnergyController.  Services, characteristics,
// notifications, reads and writes map onto that controller and its
// QLowEnergyService objects.
//
// A link is opened by asking bluetoothd to connect (its refusal is sorted
// by QtBluetoothConnectError), then the controller connects to the linked
// device.  bluetoothd may announce the attributes resolved before it
// exports their objects: service discovery waits for them (at most
// serviceObjectsTimeout) before QtBluetooth lists the services.  The write
// length follows the MTU bluetoothd reports where QtBluetooth does not
// know it, and a write without response that bluetoothd refuses is told to
// the delegate.
//
// Every delegate callback is posted to the event loop, so it never arrives
// inside the call that caused it, and callbacks of a link that has since
// been closed are dropped.
class QtBluetoothPeripheral final : public QObject, public ZozavPeripheral
{
    Q_OBJECT

public:
    // How many writes without response go to QtBluetooth before the
    // peripheral yields to the event loop (see canSendWriteWithoutResponse()).
    static constexpr int writeBurst = 8;
    // Pause before a connect attempt that the platform gave up on is made
    // again.
    static constexpr double connectRetryDelay = 2.0;
    // The longest wait for bluetoothd to export the service objects of a
    // link that it reports resolved.
    static constexpr double serviceObjectsTimeout = 5.0;

    QtBluetoothPeripheral(const QBluetoothDeviceInfo &info, Clock &clock, QtBluetoothCentral *central);
    ~QtBluetoothPeripheral() override;

    QString identifier() const override;
    std::optional<QString> name() const override;

    void discoverServices(const QStringList &serviceUuids = {}) override;
    void discoverCharacteristics(
        const QStringList &characteristicUuids, const ZozavGattServiceRef &service) override;
    void setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic) override;
    void readValue(const ZozavGattCharacteristicRef &characteristic) override;

    int maximumWriteValueLength(ZozavWriteType type) const override;
    bool canSendWriteWithoutResponse() const override;
    void writeValue(const QByteArray &data, const ZozavGattCharacteristicRef &characteristic,
        ZozavWriteType type) override;

    // For the central.
    const QBluetoothDeviceInfo &deviceInfo() const { return m_info; }
    // A newer sighting of the device (from a scan); a name already known is
    // kept when the new sighting carries none.
    void updateDeviceInfo(const QBluetoothDeviceInfo &info);
    // Starts connecting and keeps trying until connected or closed.  The
    // central hears the outcome through its link callbacks.
    void openLink();
    // Drops the link or the attempt, silently.
    void closeLink();
    bool isConnected() const { return m_linkState == LinkState::connected; }
    // Waiting for the device to be seen before the next attempt: the
    // platform did not know it.
    bool isAwaitingSighting() const { return m_awaitingSighting; }
    // The device was seen: an attempt waiting for that is made at once.
    void deviceSighted();
    // UUIDs (ZozavGattUuid text form) of the services found on the open link.
    QStringList discoveredServiceUuids() const;

private:
    enum class LinkState { closed, connecting, waitingToRetry, connected };

    void startAttempt();
    void onConnectAnswered(quint64 attempt, const QString &error, const QString &message);
    void startController();
    void awaitServiceObjects();
    void readServiceObjects();
    void serviceObjectsSettled();
    void onControllerConnected();
    void onControllerError(QLowEnergyController::Error error);
    void onControllerGone();
    void onServiceDiscoveryFinished();
    void failAttempt(const QString &error);
    void scheduleRetry();
    void dropController();

    QtBluetoothService *serviceFor(const ZozavGattServiceRef &service) const;
    QtBluetoothService *serviceFor(const ZozavGattCharacteristicRef &characteristic) const;
    // What the services report, handed on to the delegate.
    QtBluetoothService::Reports serviceReports();

    // Runs `action` on a later turn of the event loop, unless the link
    // that was open when it was posted has been closed by then.
    void post(std::function<void()> action);
    // Posts a delegate callback (see post()).
    void postToDelegate(std::function<void(ZozavPeripheralDelegate &, ZozavPeripheral &)> call);

    QBluetoothDeviceInfo m_info;
    QPointer<QtBluetoothCentral> m_central;
    QPointer<QLowEnergyController> m_controller;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<ClockTimer> m_serviceWaitTimer;
    LinkState m_linkState = LinkState::closed;
    quint64 m_linkGeneration = 0;
    // Numbers bluetoothd's connect requests, so a late answer is known.
    quint64 m_attempt = 0;
    bool m_connectAsked = false;
    bool m_awaitingServiceObjects = false;
    // The MTU bluetoothd reports for the link; 0 when unknown.
    int m_bluezMtu = 0;
    bool m_awaitingSighting = false;
    std::optional<QString> m_linkError;
    QList<QPointer<QtBluetoothService>> m_gattServices;
    QStringList m_serviceFilter;
    int m_writesThisTurn = 0;
};
