// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BluezStandInDevice.h"

#include "BluezDBusTypes.h"
#include "BluezObjectTree.h"
#include "SimulatedAmp.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>

using namespace BluezDBus;

namespace {

const QString failedError = QStringLiteral("org.bluez.Error.Failed");
const QString inProgressError = QStringLiteral("org.bluez.Error.InProgress");
const QString notConnectedError = QStringLiteral("org.bluez.Error.NotConnected");
const QString notSupportedError = QStringLiteral("org.bluez.Error.NotSupported");
// What bluetoothd answers when the LE connection could not be made (the
// amp did not show up in time) or was given up.
const QString abortedByLocal = QStringLiteral("le-connection-abort-by-local");

} // namespace

// Error names as BlueZ gives them on D-Bus, so the client meets the same names it would get from
// bluetoothd.
BluezStandInDevice::BluezStandInDevice(BluezObjectTree &tree, QString adapterPath,
    std::shared_ptr<SimulatedEventQueue> queue, const QString &address, const QString &name,
    const SimulatedAmpBehaviour &behaviour, int rssi, const BluezStandInTimings &timings,
    SimulatedGattLayout layout)
    : m_tree(tree)
    , m_adapterPath(std::move(adapterPath))
    , m_queue(std::move(queue))
    , m_timings(timings)
    , m_address(address.toUpper())
    , m_path(devicePath(m_adapterPath, m_address))
    , m_name(name)
    , m_rssi(rssi)
{
    // The amp is moved into the peripheral, and both get the device's shared event queue, so all
    // their delays run on the one queue this device also posts to.
    auto amp = std::make_unique<SimulatedAmp>(m_queue, behaviour);
    m_peripheral
        = std::make_shared<SimulatedPeripheral>(m_queue, m_address, name, std::move(amp), std::move(layout));
    // As delegate, this device receives the peripheral's callbacks.
    m_peripheral->setDelegate(this);
}

// Events queued under any of the device's three tags are cancelled first, so no queued callback
// runs after this object is gone.
BluezStandInDevice::~BluezStandInDevice()
{
    m_queue->cancel(this);
    m_queue->cancel(&m_sightingTag);
    m_queue->cancel(&m_forgetTag);
    m_peripheral->closeLink();
}

int BluezStandInDevice::mtu() const
{
    // With an amp MTU of 10, the result is 23, the ATT minimum. linkUp's payload therefore never
    // drops below 20.
    return std::clamp(m_ampMtu, 23, largestMtu);
}

QStringList BluezStandInDevice::issues() const
{
    // The amp's own issues come first, followed by the peripheral's violations.
    return m_peripheral->amp()->issues() + m_peripheral->violations();
}

void BluezStandInDevice::clearRecords()
{
    m_requests.clear();
    m_peripheral->clearRecords();
}

void BluezStandInDevice::refuseConnects(int count, const QString &error, const QString &text)
{
    // connectCall counts down only positive counts. So -1 refuses for good, and 0 lets connects
    // through.
    m_refusal = { count, error, text };
}

// --- what bluetoothd knows -----------------------------------------------------------

void BluezStandInDevice::exportObject(bool sighted)
{
    ManufacturerData manufacturer;
    manufacturer.insert(0xFFFF, QDBusVariant(QVariant(QByteArray("ZZ"))));
    // Connected and ServicesResolved start false. After that they change only in linkUp,
    // finishConnect and closeLink.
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
        { QStringLiteral("Connected"), false },
        { QStringLiteral("ServicesResolved"), false },
        { QStringLiteral("UUIDs"), QStringList { uuid(QStringLiteral("FFC0")) } },
        { QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(m_adapterPath)) },
        { QStringLiteral("ManufacturerData"), QVariant::fromValue(manufacturer) },
        { QStringLiteral("ServiceData"), QVariantMap() },
    };
    // RSSI is present only when a scan sighted the device. A remembered device exported without a
    // scan has none, and discoveryStopped removes it again.
    if (sighted)
        properties.insert(QStringLiteral("RSSI"), QVariant::fromValue(qint16(m_rssi)));
    m_tree.addObject(m_path, { { deviceInterface, properties } });
    // m_onBus keeps remember, adapterAdded and sighted from exporting the object a second time.
    m_onBus = true;
}

void BluezStandInDevice::remember(bool adapterPresent)
{
    m_remembered = true;
    m_queue->cancel(&m_forgetTag);
    // Without an adapter there is nothing to hang the object under. In that case adapterAdded
    // exports it later instead.
    if (adapterPresent && !m_onBus)
        exportObject(false);
}

void BluezStandInDevice::adapterAdded()
{
    if (m_remembered && !m_onBus)
        exportObject(false);
}

void BluezStandInDevice::adapterRemoved(bool daemonGone)
{
    m_queue->cancel(&m_sightingTag);
    m_queue->cancel(&m_forgetTag);
    // With the daemon gone, pending calls are dropped unanswered and the link is reset without
    // property changes. With the daemon still running, closeLink answers them with errors and
    // updates the properties.
    if (daemonGone) {
        // Nothing is answered or announced any more.
        m_queue->cancel(this);
        dropPending();
        m_pendingConnect.reset();
        m_peripheral->closeLink();
        m_link = Link::idle;
        m_linkOwner.clear();
        m_servicesAwaited = 0;
    } else {
        closeLink(failedError, abortedByLocal);
    }
    // Both branches clear the attribute maps. A later call on an old attribute path then falls
    // through to the Not Connected reply in handleCall.
    m_characteristicPaths.clear();
    m_descriptorPaths.clear();
    m_pathOf.clear();
    m_onBus = false;
    m_attributesOnBus = false;
}

// --- the radio -----------------------------------------------------------------------

void BluezStandInDevice::discoveryStarted()
{
    // Each new discovery restarts the sighting timer and stops a pending forget. An amp that is
    // switched off is sighted only once switchOn posts the sighting.
    m_queue->cancel(&m_sightingTag);
    m_queue->cancel(&m_forgetTag);
    if (m_switchedOn)
        m_queue->post(
            m_timings.sighting, [this] { sighted(); }, &m_sightingTag);
}

void BluezStandInDevice::sighted()
{
    if (!m_onBus) {
        // bluetoothd meets the device for the first time.
        exportObject(true);
        return;
    }
    // Each sighting reads a little differently, so that a scan hears of it.
    const QVariant held = m_tree.property(m_path, deviceInterface, QStringLiteral("RSSI"));
    // The value alternates around m_rssi. With m_rssi -55, a held -55 becomes -56 and a held -56
    // becomes -55, so every sighting actually changes the property.
    const qint16 next
        = held.isValid() && held.value<qint16>() == qint16(m_rssi) ? qint16(m_rssi - 1) : qint16(m_rssi);
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("RSSI"), QVariant::fromValue(next));
}

void BluezStandInDevice::discoveryStopped()
{
    m_queue->cancel(&m_sightingTag);
    if (!m_onBus)
        return;
    // bluetoothd keeps no signal strength of a device it no longer scans for.
    m_tree.removeProperty(m_path, deviceInterface, QStringLiteral("RSSI"));
    forgetLater();
}

void BluezStandInDevice::forgetLater()
{
    // Only a device that is neither remembered nor linked is forgotten. The check repeats when the
    // timer fires, because a connect or remember may have come in between.
    if (m_remembered || hasLink())
        return;
    m_queue->post(
        m_timings.temporary,
        [this] {
            if (m_remembered || hasLink() || !m_onBus)
                return;
            m_tree.removeObject(m_path);
            m_onBus = false;
            m_attributesOnBus = false;
        },
        &m_forgetTag);
}

void BluezStandInDevice::switchOn(bool on, bool discovering)
{
    // A repeated switch to the same state is ignored, so a second "on" posts no second sighting.
    if (on == m_switchedOn)
        return;
    m_switchedOn = on;
    if (!on) {
        m_queue->cancel(&m_sightingTag);
        if (hasLink()) {
            m_requests.append(QStringLiteral("link dropped"));
            closeLink(failedError, abortedByLocal);
        }
        return;
    }
    if (discovering)
        m_queue->post(
            m_timings.sighting, [this] { sighted(); }, &m_sightingTag);
    // The out-of-range timeout posted under this is replaced. For example, sighting 1 and connect
    // 2 bring the link up 3 later.
    if (m_link == Link::connecting) {
        // The connection waiting for the amp is made as soon as it advertises.
        m_queue->cancel(this);
        m_queue->post(
            m_timings.sighting + m_timings.connect, [this] { linkUp(); }, this);
    }
}

// --- calls ---------------------------------------------------------------------

bool BluezStandInDevice::handleCall(const QDBusMessage &call)
{
    const QString path = call.path();
    // The method returns false only for paths outside this device, or for the device path with
    // another interface. Every other call is answered here.
    if (path == m_path && call.interface() == deviceInterface) {
        if (call.member() == QLatin1String("Connect")) {
            connectCall(call);
        } else if (call.member() == QLatin1String("Disconnect")) {
            m_requests.append(QStringLiteral("Disconnect"));
            closeLink(failedError, QStringLiteral("Operation was cancelled"));
            m_tree.reply(call);
        } else {
            m_tree.replyError(call, notSupportedError, QStringLiteral("Not supported by the stand-in"));
        }
        return true;
    }
    if (!path.startsWith(m_path + QLatin1Char('/')))
        return false;
    if (const auto characteristic = m_characteristicPaths.value(path)) {
        characteristicCall(call, characteristic);
        return true;
    }
    if (const auto characteristic = m_descriptorPaths.value(path)) {
        descriptorCall(call, characteristic);
        return true;
    }
    // A cached attribute while no link serves it.
    m_tree.replyError(call, notConnectedError, QStringLiteral("Not Connected"));
    return true;
}

void BluezStandInDevice::connectCall(const QDBusMessage &call)
{
    // Refusal is checked before the link state, so even a connected device refuses while the count
    // is not 0.
    if (m_refusal.count != 0) {
        if (m_refusal.count > 0)
            --m_refusal.count;
        m_requests.append(QStringLiteral("Connect refused"));
        m_tree.replyError(call, m_refusal.error, m_refusal.text);
        return;
    }
    switch (m_link) {
    case Link::connected:
        m_requests.append(QStringLiteral("Connect"));
        m_tree.reply(call);
        return;
    case Link::connecting:
    case Link::resolving:
        m_requests.append(QStringLiteral("Connect in progress"));
        m_tree.replyError(call, inProgressError, QStringLiteral("In Progress"));
        return;
    case Link::idle:
        break;
    }
    m_requests.append(QStringLiteral("Connect"));
    // bluetoothd keeps a device it was asked to connect to.
    m_remembered = true;
    m_queue->cancel(&m_forgetTag);
    // The reply waits here until finishConnect answers it, or closeLink answers it with an error.
    // The sender's bus name records which client owns the link.
    m_pendingConnect = call;
    m_linkOwner = call.service();
    m_link = Link::connecting;
    if (m_switchedOn) {
        m_queue->post(
            m_timings.connect, [this] { linkUp(); }, this);
    } else {
        // An amp that is switched off fails the connect after outOfRange, unless switchOn replaces
        // this timeout first.
        m_queue->post(
            m_timings.outOfRange, [this] { closeLink(failedError, abortedByLocal); }, this);
    }
}

void BluezStandInDevice::linkUp()
{
    m_link = Link::resolving;
    m_peripheral->openLink();
    // The ATT header takes 3 bytes. An MTU of 23 thus allows 20-byte writes and notifications, and
    // 247 allows 244.
    const int payload = mtu() - 3;
    m_peripheral->setMaximumWriteLength(payload);
    // The amp cannot notify more than one ATT payload at a time.
    m_peripheral->setNotificationSizes({ payload });
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("Connected"), true);
    // The attributes are resolved after the link is up, as BlueZ does.
    m_peripheral->discoverServices();
}

void BluezStandInDevice::resolved()
{
    // A negative delay turns late attributes off. m_lateLinks at 0 also turns them off; a positive
    // count is spent one per link, and a negative count applies to every link.
    if (m_lateAttributes >= 0 && m_lateLinks != 0) {
        if (m_lateLinks > 0)
            --m_lateLinks;
        // The race: the attributes are found anew, and "ServicesResolved" is
        // announced before their objects.
        removeAttributes();
        finishConnect();
        m_queue->post(
            m_lateAttributes, [this] { exportAttributes(true); }, this);
        return;
    }
    // The argument is true only when no attribute objects from an earlier link are on the bus.
    exportAttributes(!m_attributesOnBus);
    finishConnect();
}

void BluezStandInDevice::finishConnect()
{
    m_link = Link::connected;
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("ServicesResolved"), true);
    // std::exchange empties m_pendingConnect before replying, so closeLink cannot answer the same
    // call again.
    if (m_pendingConnect)
        m_tree.reply(*std::exchange(m_pendingConnect, std::nullopt));
}

void BluezStandInDevice::dropLink()
{
    // Only an existing link is dropped and recorded. An idle device leaves no "link dropped"
    // entry.
    if (!hasLink())
        return;
    m_requests.append(QStringLiteral("link dropped"));
    closeLink(failedError, abortedByLocal);
}

void BluezStandInDevice::closeLink(const QString &error, const QString &text)
{
    // wasUp is read before m_link becomes idle. The Connected and ServicesResolved properties
    // below are reset only when it held.
    const bool wasUp = isConnected();
    // This cancels whatever is queued under this: a pending linkUp, the out-of-range timeout, or a
    // late attribute export.
    m_queue->cancel(this);
    m_peripheral->closeLink();
    failPending(notConnectedError, QStringLiteral("Not Connected"));
    if (m_pendingConnect)
        m_tree.replyError(*std::exchange(m_pendingConnect, std::nullopt), error, text);
    // The attribute objects stay (BlueZ caches them); nothing notifies now.
    for (auto it = m_characteristicPaths.cbegin(); it != m_characteristicPaths.cend(); ++it) {
        // Only characteristics that already have a Notifying property are set to false, so none
        // gains the property.
        if (m_tree.property(it.key(), gattCharacteristicInterface, QStringLiteral("Notifying")).isValid())
            m_tree.setProperty(it.key(), gattCharacteristicInterface, QStringLiteral("Notifying"), false);
    }
    m_characteristicPaths.clear();
    m_descriptorPaths.clear();
    m_pathOf.clear();
    m_linkOwner.clear();
    m_servicesAwaited = 0;
    m_link = Link::idle;
    if (!wasUp)
        return;
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("ServicesResolved"), false);
    m_tree.setProperty(m_path, deviceInterface, QStringLiteral("Connected"), false);
}

void BluezStandInDevice::failPending(const QString &error, const QString &text)
{
    // Every pending read, notify setting and write is answered with the error before the queues
    // are emptied. dropPending alone empties them without answering.
    for (const auto &calls : std::as_const(m_pendingReads)) {
        for (const QDBusMessage &call : calls)
            m_tree.replyError(call, error, text);
    }
    for (const auto &calls : std::as_const(m_pendingNotifySettings)) {
        for (const QDBusMessage &call : calls)
            m_tree.replyError(call, error, text);
    }
    for (const PendingWrite &write : std::as_const(m_pendingWrites))
        m_tree.replyError(write.call, error, text);
    dropPending();
}

void BluezStandInDevice::dropPending()
{
    m_pendingReads.clear();
    m_pendingNotifySettings.clear();
    m_pendingWrites.clear();
}
