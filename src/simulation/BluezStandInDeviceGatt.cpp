// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The GATT side of a stand-in device: the attribute objects made from the
// simulated peripheral's layout, and the requests on them.
#include "BluezDBusTypes.h"
#include "BluezObjectTree.h"
#include "BluezStandInDevice.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

using namespace BluezDBus;

namespace {

// Error names in BlueZ's own "org.bluez.Error" namespace; every error reply in this file uses one
// of them.
const QString failedError = QStringLiteral("org.bluez.Error.Failed");
const QString notConnectedError = QStringLiteral("org.bluez.Error.NotConnected");
const QString notPermittedError = QStringLiteral("org.bluez.Error.NotPermitted");
const QString notSupportedError = QStringLiteral("org.bluez.Error.NotSupported");
const QString invalidArgumentsError = QStringLiteral("org.bluez.Error.InvalidArguments");

// Builds an object name from a kind and a handle written as four lowercase hex digits: ("char",
// 12) gives "char000c", and ("service", 10) gives "service000a".
QString handleName(const char *kind, int handle)
{
    return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(handle, 4, 16, QLatin1Char('0'));
}

// True for a characteristic that can notify or indicate. Only these get a "Notifying" property and
// a configuration descriptor object.
bool notifies(const ZozavGattCharacteristic &characteristic)
{
    return characteristic.properties()
        & (ZozavGattCharacteristic::Property::Notify | ZozavGattCharacteristic::Property::Indicate);
}

} // namespace

// --- the peripheral's answers -------------------------------------------------------

void BluezStandInDevice::peripheralDidDiscoverServices(ZozavPeripheral &, const std::optional<QString> &)
{
    // Only a link that is still resolving its attributes counts discoveries. An answer that comes
    // after the link ended or after resolution is ignored.
    if (m_link != Link::resolving)
        return;
    // Each service gets its own characteristic discovery, and m_servicesAwaited counts the answers
    // still due. With no services nothing would ever answer, so resolved() is posted here
    // directly.
    const auto services = m_peripheral->services().value_or(QList<ZozavGattServiceRef>());
    m_servicesAwaited = int(services.size());
    for (const ZozavGattServiceRef &service : services)
        m_peripheral->discoverCharacteristics({}, service);
    if (m_servicesAwaited == 0)
        m_queue->post(
            m_timings.resolve, [this] { resolved(); }, this);
}

void BluezStandInDevice::peripheralDidDiscoverCharacteristics(
    ZozavPeripheral &, const ZozavGattServiceRef &, const std::optional<QString> &)
{
    // Counts down one answer per service. The guard on zero keeps a stray extra answer from
    // driving the count negative or posting resolved() twice. With two services, the first answer
    // takes the count from 2 to 1 and the second takes it to 0, which posts resolved()
    // m_timings.resolve later.
    if (m_link != Link::resolving || m_servicesAwaited <= 0)
        return;
    if (--m_servicesAwaited == 0)
        m_queue->post(
            m_timings.resolve, [this] { resolved(); }, this);
}

// Takes every child object of the device path off the tree and empties the path lookups. After
// that, peripheral callbacks find an empty path and change no property.
void BluezStandInDevice::removeAttributes()
{
    m_tree.removeChildren(m_path);
    m_characteristicPaths.clear();
    m_descriptorPaths.clear();
    m_pathOf.clear();
    m_attributesOnBus = false;
}

void BluezStandInDevice::exportAttributes(bool announce)
{
    // Does nothing while no link is up.
    if (!isConnected())
        return;
    // The lookups are rebuilt from scratch each time, both when new objects are announced and when
    // cached ones are reused.
    m_characteristicPaths.clear();
    m_descriptorPaths.clear();
    m_pathOf.clear();
    const QVariant linkMtu = QVariant::fromValue(quint16(mtu()));
    // Handles as a GATT server numbers them: a service, then per
    // characteristic its declaration, its value and its descriptors.
    int handle = 0x000a;
    // Numbering example: the first service is service000a. Its first characteristic takes 0x0b for
    // the declaration and char000c for the value, plus desc000d if it notifies. The next
    // characteristic then starts at 0x0e with char000f.
    for (const ZozavGattServiceRef &service :
        m_peripheral->services().value_or(QList<ZozavGattServiceRef>())) {
        const QString servicePath = m_path + QLatin1Char('/') + handleName("service", handle++);
        if (announce)
            m_tree.addObject(servicePath,
                { { gattServiceInterface,
                    { { QStringLiteral("UUID"), uuid(service->uuid()) }, { QStringLiteral("Primary"), true },
                        { QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(m_path)) },
                        { QStringLiteral("Includes"), QVariant::fromValue(QList<QDBusObjectPath>()) } } } });
        for (const ZozavGattCharacteristicRef &characteristic :
            service->characteristics().value_or(QList<ZozavGattCharacteristicRef>())) {
            ++handle; // the declaration
            const QString characteristicPath = servicePath + QLatin1Char('/') + handleName("char", handle++);
            QVariantMap properties { { QStringLiteral("UUID"), uuid(characteristic->uuid()) },
                { QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath)) },
                { QStringLiteral("Value"), QByteArray() },
                { QStringLiteral("Flags"), flags(characteristic->properties()) },
                { QStringLiteral("MTU"), linkMtu } };
            if (notifies(*characteristic))
                properties.insert(QStringLiteral("Notifying"), false);
            // Without announce only the MTU is refreshed. The paths come from the same walk, so
            // they match the cached objects as long as the services and characteristics come in
            // the same order.
            if (announce)
                m_tree.addObject(characteristicPath, { { gattCharacteristicInterface, properties } });
            else // the cached object, on a link whose MTU may differ
                m_tree.setProperty(
                    characteristicPath, gattCharacteristicInterface, QStringLiteral("MTU"), linkMtu);
            // Both directions are kept: a path from a call finds its characteristic, and a
            // peripheral callback finds the path whose properties it must change.
            m_characteristicPaths.insert(characteristicPath, characteristic);
            m_pathOf.insert(characteristic.get(), characteristicPath);
            if (!notifies(*characteristic))
                continue;
            // Without a configuration descriptor no notification reaches a client.
            const QString descriptorPath
                = characteristicPath + QLatin1Char('/') + handleName("desc", handle++);
            // The descriptor lookup is filled on a cached link too, so calls to the descriptor
            // object that is already on the bus are still answered.
            m_descriptorPaths.insert(descriptorPath, characteristic);
            if (!announce)
                continue;
            m_tree.addObject(descriptorPath,
                { { gattDescriptorInterface,
                    { { QStringLiteral("UUID"), configurationDescriptorUuid },
                        { QStringLiteral("Characteristic"),
                            QVariant::fromValue(QDBusObjectPath(characteristicPath)) },
                        { QStringLiteral("Value"), QByteArray() },
                        { QStringLiteral("Flags"),
                            QStringList { QStringLiteral("read"), QStringLiteral("write") } } } } });
        }
    }
    m_attributesOnBus = true;
}

void BluezStandInDevice::peripheralDidUpdateNotificationState(
    ZozavPeripheral &, const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    // Takes every call waiting on this characteristic at once, so one state update answers all of
    // them with the same result.
    const QList<QDBusMessage> calls = m_pendingNotifySettings.take(characteristic.get());
    const QString path = m_pathOf.value(characteristic.get());
    // "Notifying" follows the state the peripheral reports. It is set only on success and only
    // while the object is still on the bus.
    if (!error && !path.isEmpty())
        m_tree.setProperty(
            path, gattCharacteristicInterface, QStringLiteral("Notifying"), characteristic->isNotifying());
    for (const QDBusMessage &call : calls) {
        if (error)
            m_tree.replyError(call, failedError, *error);
        else
            m_tree.reply(call);
    }
}

void BluezStandInDevice::peripheralDidUpdateValue(
    ZozavPeripheral &, const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    const QString path = m_pathOf.value(characteristic.get());
    // A waiting ReadValue takes precedence: the oldest one is answered with this value. The entry
    // is erased once its list is empty, so the hash holds no empty lists.
    auto reads = m_pendingReads.find(characteristic.get());
    if (reads != m_pendingReads.end() && !reads->isEmpty()) {
        const QDBusMessage call = reads->takeFirst();
        if (reads->isEmpty())
            m_pendingReads.erase(reads);
        if (error)
            m_tree.replyError(call, failedError, *error);
        else
            m_tree.reply(call, { characteristic->value().value_or(QByteArray()) });
        return;
    }
    // A notification: every one is announced, also one that repeats the last.
    if (!error && !path.isEmpty() && characteristic->isNotifying())
        m_tree.setProperty(path, gattCharacteristicInterface, QStringLiteral("Value"),
            characteristic->value().value_or(QByteArray()), true);
}

// Called when the peripheral accepts write commands again; it resumes the queue that pumpWrites
// left waiting.
void BluezStandInDevice::peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &)
{
    pumpWrites();
}

// --- requests on the attributes ---------------------------------------------------------

void BluezStandInDevice::characteristicCall(
    const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic)
{
    // The characteristic's UUID names it in every request record, e.g. "ReadValue FFC2".
    const QString member = call.member();
    const QString name = characteristic->uuid();
    // Only the characteristic interface is served here; a call on any other interface gets
    // NotSupported.
    if (call.interface() != gattCharacteristicInterface) {
        m_tree.replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
        return;
    }
    if (member == QLatin1String("ReadValue")) {
        // The request is recorded before any check, so refused calls also show up in requests().
        m_requests.append(QStringLiteral("ReadValue ") + name);
        if (!(characteristic->properties() & ZozavGattCharacteristic::Property::Read)) {
            m_tree.replyError(call, notPermittedError, QStringLiteral("Read not permitted"));
            return;
        }
        // The call is queued before the read goes out, so the value update can find it. Several
        // reads of one characteristic are answered in the order they came.
        m_pendingReads[characteristic.get()].append(call);
        m_peripheral->readValue(characteristic);
        return;
    }
    if (member == QLatin1String("WriteValue")) {
        const QVariantList arguments = call.arguments();
        const QByteArray data = arguments.value(0).toByteArray();
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(1));
        // Without a "type" option the write counts as "request". A 20-byte command is recorded as
        // "WriteValue <uuid> command 20".
        const QString type = options.value(QStringLiteral("type"), QStringLiteral("request")).toString();
        m_requests.append(QStringLiteral("WriteValue %1 %2 %3").arg(name, type).arg(data.size()));
        const bool command = type == QLatin1String("command");
        // "reliable" is accepted but handled like "request": it needs the Write property and goes
        // out with response.
        if (!command && type != QLatin1String("request") && type != QLatin1String("reliable")) {
            m_tree.replyError(call, invalidArgumentsError, QStringLiteral("Invalid write type"));
            return;
        }
        const auto needed = command ? ZozavGattCharacteristic::Property::WriteWithoutResponse
                                    : ZozavGattCharacteristic::Property::Write;
        if (!(characteristic->properties() & needed)) {
            m_tree.replyError(call, notPermittedError, QStringLiteral("Write not permitted"));
            return;
        }
        // With the first MTU of 23, a command may carry 23 - 3 = 20 bytes, so a 21-byte command is
        // refused here.
        if (command && data.size() > mtu() - 3) {
            // A write command travels in one ATT packet of the link's MTU.
            m_requests.last().append(QStringLiteral(" refused"));
            m_tree.replyError(call, failedError, QStringLiteral("Failed to initiate write"));
            return;
        }
        // A positive m_refusedWrites counts down by one per refused command. A negative one never
        // changes and refuses every command. Requests are never refused this way.
        if (command && m_refusedWrites != 0) {
            if (m_refusedWrites > 0)
                --m_refusedWrites;
            m_requests.last().append(QStringLiteral(" refused"));
            m_tree.replyError(call, failedError, QStringLiteral("Failed to initiate write"));
            return;
        }
        // All writes go through one queue in arrival order, so a request behind a command that has
        // to wait also waits.
        m_pendingWrites.append({ call, characteristic, data,
            command ? ZozavWriteType::withoutResponse : ZozavWriteType::withResponse });
        pumpWrites();
        return;
    }
    if (member == QLatin1String("StartNotify") || member == QLatin1String("StopNotify")) {
        const bool enable = member == QLatin1String("StartNotify");
        m_requests.append(member + QLatin1Char(' ') + name);
        if (!notifies(*characteristic)) {
            m_tree.replyError(call, notSupportedError, QStringLiteral("Notify not supported"));
            return;
        }
        // A call that finds the wanted state already in place, with no change pending, is answered
        // at once without reaching the peripheral. With a change pending, the call joins the queue
        // and is answered only once that change is reported.
        if (characteristic->isNotifying() == enable
            && !m_pendingNotifySettings.contains(characteristic.get())) {
            m_tree.reply(call);
            return;
        }
        m_pendingNotifySettings[characteristic.get()].append(call);
        m_peripheral->setNotifyValue(enable, characteristic);
        return;
    }
    m_tree.replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
}

void BluezStandInDevice::descriptorCall(
    const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic)
{
    // Only a read of the descriptor is served. Its two bytes follow the characteristic's notifying
    // state, as in the standard client configuration descriptor, 0x2902.
    if (call.interface() == gattDescriptorInterface && call.member() == QLatin1String("ReadValue")) {
        m_requests.append(QStringLiteral("ReadValue 2902 of ") + characteristic->uuid());
        m_tree.reply(call, { QByteArray::fromHex(characteristic->isNotifying() ? "0100" : "0000") });
        return;
    }
    // BlueZ keeps the configuration to itself: StartNotify and StopNotify set it.
    m_tree.replyError(call, notPermittedError, QStringLiteral("Write not permitted"));
}

// Hands queued writes to the peripheral in order until the queue is empty or a command has to
// wait.
void BluezStandInDevice::pumpWrites()
{
    while (!m_pendingWrites.isEmpty()) {
        const PendingWrite &next = m_pendingWrites.first();
        // Once the link is down, the rest of the queue goes to failPending with NotConnected and
        // nothing more is written.
        if (!isConnected()) {
            failPending(notConnectedError, QStringLiteral("Not Connected"));
            return;
        }
        if (next.type == ZozavWriteType::withoutResponse && !m_peripheral->canSendWriteWithoutResponse())
            return; // answered once the link takes writes again
        // The entry is copied out before removal because next refers into the list.
        const PendingWrite write = m_pendingWrites.takeFirst();
        m_peripheral->writeValue(write.data, write.characteristic, write.type);
        // Each call is answered right after it is handed to writeValue, and that holds for a write
        // with response too.
        m_tree.reply(write.call);
    }
}
