// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavLink.h"

#include "BLELogFields.h"
#include "Clock.h"
#include "ManagerStatus.h"
#include "ZozavEventLog.h"
#include "ZozavSavedAmpStore.h"

#include <utility>

namespace {

const QString zozavService = QString::fromLatin1(ZozavGattSetUp::zozavServiceUuid);

bool sameIdentifier(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString normalizedA = ZozavSavedAmpStore::normalizedIdentifier(a);
    return !normalizedA.isEmpty() && normalizedA == ZozavSavedAmpStore::normalizedIdentifier(b);
}

} // namespace

ZozavLink::ZozavLink(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
    ZozavSavedAmpStoring &savedAmpStore, ManagerStatus &status, ZozavEventLog &log, QObject *parent)
    : QObject(parent)
    , m_savedAmpStore(savedAmpStore)
    , m_status(status)
    , m_log(log)
    , m_devices(clock, log)
    , m_gatt(status, log)
    , m_central(std::move(central))
{
    Q_ASSERT(m_central);
    QObject::connect(&m_devices, &ZozavDeviceList::changed, this, &ZozavLink::discoveredDevicesChanged);
    m_central->setDelegate(this);
}

ZozavLink::~ZozavLink()
{
    // The central goes first, while everything its last callbacks might
    // reach still exists.
    if (m_connectedPeripheral)
        m_connectedPeripheral->setDelegate(nullptr);
    m_central.reset();
}

// --- The amp held ---

bool ZozavLink::isConnectedPeripheral(const ZozavPeripheral &peripheral) const
{
    return m_connectedPeripheral
        && (m_connectedPeripheral.get() == &peripheral
            || m_connectedPeripheral->identifier() == peripheral.identifier());
}

bool ZozavLink::isConnectedPeripheral(const ZozavPeripheralRef &peripheral) const
{
    return peripheral && isConnectedPeripheral(*peripheral);
}

QString ZozavLink::connectedIdentifier() const
{
    return m_connectedPeripheral ? m_connectedPeripheral->identifier() : QString();
}

void ZozavLink::setConnectedPeripheral(const ZozavPeripheralRef &peripheral)
{
    m_connectedPeripheral = peripheral;
    m_log.setLinkedAmp(
        peripheral ? std::optional<QString>(peripheral->identifier()) : std::nullopt, m_connectedAmpModel);
}

void ZozavLink::setConnectedAmpModel(ZozavAmpModel model)
{
    if (m_connectedAmpModel == model)
        return;
    m_connectedAmpModel = model;
    m_log.setLinkedAmp(
        m_connectedPeripheral ? std::optional<QString>(m_connectedPeripheral->identifier()) : std::nullopt,
        model);
    emit connectedAmpModelChanged();
}

void ZozavLink::takePeripheral(const ZozavPeripheralRef &peripheral, ZozavAmpModel model)
{
    setConnectedPeripheral(peripheral);
    setConnectedAmpModel(model);
    peripheral->setDelegate(this);
}

void ZozavLink::cancelLink(const ZozavPeripheralRef &peripheral)
{
    m_awaitedCancelReports.insert(peripheral->identifier());
    m_central->cancelPeripheralConnection(peripheral);
}

// --- Scanning ---

void ZozavLink::startScanning()
{
    // The old amp's link goes first, so nothing of it survives into the next.
    if (m_connectedPeripheral)
        disconnectFromAmp();
    // An adapter plugged in after start is not announced by every platform:
    // look again before telling the user there is none.
    if (m_central->state() == ZozavCentralState::Unsupported)
        m_central->lookAgainForAdapter();
    if (m_central->state() != ZozavCentralState::PoweredOn) {
        setLinkError(QStringLiteral("Bluetooth is not available"));
        return;
    }
    m_devices.clear();
    m_status.setLastError(std::nullopt);
    m_status.applyConnection(ZozavBLEConnectionEvent::scanStarted());

    for (const ZozavPeripheralRef &peripheral : m_central->retrieveConnectedPeripherals({ zozavService }))
        m_devices.addKnownPeripheral(peripheral, std::nullopt, connectedIdentifier());
    if (const std::optional<ZozavSavedAmp> saved = m_savedAmpStore.load()) {
        for (const ZozavPeripheralRef &peripheral : m_central->retrievePeripherals({ saved->uuid }))
            m_devices.addKnownPeripheral(peripheral, saved->name, connectedIdentifier());
    }
    m_central->scanForPeripherals({}, false);
}

void ZozavLink::stopScanning()
{
    m_central->stopScan();
    m_status.applyConnection(ZozavBLEConnectionEvent::scanStopped());
}

// --- Connecting and disconnecting ---

void ZozavLink::connectTo(const ZozavDevice &device, ConnectCompletion onReady)
{
    if (!device.peripheral)
        return;
    // Nothing of the old link (its characteristics above all) may serve the new one.
    if (m_connectedPeripheral)
        disconnectFromAmp();
    stopScanning();
    m_status.applyConnection(ZozavBLEConnectionEvent::connectRequested(device.name));
    takePeripheral(device.peripheral, device.model);
    if (onReady)
        m_connectContinuation = std::move(onReady);
    m_central->connect(device.peripheral);
    m_savedAmpStore.save(ZozavSavedAmp { device.id, device.name });
}

void ZozavLink::disconnectFromAmp()
{
    if (m_connectedPeripheral) {
        m_userDisconnecting = true;
        cancelLink(m_connectedPeripheral);
    }
    reset(ZozavBLEConnectionEvent::disconnected());
}

void ZozavLink::forgetSavedAmp()
{
    if (m_connectedPeripheral) {
        m_userDisconnecting = true;
        cancelLink(m_connectedPeripheral);
    }
    m_savedAmpStore.clear();
    reset(ZozavBLEConnectionEvent::disconnected());
}

void ZozavLink::reset(const ZozavBLEConnectionEvent &reason)
{
    if (m_connectContinuation) {
        const std::optional<QString> &lastError = m_status.lastError();
        switch (reason.kind()) {
        case ZozavBLEConnectionEvent::Kind::connectionFailed:
            resumePendingConnect(ZozavTransportError::connectionFailed(
                lastError.value_or(QStringLiteral("Connection failed"))));
            break;
        case ZozavBLEConnectionEvent::Kind::bluetoothUnavailable:
            resumePendingConnect(ZozavTransportError::bluetoothUnavailable());
            break;
        default:
            resumePendingConnect(ZozavTransportError::connectionFailed(
                lastError.value_or(QStringLiteral("Disconnected before transport became ready"))));
            break;
        }
    }
    m_status.applyConnection(reason);
    m_gatt.reset();
    m_remadeForMissingService = false;
    m_remakeAfterCancel = false;
    setConnectedPeripheral(nullptr);
    setConnectedAmpModel(ZozavAmpModel::Unknown);
    emit linkReset();
}

// --- Reconnection ---

void ZozavLink::attemptAutoReconnect()
{
    // A radio that is off can neither list nor reach the amp, and must not
    // make the link forget it.  A link already held is not replaced.
    if (m_central->state() != ZozavCentralState::PoweredOn || m_connectedPeripheral)
        return;
    const std::optional<ZozavSavedAmp> saved = m_savedAmpStore.load();
    if (!saved)
        return;

    for (const ZozavPeripheralRef &peripheral : m_central->retrieveConnectedPeripherals({ zozavService })) {
        if (!peripheral || !sameIdentifier(peripheral->identifier(), saved->uuid))
            continue;
        const QString name = peripheral->name().value_or(saved->name);
        takePeripheral(peripheral, zozavAmpModelFromName(name));
        m_status.applyConnection(ZozavBLEConnectionEvent::connectRequested(name));
        peripheral->discoverServices();
        return;
    }

    const QList<ZozavPeripheralRef> known = m_central->retrievePeripherals({ saved->uuid });
    if (known.isEmpty() || !known.first()) {
        m_savedAmpStore.clear();
        // Nothing is awaited any more: a start-up that showed the amp as
        // awaited must not go on showing it.
        if (m_status.state().connection.isWaitingForAmp())
            m_status.applyConnection(ZozavBLEConnectionEvent::disconnected());
        return;
    }
    const ZozavPeripheralRef peripheral = known.first();
    takePeripheral(peripheral, zozavAmpModelFromName(peripheral->name().value_or(saved->name)));
    m_status.applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(saved->name));
    m_central->connect(peripheral);
}

void ZozavLink::reconnectAfterSilentAmp()
{
    if (m_connectedPeripheral)
        cancelLink(m_connectedPeripheral);
    reset(ZozavBLEConnectionEvent::disconnected());
    attemptAutoReconnect();
}

// --- Central callbacks ---

void ZozavLink::centralManagerDidUpdateState(ZozavCentralManaging &central)
{
    if (central.state() == ZozavCentralState::PoweredOn)
        attemptAutoReconnect();
    else
        reset(ZozavBLEConnectionEvent::bluetoothUnavailable());
}

void ZozavLink::centralManagerDidDiscover(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral,
    const ZozavAdvertisement &advertisement, int rssi)
{
    m_devices.handleDiscovered(peripheral, advertisement, rssi, connectedIdentifier());
}

void ZozavLink::centralManagerDidConnect(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral)
{
    handleConnected(peripheral);
}

void ZozavLink::centralManagerDidFailToConnect(
    ZozavCentralManaging &, const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    // Only the attempt of the peripheral held counts; a late report of an
    // abandoned attempt changes nothing.
    if (!isConnectedPeripheral(peripheral))
        return;
    m_awaitedCancelReports.remove(peripheral->identifier());
    setLinkError(error.value_or(QStringLiteral("Connection failed")));
    reset(ZozavBLEConnectionEvent::connectionFailed());
}

void ZozavLink::centralManagerDidDisconnectPeripheral(
    ZozavCentralManaging &, const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    handleDisconnected(peripheral, error);
}

void ZozavLink::handleConnected(const ZozavPeripheralRef &peripheral)
{
    if (!isConnectedPeripheral(peripheral))
        return;
    // A link that really came up ends any user disconnect still on its way
    // (the platform reports a cancelled link's end before a new link).
    m_userDisconnecting = false;
    m_awaitedCancelReports.remove(peripheral->identifier());

    const std::optional<QString> ownName = peripheral->name();
    m_log.logEvent(QStringLiteral("connection"), QStringLiteral("connected"),
        { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(peripheral->identifier()) },
            { QStringLiteral("name"), ownName.value_or(QStringLiteral("unknown")) } });

    QString name;
    if (ownName) {
        name = *ownName;
    } else {
        const ZozavConnectionState &connection = m_status.state().connection;
        if (connection.isWaitingForAmp() || connection.isConnecting() || connection.isConnected())
            name = connection.name();
        if (name.isEmpty())
            name = QStringLiteral("Zozav");
    }
    m_status.applyConnection(ZozavBLEConnectionEvent::peripheralConnected(name));
    peripheral->discoverServices();
}

void ZozavLink::handleDisconnected(const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    if (!peripheral)
        return;
    const bool endsCancelledLink = m_awaitedCancelReports.remove(peripheral->identifier());
    if (m_connectedPeripheral && !isConnectedPeripheral(peripheral))
        return;
    const bool userInitiated = m_userDisconnecting;
    m_log.logEvent(QStringLiteral("connection"), QStringLiteral("disconnected"),
        { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(peripheral->identifier()) },
            { QStringLiteral("user_initiated"),
                userInitiated ? QStringLiteral("true") : QStringLiteral("false") },
            { QStringLiteral("reason"), error ? QStringLiteral("error") : QStringLiteral("clean") } });
    m_userDisconnecting = false;
    // A link cancelled to be made anew has ended: it is made now.
    if (m_connectedPeripheral && endsCancelledLink && std::exchange(m_remakeAfterCancel, false)) {
        m_central->connect(m_connectedPeripheral);
        return;
    }
    // With no link held (the user's disconnect already reset it, or the
    // radio went away) the report is only logged; so is the end of a link
    // this link cancelled while a new one to the same amp is under way.
    if (!m_connectedPeripheral || endsCancelledLink)
        return;
    reset(ZozavBLEConnectionEvent::disconnected());
    if (!userInitiated)
        attemptAutoReconnect();
}

void ZozavLink::setLinkError(const QString &error)
{
    m_linkError = error;
    m_status.setLastError(error);
}

// --- The pending connect ---

void ZozavLink::resumePendingConnect(const std::optional<ZozavTransportError> &error)
{
    if (!m_connectContinuation)
        return;
    const ConnectCompletion completion = std::exchange(m_connectContinuation, {});
    completion(error);
}

void ZozavLink::failPendingConnect(const QString &message)
{
    resumePendingConnect(ZozavTransportError::connectionFailed(message));
}

void ZozavLink::completePendingConnect()
{
    resumePendingConnect(std::nullopt);
}

void ZozavLink::failLinkSetUp(const QString &message)
{
    setLinkError(message);
    failPendingConnect(message);
    disconnectFromAmp();
}

// --- Peripheral callbacks ---

void ZozavLink::reconnectForMissingService()
{
    // bluetoothd can report a link's attributes resolved before it puts
    // them on the bus, and the peripheral waits for them only so long: a new
    // link resolves them anew.  The pending connect and the state stay as
    // they are.  The new link is asked for once the old one's end is
    // reported: asked for sooner, the old link's last words to the platform
    // may cancel it.
    m_remadeForMissingService = true;
    m_remakeAfterCancel = true;
    m_gatt.reset();
    cancelLink(m_connectedPeripheral);
}

void ZozavLink::peripheralDidDiscoverServices(ZozavPeripheral &peripheral, const std::optional<QString> &)
{
    if (!isConnectedPeripheral(peripheral))
        return;
    const std::optional<QString> failure = m_gatt.handleServicesDiscovered(peripheral);
    if (!failure)
        return;
    if (!m_remadeForMissingService) {
        reconnectForMissingService();
        return;
    }
    failLinkSetUp(*failure);
}

void ZozavLink::peripheralDidDiscoverCharacteristics(
    ZozavPeripheral &peripheral, const ZozavGattServiceRef &service, const std::optional<QString> &)
{
    if (!isConnectedPeripheral(peripheral) || !service)
        return;
    if (const std::optional<QString> failure = m_gatt.handleCharacteristicsDiscovered(peripheral, service))
        failLinkSetUp(*failure);
}

void ZozavLink::peripheralDidUpdateNotificationState(ZozavPeripheral &peripheral,
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    if (!isConnectedPeripheral(peripheral) || !characteristic)
        return;
    using Kind = ZozavGattSetUp::NotificationOutcome::Kind;
    const ZozavGattSetUp::NotificationOutcome outcome = m_gatt.handleNotificationState(characteristic, error);
    switch (outcome.kind) {
    case Kind::ignored:
        return;
    case Kind::failed:
        if (outcome.lastError)
            setLinkError(*outcome.lastError);
        disconnectFromAmp();
        return;
    case Kind::ready:
        m_remadeForMissingService = false;
        // The link works: what an earlier link's failure said no longer holds.
        if (const std::optional<QString> said = std::exchange(m_linkError, std::nullopt);
            said && m_status.lastError() == said)
            m_status.setLastError(std::nullopt);
        completePendingConnect();
        emit ready();
        return;
    }
}

void ZozavLink::peripheralDidUpdateValue(ZozavPeripheral &peripheral,
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &)
{
    if (!isConnectedPeripheral(peripheral) || !characteristic)
        return;
    // Only "FFC2" carries the amp's messages; "FFCA" and the values read
    // once are not looked at.
    if (characteristic->uuid() != QLatin1String(ZozavGattSetUp::notifyCharacteristicUuid))
        return;
    const std::optional<QByteArray> &value = characteristic->value();
    if (!value)
        return;
    emit notified(*value);
}

void ZozavLink::peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &peripheral)
{
    if (isConnectedPeripheral(peripheral))
        emit takesWritesAgain();
}

void ZozavLink::peripheralDidFailToWriteWithoutResponse(
    ZozavPeripheral &peripheral, const ZozavGattCharacteristicRef &, const QString &error)
{
    if (isConnectedPeripheral(peripheral))
        emit writeRefused(error);
}
