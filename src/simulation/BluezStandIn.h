// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BluezStandInDevice.h"
#include "BluezStandInTimings.h"
#include "SimulatedEventQueue.h"

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class BluezObjectTree;
class QDBusServiceWatcher;
class Clock;

// A stand-in of bluetoothd's D-Bus interface, for running the application's
// real Bluetooth stack (QtBluetooth over D-Bus) with no radio.  On the bus
// it is given it owns "org.bluez" and exports an object manager at "/", one
// adapter at /org/bluez/hci0 and a Bluetooth LE device object for each amp
// bluetoothd knows, each backed by a simulated amp (see
// BluezStandInDevice): one amp of each model, all switched on and none known
// at first.
//
// It is as unkind as bluetoothd: devices appear when a discovery sights
// them, a device it once connected stays known (advertising or not), GATT
// objects outlive their link, connects and service resolution take time,
// the MTU limits notifications and writes, and errors carry BlueZ's names.
//
// It is driven from outside through a control object (controlPath,
// controlInterface) under a bus name of its own (controlService), which
// stays while "org.bluez" comes and goes: power the adapter off and on,
// unplug and plug in the adapter, let the daemon die and come back, switch
// amps off and on, drop a link, refuse connects, set the amps' MTU, make
// the GATT objects come late, inject the simulated amp's faults, and read
// back what an amp holds and what it received.
//
// As bluetoothd does, it ends a client's discovery and the links it opened
// when the client leaves the bus (an application that quits).
class BluezStandIn final : public QObject
{
    Q_OBJECT

public:
    struct Amp
    {
        QString address;
        QString name;
        int rssi = -55;
    };

    static constexpr auto adapterPath = "/org/bluez/hci0";
    static constexpr auto adapterAddress = "00:AA:01:00:00:01";
    static constexpr auto controlService = "app.ampwright.BluezStandIn";
    static constexpr auto controlPath = "/app/ampwright/BluezStandIn";
    static constexpr auto controlInterface = "app.ampwright.BluezStandIn1";
    // The bluetoothd release whose interface the stand-in offers.
    static constexpr auto bluezVersion = "5.66";

    // One amp of each model.
    static QList<Amp> defaultAmps();

    // Serves on the bus at `busAddress`.  Without `withAdapter` the adapter
    // appears only on plugInAdapter().
    BluezStandIn(QString busAddress, Clock &clock, bool withAdapter = true, QObject *parent = nullptr);
    ~BluezStandIn() override;

    // Takes the control name and starts the daemon; false when the bus
    // refused (errorString() says why).
    bool start();
    QString errorString() const { return m_error; }

    // --- Controls (also offered on the bus) ---
    bool hasAdapter() const { return m_adapterPresent; }
    void plugInAdapter();
    // Unplugged: the adapter's object goes, and every device's with it.
    void removeAdapter();
    bool isPowered() const { return m_powered; }
    // Off drops every link and ends the discovery, as a radio switched off does.
    void setPowered(bool powered);
    bool isDiscovering() const { return !m_discoveryClients.isEmpty(); }
    // The daemon on the bus ("org.bluez" owned).
    bool isServing() const { return m_serving; }
    // The daemon dies: its name and objects vanish from the bus without a
    // signal, its links with it.
    void stopDaemon();
    // The daemon starts (again), knowing only the devices it remembers.
    bool startDaemon();
    BluezStandInTimings &timings() { return m_timings; }
    BluezStandInDevice *device(const QString &address) const;
    void switchAmp(BluezStandInDevice &device, bool on);
    void remember(BluezStandInDevice &device);

private:
    bool handleCall(const QDBusMessage &call);
    void handleAdapterCall(const QDBusMessage &call);
    void handleControlCall(const QDBusMessage &call);
    bool handleDeviceControl(const QDBusMessage &call, BluezStandInDevice &target);
    void exportAdapter();
    void setDiscovering(bool discovering);
    void endDiscovery();
    // Follows a client, so that what it started ends when it leaves the bus.
    void watchClient(const QString &client);
    void clientLeft(const QString &client);

    QString m_busAddress;
    std::shared_ptr<SimulatedEventQueue> m_queue;
    BluezStandInTimings m_timings;
    BluezObjectTree *m_tree = nullptr;
    BluezObjectTree *m_controlTree = nullptr;
    QDBusServiceWatcher *m_clients = nullptr;
    std::vector<std::unique_ptr<BluezStandInDevice>> m_devices;
    QString m_controlConnectionName;
    QString m_daemonConnectionName;
    int m_daemonRuns = 0;
    bool m_serving = false;
    bool m_adapterPresent = false;
    bool m_powered = true;
    // The bus names of the clients whose discovery runs.
    QSet<QString> m_discoveryClients;
    QString m_error;
};
