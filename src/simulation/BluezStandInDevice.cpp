#include "BluezStandInDevice.h"

#include "BluezDBusTypes.h"
#include "BluezObjectTree.h"
#include "SimulatedAmp.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace BluezDBus;

namespace {

const QString failedError = QStringLiteral("org.bluez.Error.Failed");
const QString notConnectedError = QStringLiteral("org.bluez.Error.NotConnected");
const QString notSupportedError = QStringLiteral("org.bluez.Error.NotSupported");

} // namespace

BluezStandInDevice::BluezStandInDevice(BluezObjectTree &tree, QString adapterPath,
    std::shared_ptr<SimulatedEventQueue> queue, const QString &address, const QString &name,
    const SimulatedAmpBehaviour &behaviour, int rssi, SimulatedGattLayout layout)
    : m_tree(tree)
    , m_adapterPath(std::move(adapterPath))
    , m_address(address.toUpper())
    , m_path(devicePath(m_adapterPath, m_address))
    , m_name(name)
    , m_rssi(rssi)
{
    auto amp = std::make_unique<SimulatedAmp>(queue, behaviour);
    m_peripheral
        = std::make_shared<SimulatedPeripheral>(queue, m_address, name, std::move(amp), std::move(layout));
    m_peripheral->setDelegate(this);
}

BluezStandInDevice::~BluezStandInDevice()
{
    m_peripheral->closeLink();
}

void BluezStandInDevice::exportObject()
{
    ManufacturerData manufacturer;
    manufacturer.insert(0xFFFF, QDBusVariant(QVariant(QByteArray("ZZ"))));
    QVariantMap properties {
        { QStringLiteral("Address"), m_address },
        { QStringLiteral("AddressType"), QStringLiteral("public") },
        { QStringLiteral("Name"), m_name },
        { QStringLiteral("Alias"), m_name },
        { QStringLiteral("Class"), QVariant::fromValue(quint32(0)) },
        { QStringLiteral("Paired"), false },
        { QStringLiteral("Trusted"), false },
        { QStringLiteral("Blocked"), false },
        { QStringLiteral("LegacyPairing"), false },
        { QStringLiteral("RSSI"), QVariant::fromValue(qint16(m_rssi)) },
        { QStringLiteral("Connected"), false },
        { QStringLiteral("ServicesResolved"), false },
        { QStringLiteral("UUIDs"), QStringList { uuid(QStringLiteral("FFC0")) } },
        { QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(m_adapterPath)) },
        { QStringLiteral("ManufacturerData"), QVariant::fromValue(manufacturer) },
        { QStringLiteral("ServiceData"), QVariantMap() },
    };
    m_tree.addObject(m_path, { { deviceInterface, properties } });
}

void BluezStandInDevice::sighted()
{
    // Each sighting reads a little differently, so that a scan hears of it.
    const qint16 held = m_tree.property(m_path, deviceInterface, QStringLiteral("RSSI")).value<qint16>();
    const qint16 next = held == qint16(m_rssi) ? qint16(m_rssi - 1) : qint16(m_rssi);
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("RSSI"), QVariant::fromValue(next));
}

QStringList BluezStandInDevice::issues() const
{
    return m_peripheral->amp()->issues() + m_peripheral->violations();
}

void BluezStandInDevice::clearRecords()
{
    m_requests.clear();
    m_peripheral->clearRecords();
}

// --- calls ---------------------------------------------------------------------

bool BluezStandInDevice::handleCall(const QDBusMessage &call)
{
    const QString path = call.path();
    if (path == m_path && call.interface() == deviceInterface) {
        if (call.member() == QLatin1String("Connect")) {
            connectCall(call);
        } else if (call.member() == QLatin1String("Disconnect")) {
            m_requests.append(QStringLiteral("Disconnect"));
            closeLink();
            m_tree.reply(call);
        } else {
            m_tree.replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
        }
        return true;
    }
    if (const auto characteristic = m_characteristicPaths.value(path)) {
        characteristicCall(call, characteristic);
        return true;
    }
    if (const auto characteristic = m_descriptorPaths.value(path)) {
        descriptorCall(call, characteristic);
        return true;
    }
    return false;
}

void BluezStandInDevice::connectCall(const QDBusMessage &call)
{
    if (m_connectsToRefuse > 0) {
        --m_connectsToRefuse;
        m_requests.append(QStringLiteral("Connect refused"));
        m_tree.replyError(call, failedError, QStringLiteral("le-connection-abort-by-local"));
        return;
    }
    m_requests.append(QStringLiteral("Connect"));
    if (isConnected()) {
        m_tree.reply(call);
        return;
    }
    m_linkOwner = call.service();
    m_peripheral->openLink();
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("Connected"), true);
    m_tree.reply(call);
    // The attributes are resolved after the link is up, as BlueZ does.
    m_peripheral->discoverServices();
}

void BluezStandInDevice::dropLink()
{
    if (!isConnected())
        return;
    m_requests.append(QStringLiteral("link dropped"));
    closeLink();
}

void BluezStandInDevice::closeLink()
{
    const bool wasOpen = isConnected();
    m_peripheral->closeLink();
    failPending(notConnectedError, QStringLiteral("Not Connected"));
    m_linkOwner.clear();
    m_servicesAwaited = 0;
    m_characteristicPaths.clear();
    m_descriptorPaths.clear();
    m_pathOf.clear();
    if (!wasOpen)
        return;
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("ServicesResolved"), false);
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("Connected"), false);
    // The attributes go with the link (the device is not paired).
    m_tree.removeChildren(m_path);
}

void BluezStandInDevice::failPending(const QString &error, const QString &text)
{
    for (const auto &calls : std::as_const(m_pendingReads)) {
        for (const QDBusMessage &call : calls)
            m_tree.replyError(call, error, text);
    }
    m_pendingReads.clear();
    for (const auto &calls : std::as_const(m_pendingNotifySettings)) {
        for (const QDBusMessage &call : calls)
            m_tree.replyError(call, error, text);
    }
    m_pendingNotifySettings.clear();
    for (const PendingWrite &write : std::as_const(m_pendingWrites))
        m_tree.replyError(write.call, error, text);
    m_pendingWrites.clear();
}
