#pragma once

#include "BluezStandInDevice.h"
#include "SimulatedEventQueue.h"

#include <QDBusConnection>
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
// real Bluetooth stack (QtBluetooth over D-Bus) with no radio: on the bus it
// is given it owns "org.bluez" and exports an object manager at "/", one
// adapter at /org/bluez/hci0 and one Bluetooth LE device per amp model, each
// backed by a simulated amp (see BluezStandInDevice).
//
// It is driven from outside through a control object on the same bus
// (controlPath, controlInterface): power the adapter off and on, plug an
// adapter in late, drop a link, refuse connects, inject the simulated amp's
// faults, and read back what the amp holds and what it received.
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
    static constexpr auto controlPath = "/app/ampwright/BluezStandIn";
    static constexpr auto controlInterface = "app.ampwright.BluezStandIn1";
    // The bluetoothd release whose interface the stand-in offers.
    static constexpr auto bluezVersion = "5.66";

    // One amp of each model.
    static QList<Amp> defaultAmps();

    // Without `withAdapter` the adapter appears only on plugInAdapter().
    BluezStandIn(
        QDBusConnection connection, Clock &clock, bool withAdapter = true, QObject *parent = nullptr);
    ~BluezStandIn() override;

    // Exports the objects and takes the name "org.bluez"; false when the bus
    // refused either (errorString() says why).
    bool start();
    QString errorString() const { return m_error; }

    // --- Controls (also offered on the bus) ---
    bool hasAdapter() const { return m_adapterPresent; }
    void plugInAdapter();
    bool isPowered() const { return m_powered; }
    // Off drops every link and ends the discovery, as a radio switched off does.
    void setPowered(bool powered);
    bool isDiscovering() const { return !m_discoveryClients.isEmpty(); }
    BluezStandInDevice *device(const QString &address) const;

private:
    bool handleCall(const QDBusMessage &call);
    void handleAdapterCall(const QDBusMessage &call);
    void handleControlCall(const QDBusMessage &call);
    void exportAdapter();
    void setDiscovering(bool discovering);
    // Follows a client, so that what it started ends when it leaves the bus.
    void watchClient(const QString &client);
    void clientLeft(const QString &client);

    QDBusConnection m_connection;
    std::shared_ptr<SimulatedEventQueue> m_queue;
    BluezObjectTree *m_tree = nullptr;
    QDBusServiceWatcher *m_clients = nullptr;
    std::vector<std::unique_ptr<BluezStandInDevice>> m_devices;
    bool m_adapterPresent = false;
    bool m_powered = true;
    // The bus names of the clients whose discovery runs.
    QSet<QString> m_discoveryClients;
    QString m_error;
};
