// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BluezObjectTree.h"

#include <QDBusArgument>
#include <QMetaObject>
#include <QSet>
#include <QThread>

using namespace BluezDBus;

namespace {

// Standard D-Bus error names that the tree replies with for unknown objects, methods and
// properties and for bad arguments.
const QString unknownMethodError = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString unknownObjectError = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString unknownPropertyError = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString invalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// True only for strict descendants. Under the root, every other path counts; any other ancestor
// needs a "/" after it, so "/a/bc" is not below "/a/b".
bool isBelow(const QString &path, const QString &ancestor)
{
    if (ancestor == QLatin1String("/"))
        return path != ancestor;
    return path.startsWith(ancestor + QLatin1Char('/'));
}

} // namespace

BluezObjectTree::BluezObjectTree(QDBusConnection connection, QObject *parent)
    : QDBusVirtualObject(parent)
    , m_connection(std::move(connection))
{
    // Registration comes first, so signals and replies can marshal the map types.
    registerTypes();
}

BluezObjectTree::~BluezObjectTree()
{
    // Only a tree that exportTree registered is unregistered, with the whole tree so every
    // sub-path goes.
    if (m_exported)
        m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
}

bool BluezObjectTree::exportTree()
{
    // SubPath routes calls for any path under "/" to handleMessage, including paths that hold no
    // object.
    m_exported = m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    return m_exported;
}

void BluezObjectTree::setConnection(QDBusConnection connection)
{
    // The old connection is unexported before the swap; the new one serves nothing until
    // exportTree runs.
    if (m_exported)
        m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    m_exported = false;
    m_connection = std::move(connection);
}

// --- the objects -------------------------------------------------------------

void BluezObjectTree::addObject(const QString &path, const InterfaceMap &interfaces)
{
    // operator[] creates a missing object; the given interfaces merge into an existing one,
    // replacing interfaces of the same name.
    InterfaceMap &object = m_objects[path];
    for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it)
        object.insert(it.key(), it.value());
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/"), objectManagerInterface, QStringLiteral("InterfacesAdded"));
    // The signal lists only the interfaces passed in, not the object's whole merged set.
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
    m_connection.send(signal);
}

void BluezObjectTree::removeObject(const QString &path)
{
    remove(path, true);
}

void BluezObjectTree::removeChildren(const QString &path)
{
    remove(path, false);
}

void BluezObjectTree::remove(const QString &path, bool itself)
{
    QStringList gone;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        // Paths are collected first and removed afterwards, so m_objects does not change while it
        // is iterated.
        if ((itself && it.key() == path) || isBelow(it.key(), path))
            gone.append(it.key());
    }
    // The deepest first, as BlueZ takes a device's attributes down.
    std::sort(
        gone.begin(), gone.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Each removed object gets its own InterfacesRemoved with every interface it held.
    for (const QString &each : std::as_const(gone)) {
        const QStringList interfaces = m_objects.take(each).keys();
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/"), objectManagerInterface, QStringLiteral("InterfacesRemoved"));
        signal << QVariant::fromValue(QDBusObjectPath(each)) << interfaces;
        m_connection.send(signal);
    }
}

QVariant BluezObjectTree::property(const QString &path, const QString &interface, const QString &name) const
{
    // A missing path, interface or name gives an invalid QVariant.
    return m_objects.value(path).value(interface).value(name);
}

void BluezObjectTree::setProperty(
    const QString &path, const QString &interface, const QString &name, const QVariant &value, bool always)
{
    auto object = m_objects.find(path);
    // For an unknown object or interface, nothing is stored or announced; a new name on an
    // existing interface is added.
    if (object == m_objects.end() || !object->contains(interface))
        return;
    QVariantMap &properties = (*object)[interface];
    const auto held = properties.constFind(name);
    // An equal value without always sends no signal.
    if (!always && held != properties.cend() && *held == value)
        return;
    properties.insert(name, value);
    QDBusMessage signal
        = QDBusMessage::createSignal(path, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, a one-entry changed map and an empty invalidated
    // list.
    signal << interface << QVariantMap { { name, value } } << QStringList();
    m_connection.send(signal);
}

void BluezObjectTree::removeProperty(const QString &path, const QString &interface, const QString &name)
{
    auto object = m_objects.find(path);
    // remove returns how many entries went; zero means the property was absent, so nothing is
    // announced.
    if (object == m_objects.end() || !object->contains(interface) || !(*object)[interface].remove(name))
        return;
    QDBusMessage signal
        = QDBusMessage::createSignal(path, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // Removal is announced with an empty changed map and the name in the invalidated list.
    signal << interface << QVariantMap() << QStringList { name };
    m_connection.send(signal);
}

// --- calls -------------------------------------------------------------------------

void BluezObjectTree::reply(const QDBusMessage &call, const QVariantList &arguments)
{
    // The reply goes out on the tree's current connection, even for a call taken before
    // setConnection.
    QDBusMessage answer = call.createReply(arguments);
    m_connection.send(answer);
}

void BluezObjectTree::replyError(const QDBusMessage &call, const QString &name, const QString &text)
{
    m_connection.send(call.createErrorReply(name, text));
}

bool BluezObjectTree::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    // Returning false lets QtDBus build the Introspect answer itself from introspect().
    if (message.interface() == introspectableInterface)
        return false; // QtDBus answers it from introspect()
    // A call arriving on another thread is queued to the tree's thread with a captured copy of the
    // message; returning true tells QtDBus that the reply comes later.
    if (QThread::currentThread() != thread()) {
        // Everything the tree holds is the main thread's.
        QMetaObject::invokeMethod(
            this, [this, message] { handle(message); }, Qt::QueuedConnection);
        return true;
    }
    handle(message);
    return true;
}

void BluezObjectTree::handle(const QDBusMessage &message)
{
    // Properties calls go to handleProperties before any object check here; GetManagedObjects is
    // answered only at "/"; every other call needs an existing object and then the handler.
    if (message.interface() == propertiesInterface) {
        handleProperties(message);
        return;
    }
    if (message.interface() == objectManagerInterface && message.path() == QLatin1String("/")
        && message.member() == QLatin1String("GetManagedObjects")) {
        // Paths become QDBusObjectPath keys to give the a{oa{sa{sv}}} shape.
        ManagedObjects objects;
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
            objects.insert(QDBusObjectPath(it.key()), it.value());
        reply(message, { QVariant::fromValue(objects) });
        return;
    }
    if (!m_objects.contains(message.path())) {
        replyError(
            message, unknownObjectError, QStringLiteral("No such object path '%1'").arg(message.path()));
        return;
    }
    // A handler returning true owns the reply, now or later; false, or no handler, gives
    // UnknownMethod.
    if (m_methodHandler && m_methodHandler(message))
        return;
    replyError(message, unknownMethodError,
        QStringLiteral("No method %1.%2 at %3").arg(message.interface(), message.member(), message.path()));
}

bool BluezObjectTree::handleProperties(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // Every branch sends a reply and returns true.
    const auto object = m_objects.constFind(message.path());
    if (object == m_objects.cend()) {
        replyError(message, unknownObjectError, QStringLiteral("No object at %1").arg(message.path()));
        return true;
    }
    const QString interface = arguments.value(0).toString();
    const QString member = message.member();
    // GetAll for an interface the object lacks replies with an empty map, not an error.
    if (member == QLatin1String("GetAll") && arguments.size() == 1) {
        reply(message, { QVariant::fromValue(object->value(interface)) });
        return true;
    }
    const QString name = arguments.value(1).toString();
    if (member == QLatin1String("Get") && arguments.size() == 2) {
        const auto properties = object->value(interface);
        if (!properties.contains(name)) {
            replyError(
                message, unknownPropertyError, QStringLiteral("No property %1.%2").arg(interface, name));
            return true;
        }
        // The value is wrapped in QDBusVariant so it goes out as a variant.
        reply(message, { QVariant::fromValue(QDBusVariant(properties.value(name))) });
        return true;
    }
    if (member == QLatin1String("Set") && arguments.size() == 3) {
        // The value arrives wrapped as a variant and is unwrapped before the writer sees it.
        const QVariant value = arguments.at(2).value<QDBusVariant>().variant();
        if (!object->value(interface).contains(name)) {
            replyError(
                message, unknownPropertyError, QStringLiteral("No property %1.%2").arg(interface, name));
            return true;
        }
        // With no writer, every Set is refused as read-only. With one, nullopt means accepted and
        // an empty reply goes out; the tree itself never stores the value here.
        const auto refusal = m_propertyWriter
            ? m_propertyWriter(message.path(), interface, name, value)
            : std::optional<std::pair<QString, QString>>(
                { QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Read-only property") });
        if (refusal)
            replyError(message, refusal->first, refusal->second);
        else
            reply(message);
        return true;
    }
    // An unknown member or a wrong argument count lands here.
    replyError(message, invalidArgsError, QStringLiteral("Bad arguments to %1").arg(member));
    return true;
}

// --- introspection ----------------------------------------------------------------------

QString BluezObjectTree::introspect(const QString &path) const
{
    QString xml;
    // value() on an unknown path gives an empty map, so such a path lists only its children, plus
    // the object manager at "/".
    const InterfaceMap object = m_objects.value(path);
    if (path == QLatin1String("/"))
        xml += QStringLiteral("<interface name=\"%1\"/>\n").arg(objectManagerInterface);
    if (!object.isEmpty())
        xml += QStringLiteral("<interface name=\"%1\"/>\n").arg(propertiesInterface);
    for (auto it = object.cbegin(); it != object.cend(); ++it)
        xml += QStringLiteral("<interface name=\"%1\"/>\n").arg(it.key());
    QSet<QString> children;
    // Example: for "/org/bluez" with an object "/org/bluez/hci0/dev_X", the prefix leaves
    // "hci0/dev_X" and section keeps "hci0"; the set lists each child once.
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        if (isBelow(it.key(), path))
            children.insert(it.key().mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    QStringList sorted = children.values();
    // Sorting keeps the node order the same from call to call.
    sorted.sort();
    for (const QString &child : std::as_const(sorted))
        xml += QStringLiteral("<node name=\"%1\"/>\n").arg(child);
    return xml;
}
