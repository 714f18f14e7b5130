// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BluezStandIn.h"

#include "BluezDBusTypes.h"
#include "BluezObjectTree.h"
#include "SimulatedAmpBehaviour.h"
#include "ZozavAmpModel.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QUuid>

using namespace BluezDBus;

namespace {

// BlueZ error names used in replies to adapter and device calls.
const QString notReadyError = QStringLiteral("org.bluez.Error.NotReady");
const QString failedError = QStringLiteral("org.bluez.Error.Failed");
const QString inProgressError = QStringLiteral("org.bluez.Error.InProgress");
const QString invalidArgumentsError = QStringLiteral("org.bluez.Error.InvalidArguments");
const QString notSupportedError = QStringLiteral("org.bluez.Error.NotSupported");

} // namespace

// Each entry becomes a device at construction: an address, a name and a value passed on as its
// rssi.
QList<BluezStandIn::Amp> BluezStandIn::defaultAmps()
{
    return {
        { QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Zozav 2"), -52 },
        { QStringLiteral("C0:FF:EE:00:00:60"), QStringLiteral("Zozav GO"), -61 },
        { QStringLiteral("C0:FF:EE:00:00:40"), QStringLiteral("Zozav 40"), -67 },
    };
}

BluezStandIn::BluezStandIn(QString busAddress, Clock &clock, bool withAdapter, QObject *parent)
    : QObject(parent)
    , m_busAddress(std::move(busAddress))
    , m_queue(std::make_shared<SimulatedEventQueue>(clock))
    , m_adapterPresent(withAdapter)
{
    // A random id keeps the named QtDBus connections of two instances in one process apart.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    m_controlConnectionName = QStringLiteral("ampwright-bluez-standin-control-") + id;
    m_daemonConnectionName = QStringLiteral("ampwright-bluez-standin-daemon-") + id;
    // A connection with an empty name is not connected; both trees hold it until start and
    // startDaemon hand over real ones.
    const QDBusConnection none(QString {});
    m_tree = new BluezObjectTree(none, this);
    m_tree->setMethodHandler([this](const QDBusMessage &call) { return handleCall(call); });
    // The only writable property is the adapter's Powered, given a bool-convertible value;
    // everything else is refused as NotPermitted.
    m_tree->setPropertyWriter([this](const QString &path, const QString &interface, const QString &name,
                                  const QVariant &value) -> std::optional<std::pair<QString, QString>> {
        if (path == QLatin1String(adapterPath) && interface == adapterInterface
            && name == QLatin1String("Powered") && value.canConvert<bool>()) {
            setPowered(value.toBool());
            return std::nullopt;
        }
        return std::pair(
            QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Read-only property"));
    });
    m_controlTree = new BluezObjectTree(none, this);
    // The control handler claims every call, so the control tree never replies UnknownMethod
    // itself.
    m_controlTree->setMethodHandler([this](const QDBusMessage &call) {
        handleControlCall(call);
        return true;
    });
    const QString adapter = QLatin1String(adapterPath);
    // Each device gets the behaviour of the model found from its name, shares the event queue and
    // uses m_timings.
    for (const Amp &amp : defaultAmps()) {
        m_devices.push_back(std::make_unique<BluezStandInDevice>(*m_tree, adapter, m_queue, amp.address,
            amp.name, SimulatedAmpBehaviour::forModel(zozavAmpModelFromName(amp.name)), amp.rssi, m_timings));
    }
}

BluezStandIn::~BluezStandIn()
{
    // The devices answer what is still open before the tree goes.
    m_devices.clear();
    {
        // The service name is released while the daemon connection is still open.
        QDBusConnection daemon(m_daemonConnectionName);
        if (daemon.isConnected())
            daemon.unregisterService(service);
    }
    // Both trees are unexported and pointed at an unconnected connection before the named
    // connections are dropped.
    m_tree->setConnection(QDBusConnection(QString {}));
    m_controlTree->setConnection(QDBusConnection(QString {}));
    // m_clients may be null after stopDaemon; deleting null does nothing.
    delete m_clients;
    QDBusConnection::disconnectFromBus(m_daemonConnectionName);
    QDBusConnection::disconnectFromBus(m_controlConnectionName);
}

bool BluezStandIn::start()
{
    // The control connection comes first; any failure leaves its reason in m_error and returns
    // false.
    QDBusConnection control = QDBusConnection::connectToBus(m_busAddress, m_controlConnectionName);
    if (!control.isConnected()) {
        m_error = QStringLiteral("no connection to %1: %2").arg(m_busAddress, control.lastError().message());
        return false;
    }
    m_controlTree->setConnection(control);
    // The control object holds only the control interface, with no properties.
    m_controlTree->addObject(QLatin1String(controlPath), { { QLatin1String(controlInterface), {} } });
    if (!m_controlTree->exportTree() || !control.registerService(QLatin1String(controlService))) {
        m_error = QStringLiteral("could not serve the control object: %1").arg(control.lastError().message());
        return false;
    }
    return startDaemon();
}

bool BluezStandIn::startDaemon()
{
    // Calling this while already serving does nothing.
    if (m_serving)
        return true;
    // A daemon that starts anew has a connection (and unique name) of its own.
    ++m_daemonRuns;
    // The previous run's connection is dropped, then the name gets a fresh run number:
    // "…-daemon-<id>" becomes "…#1", and "…#1" becomes "…#2", since section cuts at the first '#'.
    QDBusConnection::disconnectFromBus(m_daemonConnectionName);
    m_daemonConnectionName = m_daemonConnectionName.section(QLatin1Char('#'), 0, 0) + QLatin1Char('#')
        + QString::number(m_daemonRuns);
    QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, m_daemonConnectionName);
    if (!connection.isConnected()) {
        m_error
            = QStringLiteral("no connection to %1: %2").arg(m_busAddress, connection.lastError().message());
        return false;
    }
    m_tree->setConnection(connection);
    // Each run gets a new watcher on the new connection; only unregistrations are watched, and
    // they reach clientLeft.
    m_clients = new QDBusServiceWatcher(this);
    m_clients->setConnection(connection);
    m_clients->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_clients, &QDBusServiceWatcher::serviceUnregistered, this, &BluezStandIn::clientLeft);
    // The adapter and its devices are added before export and before the service name is taken, so
    // the tree is complete once clients can find the service.
    if (m_adapterPresent)
        exportAdapter();
    if (!m_tree->exportTree()) {
        m_error = QStringLiteral("could not export the objects: %1").arg(connection.lastError().message());
        return false;
    }
    if (!connection.registerService(service)) {
        m_error
            = QStringLiteral("could not take the name %1: %2").arg(service, connection.lastError().message());
        return false;
    }
    // m_serving is set only after every step succeeded.
    m_serving = true;
    return true;
}

void BluezStandIn::stopDaemon()
{
    if (!m_serving)
        return;
    m_serving = false;
    // Devices are told with true here, while removeAdapter passes false.
    for (const auto &device : m_devices)
        device->adapterRemoved(true);
    m_discoveryClients.clear();
    // Everything goes with the connection: no signal tells of it.
    m_tree->forgetAll();
    m_tree->setConnection(QDBusConnection(QString {}));
    delete m_clients;
    m_clients = nullptr;
    // Dropping the connection takes the daemon's unique name off the bus.
    QDBusConnection::disconnectFromBus(m_daemonConnectionName);
}

void BluezStandIn::exportAdapter()
{
    // Powered mirrors m_powered, which setPowered keeps even while no adapter exists, so it
    // survives removal and plugging in again.
    const QVariantMap properties {
        { QStringLiteral("Address"), QLatin1String(adapterAddress) },
        { QStringLiteral("AddressType"), QStringLiteral("public") },
        { QStringLiteral("Name"), QStringLiteral("ampwright-bluez-standin") },
        { QStringLiteral("Alias"), QStringLiteral("ampwright-bluez-standin") },
        { QStringLiteral("Class"), QVariant::fromValue(quint32(0)) },
        { QStringLiteral("Powered"), m_powered },
        { QStringLiteral("Discoverable"), false },
        { QStringLiteral("DiscoverableTimeout"), QVariant::fromValue(quint32(180)) },
        { QStringLiteral("Pairable"), false },
        { QStringLiteral("PairableTimeout"), QVariant::fromValue(quint32(0)) },
        { QStringLiteral("Discovering"), false },
        { QStringLiteral("UUIDs"), QStringList() },
        { QStringLiteral("Roles"), QStringList { QStringLiteral("central") } },
    };
    // The adapter is announced before the devices are added below it.
    m_tree->addObject(QLatin1String(adapterPath), { { adapterInterface, properties } });
    // The devices bluetoothd remembers from before.
    for (const auto &device : m_devices)
        device->adapterAdded();
}

void BluezStandIn::plugInAdapter()
{
    // Plugging in twice does nothing; without a running daemon, the adapter is exported later by
    // startDaemon.
    if (m_adapterPresent)
        return;
    m_adapterPresent = true;
    if (m_serving)
        exportAdapter();
}

void BluezStandIn::removeAdapter()
{
    if (!m_adapterPresent)
        return;
    m_adapterPresent = false;
    // Discovery clients are cleared without a Discovering signal; removeObject also takes every
    // object below the adapter path.
    m_discoveryClients.clear();
    for (const auto &device : m_devices)
        device->adapterRemoved(false);
    m_tree->removeObject(QLatin1String(adapterPath));
}

BluezStandInDevice *BluezStandIn::device(const QString &address) const
{
    for (const auto &device : m_devices) {
        // The address match ignores case.
        if (device->address().compare(address, Qt::CaseInsensitive) == 0)
            return device.get();
    }
    return nullptr;
}

void BluezStandIn::switchAmp(BluezStandInDevice &device, bool on)
{
    // The second argument is true only while serving, with an adapter, and during a scan.
    device.switchOn(on, m_serving && m_adapterPresent && isDiscovering());
}

void BluezStandIn::remember(BluezStandInDevice &device)
{
    // The device learns whether adapter objects exist right now.
    device.remember(m_serving && m_adapterPresent);
}

void BluezStandIn::setPowered(bool powered)
{
    // The same value, or no adapter, only stores the flag: no signal and no side effects.
    if (powered == m_powered || !m_adapterPresent) {
        m_powered = powered;
        return;
    }
    // Powering off drops every link and ends discovery before Powered false is announced.
    if (!powered) {
        for (const auto &device : m_devices)
            device->dropLink();
        endDiscovery();
    }
    m_powered = powered;
    m_tree->setProperty(QLatin1String(adapterPath), adapterInterface, QStringLiteral("Powered"), powered);
}

void BluezStandIn::watchClient(const QString &client)
{
    // An empty sender or one already watched is skipped, and nothing is watched while the daemon
    // is stopped.
    if (m_clients && !client.isEmpty() && !m_clients->watchedServices().contains(client))
        m_clients->addWatchedService(client);
}

void BluezStandIn::clientLeft(const QString &client)
{
    // A client that left loses its discovery session, which ends discovery when it was the last,
    // and every link it owned.
    m_clients->removeWatchedService(client);
    if (m_discoveryClients.remove(client) && m_discoveryClients.isEmpty())
        endDiscovery();
    for (const auto &device : m_devices) {
        if (device->hasLink() && device->linkOwner() == client)
            device->dropLink();
    }
}

void BluezStandIn::setDiscovering(bool discovering)
{
    m_tree->setProperty(
        QLatin1String(adapterPath), adapterInterface, QStringLiteral("Discovering"), discovering);
}

void BluezStandIn::endDiscovery()
{
    // Discovery counts as running through clients or through the Discovering property; when
    // neither holds, nothing is announced.
    const bool was = !m_discoveryClients.isEmpty()
        || m_tree->property(QLatin1String(adapterPath), adapterInterface, QStringLiteral("Discovering"))
               .toBool();
    m_discoveryClients.clear();
    if (!was)
        return;
    setDiscovering(false);
    for (const auto &device : m_devices)
        device->discoveryStopped();
}

// --- calls -------------------------------------------------------------------------

bool BluezStandIn::handleCall(const QDBusMessage &call)
{
    // With no adapter, every call returns false, which the tree answers with UnknownMethod.
    if (!m_adapterPresent)
        return false;
    if (call.path() == QLatin1String(adapterPath) && call.interface() == adapterInterface) {
        handleAdapterCall(call);
        return true;
    }
    for (const auto &device : m_devices) {
        // A call goes to the first device whose path equals the call's path or is followed in it
        // by "/".
        if (call.path() != device->path() && !call.path().startsWith(device->path() + QLatin1Char('/')))
            continue;
        // Connect is refused with NotReady while powered off; otherwise the caller's bus name is
        // watched, so its links drop when it leaves.
        if (call.member() == QLatin1String("Connect")) {
            if (!m_powered) {
                m_tree->replyError(call, notReadyError, QStringLiteral("Resource Not Ready"));
                return true;
            }
            watchClient(call.service());
        }
        return device->handleCall(call);
    }
    return false;
}

void BluezStandIn::handleAdapterCall(const QDBusMessage &call)
{
    const QString member = call.member();
    const QString client = call.service();
    if (member == QLatin1String("SetDiscoveryFilter")) {
        // The a{sv} filter is unwrapped with qdbus_cast; a missing Transport counts as "auto",
        // other keys are ignored, and the filter is not stored.
        const QVariantMap filter = qdbus_cast<QVariantMap>(call.arguments().value(0));
        const QString transport
            = filter.value(QStringLiteral("Transport"), QStringLiteral("auto")).toString();
        if (transport != QLatin1String("le") && transport != QLatin1String("bredr")
            && transport != QLatin1String("auto")) {
            m_tree->replyError(
                call, invalidArgumentsError, QStringLiteral("Invalid arguments in method call"));
            return;
        }
        m_tree->reply(call);
        return;
    }
    if (member == QLatin1String("StartDiscovery")) {
        if (!m_powered) {
            m_tree->replyError(call, notReadyError, QStringLiteral("Resource Not Ready"));
            return;
        }
        // Each client may hold one discovery session; a second start gets InProgress.
        if (m_discoveryClients.contains(client)) {
            m_tree->replyError(call, inProgressError, QStringLiteral("Operation already in progress"));
            return;
        }
        // Discovering is announced and the devices are told only for the first client; the reply
        // is sent before that announcement.
        const bool first = m_discoveryClients.isEmpty();
        m_discoveryClients.insert(client);
        watchClient(client);
        m_tree->reply(call);
        if (first) {
            setDiscovering(true);
            // The amps that advertise are sighted soon after the scan starts.
            for (const auto &device : m_devices)
                device->discoveryStarted();
        }
        return;
    }
    if (member == QLatin1String("StopDiscovery")) {
        // A client without a session gets Failed; when the last session stops, discovery ends.
        if (!m_discoveryClients.remove(client)) {
            m_tree->replyError(call, failedError, QStringLiteral("No discovery started"));
            return;
        }
        m_tree->reply(call);
        if (m_discoveryClients.isEmpty())
            endDiscovery();
        return;
    }
    // Every other adapter method is answered as unsupported.
    m_tree->replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
}
