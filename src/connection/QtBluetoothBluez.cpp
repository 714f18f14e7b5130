// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothBluez.h"

#include "ConnectionLogging.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString service = QStringLiteral("org.bluez");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString gattServiceInterface = QStringLiteral("org.bluez.GattService1");
const QString gattCharacteristicInterface = QStringLiteral("org.bluez.GattCharacteristic1");

// How long bluetoothd may take over a Connect: longer than the kernel's own
// limit for an LE connection, which bluetoothd then reports.
constexpr int connectTimeoutMs = 60000;
// Bounds each GetManagedObjects call, the blocking one in readAdaptersNow as well as the queued
// ones.
constexpr int readTimeoutMs = 10000;

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

QDBusConnection bus()
{
    return QDBusConnection::systemBus();
}

QDBusMessage managedObjectsCall()
{
    return QDBusMessage::createMethodCall(
        service, QStringLiteral("/"), objectManager, QStringLiteral("GetManagedObjects"));
}

// An error reply, or one without arguments, gives an empty map, so callers then see no adapters
// and no GATT objects rather than a failure.
Objects objectsOf(const QDBusMessage &reply)
{
    Objects objects;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        reply.arguments().constFirst().value<QDBusArgument>() >> objects;
    return objects;
}

// The added slash stops a path that only shares a prefix from counting: "/a/dev_1/service0010" is
// below "/a/dev_1", but "/a/dev_12" is not; an empty ancestor matches nothing.
bool isBelow(const QString &path, const QString &ancestor)
{
    return !ancestor.isEmpty() && path.startsWith(ancestor + QLatin1Char('/'));
}

} // namespace

QtBluetoothBluez::QtBluetoothBluez(QObject *parent)
    : QObject(parent)
{
    // Without a system bus there is no watcher and no subscription, so isServing stays false and
    // adapterPath stays empty for this object's whole life.
    if (!bus().isConnected())
        return;
    m_watcher = new QDBusServiceWatcher(service, bus(), QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(
        m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &QtBluetoothBluez::onOwnerChanged);
    // Subscribes at the root path, where bluetoothd's object manager announces every object it
    // adds or removes, adapters and GATT services alike.
    bus().connect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesAdded"), this,
        SLOT(onInterfacesAdded(QDBusMessage)));
    bus().connect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesRemoved"), this,
        SLOT(onInterfacesRemoved(QDBusMessage)));
    // The first look waits for its answer, so that the central starts with
    // the truth (as QtBluetooth's own local device does).
    readAdaptersNow();
}

void QtBluetoothBluez::readAdaptersNow()
{
    if (!bus().isConnected())
        return;
    ++m_readGeneration; // an answer still on its way is older
    // Blocks the calling thread for up to readTimeoutMs until bluetoothd answers.
    const QDBusMessage reply = bus().call(managedObjectsCall(), QDBus::Block, readTimeoutMs);
    // Only a method return counts as serving; an error reply or a timeout marks bluetoothd as
    // absent.
    m_serving = reply.type() == QDBusMessage::ReplyMessage;
    takeAdapters(reply);
}

// Undoes the two bus subscriptions the constructor made.
QtBluetoothBluez::~QtBluetoothBluez()
{
    bus().disconnect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesAdded"), this,
        SLOT(onInterfacesAdded(QDBusMessage)));
    bus().disconnect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesRemoved"), this,
        SLOT(onInterfacesRemoved(QDBusMessage)));
}

QString QtBluetoothBluez::adapterPath() const
{
    if (m_adapters.isEmpty())
        return {};
    // QSet has no order, so sorting makes the choice stable: with hci1 and hci0 present,
    // "/org/bluez/hci0" is returned each time.
    QStringList paths = m_adapters.values();
    std::sort(paths.begin(), paths.end());
    return paths.constFirst();
}

QString QtBluetoothBluez::devicePath(const QString &address) const
{
    const QString adapter = adapterPath();
    if (adapter.isEmpty())
        return {};
    // For example, "aa:bb:cc:dd:ee:ff" on "/org/bluez/hci0" becomes
    // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF".
    return adapter + QStringLiteral("/dev_")
        + QString(address).toUpper().replace(QLatin1Char(':'), QLatin1Char('_'));
}

void QtBluetoothBluez::onOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    // Whichever way ownership changed, a readAdapters reply still on its way is now stale and will
    // be dropped.
    ++m_readGeneration;
    // An empty new owner means bluetoothd released its name on the bus.
    if (newOwner.isEmpty()) {
        qCDebug(lcConnection) << "bluetoothd left the bus";
        m_serving = false;
        // The adapters are cleared before either signal, so handlers already see isServing false
        // and an empty adapterPath; vanished always comes before adaptersChanged.
        m_adapters.clear();
        emit vanished();
        emit adaptersChanged();
        return;
    }
    qCDebug(lcConnection) << "bluetoothd is on the bus";
    m_serving = true;
    // The new daemon's adapters arrive asynchronously; adaptersChanged is emitted only once that
    // reply comes in.
    readAdapters();
}

void QtBluetoothBluez::readAdapters()
{
    // Any later read or change of owner raises the generation past this one, and the reply is then
    // thrown away without touching m_adapters.
    const quint64 generation = ++m_readGeneration;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(managedObjectsCall(), readTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, watcher] {
        watcher->deleteLater();
        if (generation != m_readGeneration)
            return;
        takeAdapters(watcher->reply());
        emit adaptersChanged();
    });
}

void QtBluetoothBluez::takeAdapters(const QDBusMessage &reply)
{
    // The set is replaced as a whole, so a failed reply leaves no adapters.
    m_adapters.clear();
    const Objects objects = objectsOf(reply);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it->contains(adapterInterface))
            m_adapters.insert(it.key().path());
    }
}

void QtBluetoothBluez::onInterfacesAdded(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    // InterfacesAdded carries the object path and a map from interface name to its properties; a
    // shorter message is ignored.
    if (arguments.size() < 2)
        return;
    const QString path = arguments.at(0).value<QDBusObjectPath>().path();
    Interfaces interfaces;
    arguments.at(1).value<QDBusArgument>() >> interfaces;
    // A repeated announcement of an adapter already known emits nothing.
    if (interfaces.contains(adapterInterface) && !m_adapters.contains(path)) {
        m_adapters.insert(path);
        emit adaptersChanged();
    }
    if (interfaces.contains(gattServiceInterface))
        emit gattServiceAdded(path.section(QLatin1Char('/'), 0, -2));
}

void QtBluetoothBluez::onInterfacesRemoved(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    if (arguments.size() < 2)
        return;
    const QString path = arguments.at(0).value<QDBusObjectPath>().path();
    // InterfacesRemoved lists interface names only; remove is true only for a known adapter, so
    // other objects emit nothing.
    if (arguments.at(1).toStringList().contains(adapterInterface) && m_adapters.remove(path))
        emit adaptersChanged();
}

void QtBluetoothBluez::connectDevice(const QString &address, QObject *context,
    std::function<void(const QString &error, const QString &message)> done)
{
    const QString path = devicePath(address);
    // With no adapter, the failure is still queued on context, so done never runs before
    // connectDevice returns, just as on the D-Bus path.
    if (path.isEmpty()) {
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done)] {
                done(QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("No adapter"));
            },
            Qt::QueuedConnection);
        return;
    }
    const QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, deviceInterface, QStringLiteral("Connect"));
    // The watcher is owned by context: if context is destroyed first, the watcher goes with it and
    // done is never called.
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, connectTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // Any reply that is not an error counts as success and passes two empty strings.
        if (reply.type() == QDBusMessage::ErrorMessage)
            done(reply.errorName(), reply.errorMessage());
        else
            done({}, {});
    });
}

void QtBluetoothBluez::disconnectDevice(const QString &address)
{
    const QString path = devicePath(address);
    if (path.isEmpty())
        return;
    // No reply is awaited; the result of Disconnect is neither waited for nor reported.
    bus().asyncCall(
        QDBusMessage::createMethodCall(service, path, deviceInterface, QStringLiteral("Disconnect")));
}

void QtBluetoothBluez::readGatt(
    const QString &devicePath, QObject *context, std::function<void(const Gatt &)> done)
{
    // Each call reads bluetoothd's whole object tree again and keeps only the objects below
    // devicePath.
    auto *watcher
        = new QDBusPendingCallWatcher(bus().asyncCall(managedObjectsCall(), readTimeoutMs), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, devicePath, done = std::move(done)] {
            watcher->deleteLater();
            Gatt gatt;
            const Objects objects = objectsOf(watcher->reply());
            for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
                if (!isBelow(it.key().path(), devicePath))
                    continue;
                if (it->contains(gattServiceInterface))
                    gatt.hasServices = true;
                const auto characteristic = it->constFind(gattCharacteristicInterface);
                if (characteristic != it->cend())
                    gatt.mtu = std::max(gatt.mtu, characteristic->value(QStringLiteral("MTU")).toInt());
            }
            done(gatt);
        });
}
