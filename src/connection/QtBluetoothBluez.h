// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

// What the QtBluetooth central needs of bluetoothd that QtBluetooth does not
// tell: read straight from bluetoothd's D-Bus interface on the system bus
// (the bus QtBluetooth uses).
// - Whether bluetoothd is on the bus at all: it can die and start again,
//   and QtBluetooth does not notice.
// - Which adapters it has: one can be unplugged and plugged in again, or
//   appear after the application started.
// - Whether a device's GATT service objects are there: bluetoothd can
//   announce "ServicesResolved" before it exports them.
// - The MTU it reports for a device's characteristics ("MTU", bluetoothd
//   5.62 and later), which QtBluetooth's D-Bus backend leaves unknown.
// - Device1.Connect with its error names, which QtBluetooth folds into one
//   "unknown error".
class QtBluetoothBluez final : public QObject
{
    Q_OBJECT

public:
    // What bluetoothd holds of a device's GATT objects.
    struct Gatt
    {
        bool hasServices = false;
        // The MTU of the device's characteristics; 0 when none tells it.
        int mtu = 0;
    };

    // Reads bluetoothd's adapters once, at once.
    explicit QtBluetoothBluez(QObject *parent = nullptr);
    ~QtBluetoothBluez() override;

    // bluetoothd owns its name on the bus.
    bool isServing() const { return m_serving; }
    // The adapter QtBluetooth uses (the first), empty when there is none.
    QString adapterPath() const;
    // Reads bluetoothd's adapters again, at once (for a user who asks
    // before its announcement of a new one has arrived).
    void readAdaptersNow();
    // The path bluetoothd gives the device of this address on that adapter.
    QString devicePath(const QString &address) const;

    // Asks bluetoothd to connect the device; `done` gets the D-Bus error
    // name and text (both empty on success), on `context`'s thread, unless
    // `context` is gone by then.
    void connectDevice(const QString &address, QObject *context,
        std::function<void(const QString &error, const QString &message)> done);
    // Drops the device's link, or cancels a Connect under way.
    void disconnectDevice(const QString &address);
    // Reads what bluetoothd holds of the device's GATT objects now.
    void readGatt(const QString &devicePath, QObject *context, std::function<void(const Gatt &)> done);

signals:
    // bluetoothd left the bus (it stopped or died).
    void vanished();
    // An adapter appeared or went, or bluetoothd came (back) with its own.
    void adaptersChanged();
    // bluetoothd exported a GATT service object of this device.
    void gattServiceAdded(const QString &devicePath);

private slots:
    void onInterfacesAdded(const QDBusMessage &signal);
    void onInterfacesRemoved(const QDBusMessage &signal);

private:
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void readAdapters();
    void takeAdapters(const QDBusMessage &reply);

    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_serving = false;
    QSet<QString> m_adapters;
    quint64 m_readGeneration = 0;
};
