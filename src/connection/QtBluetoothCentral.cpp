// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothCentral.h"

#include "ConnectionLogging.h"
#include "QtBluetoothBluez.h"
#include "QtBluetoothIdentifier.h"
#include "QtBluetoothPeripheral.h"
#include "ZozavGattUuid.h"

#include <QMetaObject>

QtBluetoothCentral::QtBluetoothCentral(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_bluez = new QtBluetoothBluez(this);
    // The BlueZ reader is made first so the adapter path is known; m_state is computed only after
    // watchLocalDevice, because currentState reads m_localDevice.
    m_adapterPath = m_bluez->adapterPath();
    QObject::connect(
        m_bluez, &QtBluetoothBluez::adaptersChanged, this, &QtBluetoothCentral::onAdaptersChanged);
    QObject::connect(m_bluez, &QtBluetoothBluez::vanished, this, &QtBluetoothCentral::onBluezVanished);
    watchLocalDevice();
    m_state = currentState();
    qCDebug(lcConnection) << "central state" << int(m_state);
    // The first report, as a platform central gives it soon after it is made.
    postToDelegate(
        [](ZozavCentralDelegate &d, ZozavCentralManaging &c) { d.centralManagerDidUpdateState(c); });
}

QtBluetoothCentral::~QtBluetoothCentral()
{
    // Links are closed without any delegate call, and a running discovery is stopped.
    for (const auto &peripheral : std::as_const(m_links))
        peripheral->closeLink();
    if (m_agent)
        m_agent->stop();
}

void QtBluetoothCentral::watchLocalDevice()
{
    // With no adapter (or no BlueZ) the local device is simply invalid.
    m_localDevice = new QBluetoothLocalDevice(this);
    // Each change of power mode re-evaluates the state through updateState.
    QObject::connect(
        m_localDevice, &QBluetoothLocalDevice::hostModeStateChanged, this, &QtBluetoothCentral::updateState);
}

void QtBluetoothCentral::lookAgainForAdapter()
{
    // Acts only while Unsupported, then reads bluetoothd's adapters with a blocking call; nothing
    // changes unless an adapter now exists.
    if (m_state != ZozavCentralState::Unsupported)
        return;
    m_bluez->readAdaptersNow();
    if (m_bluez->adapterPath().isEmpty())
        return;
    m_adapterPath = m_bluez->adapterPath();
    dropAgent();
    // The old local device is disconnected before it is deleted, so none of its late signals reach
    // updateState; the new one and a new agent find the adapter that is there now.
    QObject::disconnect(m_localDevice, nullptr, this, nullptr);
    m_localDevice->deleteLater();
    watchLocalDevice();
    updateState();
}

ZozavCentralState QtBluetoothCentral::stateFor(bool adapterValid, QBluetoothLocalDevice::HostMode mode)
{
    // Any mode other than HostPoweredOff, connectable or discoverable, counts as PoweredOn.
    if (!adapterValid)
        return ZozavCentralState::Unsupported;
    return mode == QBluetoothLocalDevice::HostPoweredOff ? ZozavCentralState::PoweredOff
                                                         : ZozavCentralState::PoweredOn;
}

ZozavCentralState QtBluetoothCentral::currentState() const
{
    // bluetoothd away, or without an adapter: whatever the local device
    // still believes.
    if (!m_bluez->isServing() || m_bluez->adapterPath().isEmpty())
        return ZozavCentralState::Unsupported;
    // Only when bluetoothd serves and has an adapter does QtBluetooth's local device decide
    // between Unsupported, PoweredOff and PoweredOn.
    return stateFor(m_localDevice->isValid(), m_localDevice->hostMode());
}

void QtBluetoothCentral::onAdaptersChanged()
{
    const QString adapter = m_bluez->adapterPath();
    // Rebuilding while Unsupported also covers bluetoothd coming back with the same adapter path,
    // when the old local device may still be invalid.
    if (adapter != m_adapterPath || m_state == ZozavCentralState::Unsupported) {
        qCDebug(lcConnection) << "adapter" << (adapter.isEmpty() ? QStringLiteral("gone") : adapter);
        m_adapterPath = adapter;
        // QtBluetooth's local device and discovery hold on to the adapter
        // they found: new ones find the one there is now.
        dropAgent();
        QObject::disconnect(m_localDevice, nullptr, this, nullptr);
        m_localDevice->deleteLater();
        watchLocalDevice();
    }
    // Runs either way; it notifies the delegate only if the state actually differs.
    updateState();
}

void QtBluetoothCentral::onBluezVanished()
{
    // QtBluetooth would hold its links open for ever: they are gone with
    // the daemon.  The delegate hears each link end before the state, which
    // is no longer powered on by then.
    m_state = ZozavCentralState::Unsupported;
    // The links are copied and cleared before they are closed, so a peripheral's own callbacks
    // during closeLink find no link and stay silent; the delegate hears only what is posted here.
    const auto links = m_links;
    m_links.clear();
    m_scanning = false;
    // A discovery posted for the old scan but not yet delivered is now dropped.
    ++m_scanGeneration;
    dropAgent();
    for (const auto &peripheral : links) {
        // Read before closeLink, and it decides whether the delegate hears a disconnect or a
        // failed connect.
        const bool wasConnected = peripheral->isConnected();
        peripheral->closeLink();
        const ZozavPeripheralRef ref = peripheral;
        postToDelegate([ref, wasConnected](ZozavCentralDelegate &d, ZozavCentralManaging &c) {
            const QString error = QStringLiteral("Bluetooth stopped");
            if (wasConnected)
                d.centralManagerDidDisconnectPeripheral(c, ref, error);
            else
                d.centralManagerDidFailToConnect(c, ref, error);
        });
    }
    qCDebug(lcConnection) << "central state" << int(m_state);
    // Posted after the per-link calls, and queued calls keep their order, so the state update
    // reaches the delegate last.
    postToDelegate(
        [](ZozavCentralDelegate &d, ZozavCentralManaging &c) { d.centralManagerDidUpdateState(c); });
}

void QtBluetoothCentral::dropAgent()
{
    // Sightings belong to one run of the agent, so they are cleared even when no agent exists.
    m_sighted.clear();
    if (!m_agent)
        return;
    // Disconnecting before stop keeps any signal the stopping agent still raises from reaching
    // this central.
    QObject::disconnect(m_agent, nullptr, this, nullptr);
    m_agent->stop();
    m_agent->deleteLater();
    m_agent = nullptr;
}

void QtBluetoothCentral::updateState()
{
    const ZozavCentralState state = currentState();
    // Repeated power signals that do not change the state notify nobody.
    if (state == m_state)
        return;
    m_state = state;
    qCDebug(lcConnection) << "central state" << int(m_state);
    // Unlike onBluezVanished, the links end silently here: the delegate learns only of the new
    // state, and peripheralDidDisconnect later finds no link to report.
    if (m_state != ZozavCentralState::PoweredOn) {
        // The radio went away: every link with it, without a word.
        const auto links = m_links;
        m_links.clear();
        for (const auto &peripheral : links)
            peripheral->closeLink();
        m_scanning = false;
        ++m_scanGeneration;
    }
    // Stops the agent when nothing needs it any more, or starts it if links still await a sighting
    // and power is on.
    updateDiscovery();
    postToDelegate(
        [](ZozavCentralDelegate &d, ZozavCentralManaging &c) { d.centralManagerDidUpdateState(c); });
}

void QtBluetoothCentral::postToDelegate(
    std::function<void(ZozavCentralDelegate &, ZozavCentralManaging &)> call)
{
    // The delegate is looked up when the call is delivered, not when it is posted; with no
    // delegate then, the call is dropped, and if the central is destroyed first, Qt discards it.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (ZozavCentralDelegate *target = delegate())
                call(*target, *this);
        },
        Qt::QueuedConnection);
}

// --- scanning ------------------------------------------------------------------

void QtBluetoothCentral::scanForPeripherals(const QStringList &serviceUuids, bool allowDuplicates)
{
    // A scan asked for outside PoweredOn is dropped, not kept for later.
    if (m_state != ZozavCentralState::PoweredOn) {
        qCWarning(lcConnection) << "scan asked for while Bluetooth is not on; ignored";
        return;
    }
    m_scanning = true;
    // The new generation makes any discovery still queued from the previous scan be dropped on
    // delivery.
    ++m_scanGeneration;
    m_scanFilter = serviceUuids;
    m_allowDuplicates = allowDuplicates;
    // Clearing what was reported lets each new scan report every device once again.
    m_reported.clear();
    // Checked before updateDiscovery, which would otherwise start the agent.
    const bool alreadyRunning = m_agent && m_agent->isActive();
    updateDiscovery();
    if (alreadyRunning) {
        // A discovery that runs on its own behalf does not report again what it
        // has already seen advertise; this scan still hears of those devices.
        const QList<QBluetoothDeviceInfo> seen = m_agent->discoveredDevices();
        for (const QBluetoothDeviceInfo &info : seen) {
            // Only devices already seen advertising in this run are replayed; ones merely
            // remembered stay unreported until they advertise.
            if (m_sighted.contains(QtBluetoothIdentifier::of(info)))
                onDeviceSeen(info, true);
        }
    }
}

void QtBluetoothCentral::stopScan()
{
    m_scanning = false;
    ++m_scanGeneration;
    m_reported.clear();
    updateDiscovery();
}

void QtBluetoothCentral::updateDiscovery()
{
    // Discovery is wanted while scanning or while any link waits to see its device, and in either
    // case only while PoweredOn.
    bool wanted = m_scanning;
    for (const auto &peripheral : std::as_const(m_links))
        wanted = wanted || peripheral->isAwaitingSighting();
    wanted = wanted && m_state == ZozavCentralState::PoweredOn;

    if (!wanted) {
        // The agent is stopped but kept, to be started again later.
        if (m_agent && m_agent->isActive())
            m_agent->stop();
        return;
    }
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        // Low energy only, and no time limit: the scan runs until stopped.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        // A device reported while the discovery starts comes from bluetoothd's
        // memory (switched on or not), and so does one that appears later
        // without a signal strength (read back from bluetoothd's store, or
        // with an adapter plugged in); one that appears later with one, or
        // whose signal or advertising data changes, was seen advertising.
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo &info) {
                // m_agentStarting is true only while start() runs, so a report raised during start
                // counts as remembered; an RSSI of 0 means no signal strength.
                onDeviceSeen(info, !m_agentStarting && info.rssi() != 0);
            });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields fields) {
                using Field = QBluetoothDeviceInfo::Field;
                // A name-only update does not count as advertising; a change of RSSI, manufacturer
                // data or service data does.
                const bool advertised = fields.testFlag(Field::RSSI)
                    || fields.testFlag(Field::ManufacturerData) || fields.testFlag(Field::ServiceData);
                onDeviceSeen(info, advertised);
            });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            &QtBluetoothCentral::onDiscoveryError);
    }
    if (!m_agent->isActive()) {
        // Cleared at each start, so sightings from an earlier run do not count in this one.
        m_sighted.clear();
        m_agentStarting = true;
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        m_agentStarting = false;
    }
}

void QtBluetoothCentral::onDiscoveryError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    qCWarning(lcConnection) << "discovery failed:" << error << (m_agent ? m_agent->errorString() : QString());
    if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError
        || error == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError) {
        // The local device may not have said so yet.
        QMetaObject::invokeMethod(this, &QtBluetoothCentral::updateState, Qt::QueuedConnection);
    }
}

void QtBluetoothCentral::onDeviceSeen(const QBluetoothDeviceInfo &info, bool advertised)
{
    // Classic-only devices are skipped; an unknown core configuration is let through.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
        && info.coreConfigurations() != QBluetoothDeviceInfo::UnknownCoreConfiguration)
        return;
    const QString identifier = QtBluetoothIdentifier::of(info);
    if (identifier.isEmpty())
        return;
    // An advertising report marks the device as sighted; a remembered one passes only once it has
    // been sighted in this run of the agent.
    if (advertised)
        m_sighted.insert(identifier);
    else if (!m_sighted.contains(identifier))
        return; // only remembered so far
    if (!m_scanning) {
        // Running only for links that wait to see their device.
        if (const auto link = m_links.value(identifier)) {
            link->updateDeviceInfo(info);
            // The link may stop waiting once it has seen its device, so updateDiscovery is asked
            // again and may stop the agent.
            link->deviceSighted();
            // Not from inside the agent's own signal.
            QMetaObject::invokeMethod(this, &QtBluetoothCentral::updateDiscovery, Qt::QueuedConnection);
        }
        return;
    }
    // While scanning, every sighted device gets a peripheral object and a sighting, even one the
    // filter below rejects.
    const std::shared_ptr<QtBluetoothPeripheral> peripheral = peripheralFor(identifier, info);
    peripheral->deviceSighted();

    QStringList services;
    for (const QBluetoothUuid &uuid : info.serviceUuids())
        services.append(ZozavGattUuid::text(uuid));
    // An empty filter accepts every device; otherwise at least one advertised service, in
    // ZozavGattUuid text form, must be in the filter.
    if (!m_scanFilter.isEmpty()) {
        const bool offers = std::any_of(services.cbegin(), services.cend(),
            [this](const QString &uuid) { return m_scanFilter.contains(uuid); });
        if (!offers)
            return;
    }
    if (!m_allowDuplicates) {
        // Once per scan, unless what the advertisement carries changes.
        const QString carried = QtBluetoothIdentifier::name(info).value_or(QString()) + QLatin1Char('\n')
            + services.join(QLatin1Char(','));
        const auto known = m_reported.constFind(identifier);
        if (known != m_reported.cend() && *known == carried)
            return;
        m_reported.insert(identifier, carried);
    }
    ZozavAdvertisement advertisement;
    advertisement.localName = QtBluetoothIdentifier::name(info);
    advertisement.serviceUuids = services;
    const int rssi = info.rssi();
    // RSSI and generation are taken now; delivery compares the generation with the one current
    // then.
    const quint64 generation = m_scanGeneration;
    const ZozavPeripheralRef ref = peripheral;
    postToDelegate(
        [this, generation, ref, advertisement, rssi](ZozavCentralDelegate &d, ZozavCentralManaging &c) {
            // A stop or a new scan between posting and delivery drops this discovery.
            if (generation == m_scanGeneration && m_scanning)
                d.centralManagerDidDiscover(c, ref, advertisement, rssi);
        });
}

// --- devices -----------------------------------------------------------------------

std::shared_ptr<QtBluetoothPeripheral> QtBluetoothCentral::knownPeripheral(const QString &identifier) const
{
    // m_peripherals holds weak references only; lock gives null once nobody holds the peripheral.
    return m_peripherals.value(identifier).lock();
}

std::shared_ptr<QtBluetoothPeripheral> QtBluetoothCentral::peripheralFor(
    const QString &identifier, const QBluetoothDeviceInfo &info)
{
    if (auto known = knownPeripheral(identifier)) {
        known->updateDeviceInfo(info);
        return known;
    }
    // Forget the devices nobody holds any more before adding one.
    for (auto it = m_peripherals.begin(); it != m_peripherals.end();) {
        if (it->expired())
            it = m_peripherals.erase(it);
        else
            ++it;
    }
    auto peripheral = std::make_shared<QtBluetoothPeripheral>(info, m_clock, this);
    m_peripherals.insert(identifier, peripheral);
    return peripheral;
}

QList<ZozavPeripheralRef> QtBluetoothCentral::retrieveConnectedPeripherals(const QStringList &serviceUuids)
{
    QList<ZozavPeripheralRef> result;
    // Every held link counts, opened or still opening, if it offers one of the given services; an
    // empty list of services matches none.
    for (const auto &peripheral : std::as_const(m_links)) {
        const QStringList offered = peripheral->discoveredServiceUuids();
        const bool offers = std::any_of(offered.cbegin(), offered.cend(),
            [&](const QString &uuid) { return serviceUuids.contains(uuid); });
        if (offers)
            result.append(peripheral);
    }
    return result;
}

QList<ZozavPeripheralRef> QtBluetoothCentral::retrievePeripherals(const QStringList &identifiers)
{
    QList<ZozavPeripheralRef> result;
    for (const QString &text : identifiers) {
        // Identifiers are normalized first; those that normalize to empty are skipped.
        const QString identifier = QtBluetoothIdentifier::normalized(text);
        if (identifier.isEmpty())
            continue;
        if (auto known = knownPeripheral(identifier)) {
            result.append(known);
            continue;
        }
        const std::optional<QBluetoothAddress> address = QtBluetoothIdentifier::address(identifier);
        if (!address)
            continue; // another platform's identifier, never seen here
        // An address that was never seen gets a bare info with no name and a low-energy
        // configuration, so it can be connected without a scan.
        QBluetoothDeviceInfo info(*address, QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        result.append(peripheralFor(identifier, info));
    }
    return result;
}

// --- links ---------------------------------------------------------------------------

void QtBluetoothCentral::connect(const ZozavPeripheralRef &peripheral)
{
    auto own = std::dynamic_pointer_cast<QtBluetoothPeripheral>(peripheral);
    // The peripheral must be the very object this central now holds for its identifier; one from
    // another central, or one whose entry was replaced, is refused.
    if (!own || knownPeripheral(own->identifier()) != own) {
        qCWarning(lcConnection) << "connect asked for a device this central did not hand out; ignored";
        return;
    }
    if (m_links.contains(own->identifier()))
        return; // already open
    // Recorded before openLink, so callbacks raised from opening already find the link.
    m_links.insert(own->identifier(), own);
    own->openLink();
}

void QtBluetoothCentral::cancelPeripheralConnection(const ZozavPeripheralRef &peripheral)
{
    if (!peripheral)
        return;
    const auto link = m_links.take(peripheral->identifier());
    // Closes and reports only when the link held for that identifier is this very peripheral.
    if (!link || link != peripheral)
        return;
    link->closeLink();
    // The closed link may have been the only reason discovery was running.
    updateDiscovery();
    const ZozavPeripheralRef ref = link;
    // A cancelled link is reported as a disconnect without an error, queued like the other
    // central-initiated reports.
    postToDelegate([ref](ZozavCentralDelegate &d, ZozavCentralManaging &c) {
        d.centralManagerDidDisconnectPeripheral(c, ref, std::nullopt);
    });
}

void QtBluetoothCentral::peripheralDidConnect(QtBluetoothPeripheral &peripheral)
{
    const auto link = m_links.value(peripheral.identifier());
    // Callbacks from a peripheral whose link was closed, cleared or replaced are ignored.
    if (link.get() != &peripheral)
        return;
    // Reported directly, not queued, unlike the reports the central raises itself.
    if (ZozavCentralDelegate *target = delegate())
        target->centralManagerDidConnect(*this, link);
}

void QtBluetoothCentral::peripheralDidFailToConnect(QtBluetoothPeripheral &peripheral, const QString &error)
{
    const auto link = m_links.value(peripheral.identifier());
    if (link.get() != &peripheral)
        return;
    // Removed before the delegate hears of it, so the delegate may call connect again for the same
    // device.
    m_links.remove(peripheral.identifier());
    updateDiscovery();
    if (ZozavCentralDelegate *target = delegate())
        target->centralManagerDidFailToConnect(*this, link, error);
}

void QtBluetoothCentral::peripheralDidDisconnect(
    QtBluetoothPeripheral &peripheral, const std::optional<QString> &error)
{
    const auto link = m_links.value(peripheral.identifier());
    if (link.get() != &peripheral)
        return;
    // As with a failed connect, the link is gone before the delegate is told, and discovery is
    // re-evaluated first.
    m_links.remove(peripheral.identifier());
    updateDiscovery();
    if (ZozavCentralDelegate *target = delegate())
        target->centralManagerDidDisconnectPeripheral(*this, link, error);
}
