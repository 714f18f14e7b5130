#include "BluezStandIn.h"

#include "BluezDBusTypes.h"
#include "BluezObjectTree.h"
#include "SimulatedAmpBehaviour.h"
#include "ZozavAmpModel.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

using namespace BluezDBus;

namespace {

const QString notReadyError = QStringLiteral("org.bluez.Error.NotReady");
const QString failedError = QStringLiteral("org.bluez.Error.Failed");
const QString invalidArgumentsError = QStringLiteral("org.bluez.Error.InvalidArguments");
const QString notSupportedError = QStringLiteral("org.bluez.Error.NotSupported");

} // namespace

QList<BluezStandIn::Amp> BluezStandIn::defaultAmps()
{
    return {
        { QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Zozav 2"), -52 },
        { QStringLiteral("C0:FF:EE:00:00:60"), QStringLiteral("Zozav GO"), -61 },
        { QStringLiteral("C0:FF:EE:00:00:40"), QStringLiteral("Zozav 40"), -67 },
    };
}

BluezStandIn::BluezStandIn(QDBusConnection connection, Clock &clock, bool withAdapter, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_queue(std::make_shared<SimulatedEventQueue>(clock))
    , m_adapterPresent(withAdapter)
{
    m_tree = new BluezObjectTree(m_connection, this);
    m_clients = new QDBusServiceWatcher(this);
    m_clients->setConnection(m_connection);
    m_clients->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_clients, &QDBusServiceWatcher::serviceUnregistered, this, &BluezStandIn::clientLeft);
    m_tree->setMethodHandler([this](const QDBusMessage &call) { return handleCall(call); });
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
    const QString adapter = QLatin1String(adapterPath);
    for (const Amp &amp : defaultAmps()) {
        m_devices.push_back(std::make_unique<BluezStandInDevice>(*m_tree, adapter, m_queue, amp.address,
            amp.name, SimulatedAmpBehaviour::forModel(zozavAmpModelFromName(amp.name)), amp.rssi));
    }
}

BluezStandIn::~BluezStandIn()
{
    // The devices answer what is still open before the tree goes.
    m_devices.clear();
    if (m_connection.isConnected())
        m_connection.unregisterService(service);
}

bool BluezStandIn::start()
{
    m_tree->addObject(QLatin1String(controlPath), { { QLatin1String(controlInterface), {} } });
    if (m_adapterPresent)
        exportAdapter();
    if (!m_tree->exportTree()) {
        m_error = QStringLiteral("could not export the objects: %1").arg(m_connection.lastError().message());
        return false;
    }
    if (!m_connection.registerService(service)) {
        m_error = QStringLiteral("could not take the name %1: %2")
                      .arg(service, m_connection.lastError().message());
        return false;
    }
    return true;
}

void BluezStandIn::exportAdapter()
{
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
    m_tree->addObject(QLatin1String(adapterPath), { { adapterInterface, properties } });
    // Devices seen before, as bluetoothd remembers them.
    for (const auto &device : m_devices)
        device->exportObject();
}

void BluezStandIn::plugInAdapter()
{
    if (m_adapterPresent)
        return;
    m_adapterPresent = true;
    exportAdapter();
}

BluezStandInDevice *BluezStandIn::device(const QString &address) const
{
    for (const auto &device : m_devices) {
        if (device->address().compare(address, Qt::CaseInsensitive) == 0)
            return device.get();
    }
    return nullptr;
}

void BluezStandIn::setPowered(bool powered)
{
    if (powered == m_powered || !m_adapterPresent) {
        m_powered = powered;
        return;
    }
    if (!powered) {
        for (const auto &device : m_devices)
            device->dropLink();
        m_discoveryClients.clear();
        setDiscovering(false);
    }
    m_powered = powered;
    m_tree->setProperty(QLatin1String(adapterPath), adapterInterface, QStringLiteral("Powered"), powered);
}

void BluezStandIn::watchClient(const QString &client)
{
    if (!client.isEmpty() && !m_clients->watchedServices().contains(client))
        m_clients->addWatchedService(client);
}

void BluezStandIn::clientLeft(const QString &client)
{
    m_clients->removeWatchedService(client);
    if (m_discoveryClients.remove(client) && m_discoveryClients.isEmpty()) {
        m_queue->cancel(this);
        setDiscovering(false);
    }
    for (const auto &device : m_devices) {
        if (device->isConnected() && device->linkOwner() == client)
            device->dropLink();
    }
}

void BluezStandIn::setDiscovering(bool discovering)
{
    m_tree->setProperty(
        QLatin1String(adapterPath), adapterInterface, QStringLiteral("Discovering"), discovering);
}

// --- calls -------------------------------------------------------------------------

bool BluezStandIn::handleCall(const QDBusMessage &call)
{
    if (call.path() == QLatin1String(controlPath) && call.interface() == QLatin1String(controlInterface)) {
        handleControlCall(call);
        return true;
    }
    if (!m_adapterPresent)
        return false;
    if (call.path() == QLatin1String(adapterPath) && call.interface() == adapterInterface) {
        handleAdapterCall(call);
        return true;
    }
    for (const auto &device : m_devices) {
        if (call.path() != device->path() && !call.path().startsWith(device->path() + QLatin1Char('/')))
            continue;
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
        const bool first = m_discoveryClients.isEmpty();
        m_discoveryClients.insert(client);
        watchClient(client);
        m_tree->reply(call);
        if (first) {
            setDiscovering(true);
            // The amps advertise: each is sighted soon after the scan starts.
            for (const auto &device : m_devices)
                m_queue->post(
                    0.02, [device = device.get()] { device->sighted(); }, this);
        }
        return;
    }
    if (member == QLatin1String("StopDiscovery")) {
        if (!m_discoveryClients.remove(client)) {
            m_tree->replyError(call, failedError, QStringLiteral("No discovery started"));
            return;
        }
        m_tree->reply(call);
        if (m_discoveryClients.isEmpty()) {
            m_queue->cancel(this);
            setDiscovering(false);
        }
        return;
    }
    m_tree->replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
}
