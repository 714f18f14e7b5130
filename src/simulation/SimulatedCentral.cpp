// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedCentral.h"

namespace {

// Identifiers are kept trimmed and upper-cased, so " ab-12 " and "AB-12" name the same advertiser;
// every peripheral created here and every lookup goes through this.
QString normalized(const QString &identifier)
{
    return identifier.trimmed().toUpper();
}

} // namespace

// The queue is held through a shared pointer because each peripheral and amp created below is
// given the same queue.
SimulatedCentral::SimulatedCentral(Clock &clock, ZozavCentralState state)
    : m_queue(std::make_shared<SimulatedEventQueue>(clock))
    , m_state(state)
{
}

SimulatedCentral::~SimulatedCentral()
{
    // Drops every action still queued with this central as its tag, so no queued callback of this
    // central runs after it is destroyed.
    m_queue->cancel(this);
}

// --- The world ---

std::shared_ptr<SimulatedPeripheral> SimulatedCentral::addAmp(
    const QString &identifier, const QString &name, const SimulatedAmpBehaviour &behaviour, int rssi)
{
    // An amp is a peripheral with its own SimulatedAmp on the shared queue, advertising service
    // FFC0 and its name as local name.
    auto peripheral = std::make_shared<SimulatedPeripheral>(
        m_queue, normalized(identifier), name, std::make_unique<SimulatedAmp>(m_queue, behaviour));
    return addAdvertiser(peripheral, name, { QStringLiteral("FFC0") }, rssi);
}

std::shared_ptr<SimulatedPeripheral> SimulatedCentral::addAmp(
    const QString &identifier, const QString &name, int rssi)
{
    // The behaviour comes from SimulatedAmpBehaviour::forModel, applied to the model that
    // zozavAmpModelFromName gives for the name.
    return addAmp(identifier, name, SimulatedAmpBehaviour::forModel(zozavAmpModelFromName(name)), rssi);
}

std::shared_ptr<SimulatedPeripheral> SimulatedCentral::addAdvertiser(
    std::shared_ptr<SimulatedPeripheral> peripheral, std::optional<QString> localName,
    QStringList serviceUuids, int rssi)
{
    Advertiser advertiser;
    advertiser.peripheral = peripheral;
    advertiser.localName = std::move(localName);
    advertiser.serviceUuids = std::move(serviceUuids);
    advertiser.rssi = rssi;
    // A new advertiser starts advertising, known and not held by the system (the struct defaults),
    // so a scan already running reports it at once.
    m_advertisers.append(advertiser);
    if (m_scanning)
        reportDiscovery(peripheral->identifier());
    return peripheral;
}

std::shared_ptr<SimulatedPeripheral> SimulatedCentral::addNamelessAdvertiser(
    const QString &identifier, QStringList serviceUuids, int rssi)
{
    SimulatedGattLayout layout = SimulatedGattLayout::notAnAmp();
    // The peripheral offers the zozav service only when FFC0 is among the advertised UUIDs.
    layout.zozavService = serviceUuids.contains(QStringLiteral("FFC0"));
    auto peripheral = std::make_shared<SimulatedPeripheral>(
        m_queue, normalized(identifier), std::nullopt, nullptr, layout);
    return addAdvertiser(peripheral, std::nullopt, std::move(serviceUuids), rssi);
}

std::shared_ptr<SimulatedPeripheral> SimulatedCentral::peripheral(const QString &identifier) const
{
    const Advertiser *advertiser = find(identifier);
    return advertiser ? advertiser->peripheral : nullptr;
}

SimulatedCentral::Advertiser *SimulatedCentral::find(const QString &identifier)
{
    for (auto &advertiser : m_advertisers) {
        // A linear search, so the first advertiser added with a given identifier wins when two
        // share one.
        if (advertiser.peripheral->identifier() == normalized(identifier))
            return &advertiser;
    }
    return nullptr;
}

const SimulatedCentral::Advertiser *SimulatedCentral::find(const QString &identifier) const
{
    // The const overload reuses the mutable search, which only reads.
    return const_cast<SimulatedCentral *>(this)->find(identifier);
}

void SimulatedCentral::setAdvertising(const QString &identifier, bool advertising)
{
    Advertiser *advertiser = find(identifier);
    // Setting the current value again posts nothing: no discovery, no completion, no disconnect.
    if (!advertiser || advertiser->advertising == advertising)
        return;
    advertiser->advertising = advertising;
    const QString id = advertiser->peripheral->identifier();
    if (advertising) {
        if (m_scanning)
            reportDiscovery(id);
        // A request made while the device was off stays in m_pendingConnects (completeConnect
        // leaves it there), so switching on posts a fresh completion after the connect delay.
        if (m_pendingConnects.contains(id))
            m_queue->post(
                m_connectDelay, [this, id] { completeConnect(id); }, this);
    } else if (m_connected.contains(id)) {
        // Only a link the application opened is dropped with an error; a link held only by the
        // system is left as it is.
        disconnectUnexpectedly(id, QStringLiteral("The connection has timed out unexpectedly."));
    }
}

void SimulatedCentral::advertiseAgain(const QString &identifier, std::optional<int> rssi)
{
    Advertiser *advertiser = find(identifier);
    if (!advertiser)
        return;
    if (rssi)
        advertiser->rssi = *rssi;
    // Reported whatever allowDuplicates was, since the scan records that option only in m_calls.
    if (m_scanning && advertiser->advertising)
        reportDiscovery(advertiser->peripheral->identifier());
}

void SimulatedCentral::setSystemConnected(const QString &identifier, bool connected)
{
    Advertiser *advertiser = find(identifier);
    if (!advertiser)
        return;
    advertiser->systemConnected = connected;
    const auto peripheral = advertiser->peripheral;
    if (connected) {
        // Releasing the system's hold closes the link only when the application has no connection
        // of its own to the device.
        peripheral->openLink();
    } else if (!m_connected.contains(peripheral->identifier())) {
        peripheral->closeLink();
    }
}

void SimulatedCentral::forgetPeripheral(const QString &identifier)
{
    if (Advertiser *advertiser = find(identifier))
        advertiser->known = false;
}

void SimulatedCentral::lookAgainForAdapter()
{
    m_calls.append(QStringLiteral("lookAgainForAdapter"));
    // The unannounced state takes effect only while the radio is Unsupported, and std::exchange
    // clears it so it is applied at most once.
    if (m_state == ZozavCentralState::Unsupported && m_unannouncedState)
        setState(*std::exchange(m_unannouncedState, std::nullopt));
}

void SimulatedCentral::setState(ZozavCentralState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Every state other than PoweredOn drops links without disconnect callbacks, and cancel(this)
    // also discards discoveries, connect completions and disconnects already queued.
    if (state != ZozavCentralState::PoweredOn) {
        m_scanning = false;
        m_pendingConnects.clear();
        m_connected.clear();
        for (auto &advertiser : m_advertisers) {
            advertiser.systemConnected = false;
            advertiser.peripheral->closeLink();
        }
        m_queue->cancel(this);
    }
    // Posted after the cancel above, so the state update itself is not discarded.
    postStateUpdate();
}

void SimulatedCentral::failNextConnect(std::optional<QString> error)
{
    // The outer optional says whether a failure is planned; an empty inner value is a failure
    // without an error.
    m_failNextConnect = std::move(error);
}

void SimulatedCentral::disconnectUnexpectedly(const QString &identifier, const QString &error)
{
    Advertiser *advertiser = find(identifier);
    if (!advertiser)
        return;
    const auto peripheral = advertiser->peripheral;
    // Also a link the system held and the application used without a
    // connection request of its own.
    const bool wasOpen = m_connected.remove(peripheral->identifier()) || peripheral->isLinkOpen();
    // A pending request ends here without any fail callback.
    m_pendingConnects.remove(peripheral->identifier());
    advertiser->systemConnected = false;
    peripheral->closeLink();
    // Nothing is reported when no link was open, for instance for a device that only had a request
    // pending.
    if (wasOpen)
        postDisconnect(peripheral, error);
}

bool SimulatedCentral::isConnectionOpen(const QString &identifier) const
{
    // Only links the application opened count; a device held only by the system gives false.
    return m_connected.contains(normalized(identifier));
}

void SimulatedCentral::clearRecords()
{
    m_calls.clear();
    m_violations.clear();
}

// --- Callbacks ---

void SimulatedCentral::delegateDidChange()
{
    // A newly set delegate gets the current state through a posted update; with no delegate
    // nothing is posted.
    if (delegate())
        postStateUpdate();
}

void SimulatedCentral::postStateUpdate()
{
    // The delegate is read when the action runs, so one set or cleared in between is the one that
    // counts.
    m_queue->post(
        0,
        [this] {
            if (auto *target = delegate())
                target->centralManagerDidUpdateState(*this);
        },
        this);
}

void SimulatedCentral::postDisconnect(
    const std::shared_ptr<SimulatedPeripheral> &peripheral, std::optional<QString> error)
{
    // The lambda holds the peripheral by shared pointer, so it stays alive until the callback has
    // run.
    m_queue->post(
        0,
        [this, peripheral, error] {
            if (auto *target = delegate())
                target->centralManagerDidDisconnectPeripheral(*this, peripheral, error);
        },
        this);
}

void SimulatedCentral::reportDiscovery(const QString &identifier)
{
    m_queue->post(
        0,
        [this, identifier] {
            const Advertiser *advertiser = find(identifier);
            // Checked again when the action runs: a scan stopped or a device switched off after
            // posting reports nothing.
            if (!m_scanning || !advertiser || !advertiser->advertising)
                return;
            // An empty filter accepts every advertiser; otherwise one advertised UUID in the
            // filter suffices, e.g. filter [FFC0] reports [180F, FFC0] but not [180F].
            if (!m_scanFilter.isEmpty()) {
                bool offered = false;
                for (const QString &uuid : advertiser->serviceUuids)
                    offered = offered || m_scanFilter.contains(uuid);
                if (!offered)
                    return;
            }
            // The values are copied before the callback, so nothing read after it depends on the
            // advertiser pointer while the callback may change the list.
            const ZozavAdvertisement advertisement { advertiser->localName, advertiser->serviceUuids };
            const ZozavPeripheralRef peripheral = advertiser->peripheral;
            const int rssi = advertiser->rssi;
            if (auto *target = delegate())
                target->centralManagerDidDiscover(*this, peripheral, advertisement, rssi);
        },
        this);
}

void SimulatedCentral::completeConnect(const QString &identifier)
{
    // A request cancelled, or a radio powered down, after this was posted ends here without a
    // callback.
    if (!m_pendingConnects.contains(identifier) || m_state != ZozavCentralState::PoweredOn)
        return;
    Advertiser *advertiser = find(identifier);
    if (!advertiser)
        return;
    const std::shared_ptr<SimulatedPeripheral> peripheral = advertiser->peripheral;
    // A planned failure is used up by the first completion that reaches here, even for a device
    // that is switched off.
    if (m_failNextConnect) {
        const std::optional<QString> error = *m_failNextConnect;
        m_failNextConnect.reset();
        m_pendingConnects.remove(identifier);
        if (auto *target = delegate())
            target->centralManagerDidFailToConnect(*this, peripheral, error);
        return;
    }
    // The request stays pending with no callback; setAdvertising(identifier, true) posts a new
    // completion.
    if (!advertiser->advertising && !advertiser->systemConnected)
        return; // stays open until the device is switched on
    m_pendingConnects.remove(identifier);
    m_connected.insert(identifier);
    // The link is recorded and opened before the delegate hears of it, so isConnectionOpen() is
    // already true inside the callback.
    peripheral->openLink();
    if (auto *target = delegate())
        target->centralManagerDidConnect(*this, peripheral);
}

// --- ZozavCentralManaging ---

void SimulatedCentral::scanForPeripherals(const QStringList &serviceUuids, bool allowDuplicates)
{
    m_calls.append(QStringLiteral("scan [%1] duplicates=%2")
                       .arg(serviceUuids.join(QLatin1Char(',')),
                           allowDuplicates ? QStringLiteral("true") : QStringLiteral("false")));
    // A refused scan leaves any earlier scan state and filter untouched.
    if (m_state != ZozavCentralState::PoweredOn) {
        m_violations.append(QStringLiteral("scan while not powered on"));
        return;
    }
    m_scanning = true;
    m_scanFilter = serviceUuids;
    // Each advertising device gets its own report, posted in the order the devices were added.
    for (const auto &advertiser : std::as_const(m_advertisers)) {
        if (advertiser.advertising)
            reportDiscovery(advertiser.peripheral->identifier());
    }
}

void SimulatedCentral::stopScan()
{
    m_calls.append(QStringLiteral("stopScan"));
    m_scanning = false;
}

QList<ZozavPeripheralRef> SimulatedCentral::retrieveConnectedPeripherals(const QStringList &serviceUuids)
{
    m_calls.append(QStringLiteral("retrieveConnected [%1]").arg(serviceUuids.join(QLatin1Char(','))));
    QList<ZozavPeripheralRef> result;
    // Powered down, the list is empty whatever the system holds.
    if (m_state != ZozavCentralState::PoweredOn)
        return result;
    for (const auto &advertiser : std::as_const(m_advertisers)) {
        const auto &peripheral = advertiser.peripheral;
        const bool held = advertiser.systemConnected || m_connected.contains(peripheral->identifier());
        // An empty service list accepts every held peripheral; otherwise offering any one listed
        // service suffices.
        bool offers = serviceUuids.isEmpty();
        for (const QString &uuid : serviceUuids)
            offers = offers || peripheral->offersService(uuid);
        if (held && offers)
            result.append(peripheral);
    }
    return result;
}

QList<ZozavPeripheralRef> SimulatedCentral::retrievePeripherals(const QStringList &identifiers)
{
    m_calls.append(QStringLiteral("retrieve [%1]").arg(identifiers.join(QLatin1Char(','))));
    QList<ZozavPeripheralRef> result;
    for (const QString &identifier : identifiers) {
        const Advertiser *advertiser = find(identifier);
        // Unknown and forgotten identifiers are skipped without a violation; the result follows
        // the order of `identifiers`.
        if (advertiser && advertiser->known)
            result.append(advertiser->peripheral);
    }
    return result;
}

void SimulatedCentral::connect(const ZozavPeripheralRef &peripheral)
{
    // A null reference gives an empty identifier, recorded as "connect " in the calls.
    const QString id = peripheral ? normalized(peripheral->identifier()) : QString();
    m_calls.append(QStringLiteral("connect %1").arg(id));
    if (m_state != ZozavCentralState::PoweredOn) {
        m_violations.append(QStringLiteral("connect while not powered on"));
        return;
    }
    if (!find(id)) {
        m_violations.append(QStringLiteral("connect to a peripheral this central never handed out"));
        return;
    }
    // A repeated request while one is pending or open is ignored without any callback.
    if (m_connected.contains(id) || m_pendingConnects.contains(id))
        return;
    m_pendingConnects.insert(id);
    // Even with a zero delay the outcome arrives through the queue, after this call returns.
    m_queue->post(
        m_connectDelay, [this, id] { completeConnect(id); }, this);
}

void SimulatedCentral::cancelPeripheralConnection(const ZozavPeripheralRef &peripheral)
{
    const QString id = peripheral ? normalized(peripheral->identifier()) : QString();
    m_calls.append(QStringLiteral("cancel %1").arg(id));
    Advertiser *advertiser = find(id);
    if (!advertiser)
        return;
    const bool pending = m_pendingConnects.remove(id);
    const bool connected = m_connected.remove(id);
    // Cancelling keeps the link up when the system still holds it.
    if (connected && !advertiser->systemConnected)
        advertiser->peripheral->closeLink();
    // A cancelled request or an open link is reported as a disconnect without an error; cancelling
    // neither posts nothing.
    if (pending || connected)
        postDisconnect(advertiser->peripheral, std::nullopt);
}
