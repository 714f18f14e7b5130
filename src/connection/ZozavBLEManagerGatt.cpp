// The link's set-up once the platform reports it connected: services,
// characteristics, notifications and readiness, and the pending connect.

#include "BLELogFields.h"
#include "ZozavBLEManager.h"

namespace {

// Turns one of the manager's UUID constants into text so it can be compared with the uuid strings
// the peripheral reports; QString equality is exact, so case and format must match for a service
// or characteristic to be recognised.
QString uuidText(const char *uuid)
{
    return QString::fromLatin1(uuid);
}

// Joins the UUIDs with commas for a log field, or gives "none" for an empty list, so the field is
// never blank.
QString listOrNone(const QStringList &uuids)
{
    return uuids.isEmpty() ? QStringLiteral("none") : uuids.join(QLatin1Char(','));
}

} // namespace

// The completion is taken out before it is called, so a second call, or one made from inside the
// completion, finds nothing and returns; listeners hear pendingConnectChanged before the caller
// learns the outcome.
void ZozavBLEManager::failPendingConnect(const QString &message)
{
    if (!m_connectContinuation)
        return;
    const ConnectCompletion completion = std::exchange(m_connectContinuation, {});
    emit pendingConnectChanged();
    completion(ZozavTransportError::connectionFailed(message));
}

// The same one-shot exchange as failPendingConnect, but the completion receives std::nullopt,
// meaning no error.
void ZozavBLEManager::completePendingConnect()
{
    if (!m_connectContinuation)
        return;
    const ConnectCompletion completion = std::exchange(m_connectContinuation, {});
    emit pendingConnectChanged();
    completion(std::nullopt);
}

// The waiting connect is answered with the message before disconnect() runs.
void ZozavBLEManager::failLinkSetUp(const QString &message)
{
    setLastError(message);
    failPendingConnect(message);
    disconnect();
}

// --- Peripheral callbacks ---

void ZozavBLEManager::peripheralDidDiscoverServices(
    ZozavPeripheral &peripheral, const std::optional<QString> &)
{
    // Callbacks from any peripheral other than the connected one are dropped; the error argument
    // is not read.
    if (isConnectedPeripheral(peripheral))
        handleServicesDiscovered(peripheral);
}

void ZozavBLEManager::peripheralDidDiscoverCharacteristics(
    ZozavPeripheral &peripheral, const ZozavGattServiceRef &service, const std::optional<QString> &)
{
    if (isConnectedPeripheral(peripheral) && service)
        handleCharacteristicsDiscovered(peripheral, service);
}

void ZozavBLEManager::peripheralDidUpdateNotificationState(ZozavPeripheral &peripheral,
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    if (isConnectedPeripheral(peripheral) && characteristic)
        handleNotificationState(characteristic, error);
}

void ZozavBLEManager::peripheralDidUpdateValue(ZozavPeripheral &peripheral,
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &)
{
    if (isConnectedPeripheral(peripheral) && characteristic)
        handleValueUpdate(characteristic);
}

void ZozavBLEManager::peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &peripheral)
{
    handleReadyToSend(peripheral);
}

// --- Set-up steps ---

void ZozavBLEManager::handleServicesDiscovered(ZozavPeripheral &peripheral)
{
    // The UUID list gathered here feeds only the log; the checks below walk the services again.
    const std::optional<QList<ZozavGattServiceRef>> services = peripheral.services();
    QStringList uuids;
    if (services) {
        for (const ZozavGattServiceRef &service : *services) {
            if (service)
                uuids.append(service->uuid());
        }
    }
    // Only the UUIDs that publicUUIDList returns are logged, so the count is of those, not of
    // every service.
    const QStringList publicServices = BLELogFields::publicUUIDList(uuids);
    logEvent(QStringLiteral("gatt"), QStringLiteral("services_discovered"),
        { { QStringLiteral("public_service_count"), QString::number(publicServices.size()) },
            { QStringLiteral("public_services"), listOrNone(publicServices) } });

    const QString notFound = QStringLiteral("Zozav service not found");
    // No service list at all fails with the same message as a list lacking the amp service.
    if (!services) {
        failLinkSetUp(notFound);
        return;
    }
    bool hasZozavService = false;
    for (const ZozavGattServiceRef &service : *services) {
        if (!service)
            continue;
        // Characteristics are asked for on every service, not only the amp's; each answer comes
        // back through peripheralDidDiscoverCharacteristics.
        peripheral.discoverCharacteristics({}, service);
        if (service->uuid() == uuidText(zozavServiceUuid))
            hasZozavService = true;
    }
    // Failure is decided after the loop, so discovery requests have already gone out for the other
    // services.
    if (!hasZozavService)
        failLinkSetUp(notFound);
}

void ZozavBLEManager::handleCharacteristicsDiscovered(
    ZozavPeripheral &peripheral, const ZozavGattServiceRef &service)
{
    const bool isZozavService = service->uuid() == uuidText(zozavServiceUuid);
    const std::optional<QList<ZozavGattCharacteristicRef>> characteristics = service->characteristics();
    // A missing characteristic list ends the attempt only for the amp service; any other service
    // just stops here.
    if (!characteristics) {
        if (isZozavService)
            failLinkSetUp(QStringLiteral("No characteristics found"));
        return;
    }

    // The log key is the uppercase UUID cut to four characters; a shorter UUID is kept as it is
    // and is then looked up unchanged.
    QString serviceKey = service->uuid().toUpper();
    if (serviceKey.size() != 4)
        serviceKey.truncate(4);
    if (BLELogFields::publicGattIdentifiers().contains(serviceKey)) {
        QStringList uuids;
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            if (characteristic)
                uuids.append(characteristic->uuid());
        }
        const QStringList publicCharacteristics = BLELogFields::publicUUIDList(uuids);
        logEvent(QStringLiteral("gatt"), QStringLiteral("characteristics_discovered"),
            { { QStringLiteral("service_uuid"), service->uuid() },
                { QStringLiteral("public_characteristic_count"),
                    QString::number(publicCharacteristics.size()) },
                { QStringLiteral("public_characteristics"), listOrNone(publicCharacteristics) } });
    }

    const QString writeUuid = uuidText(writeCharacteristicUuid);
    const QString notifyUuid = uuidText(notifyCharacteristicUuid);
    if (isZozavService) {
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            if (!characteristic)
                continue;
            if (characteristic->uuid() == writeUuid) {
                setWriteCharacteristic(characteristic);
            } else if (characteristic->uuid() == notifyUuid) {
                setNotifyCharacteristic(characteristic);
                // Notifications are switched on as soon as the notify characteristic is found; the
                // answer arrives in handleNotificationState, which completes the connect.
                peripheral.setNotifyValue(true, characteristic);
            }
        }
        // An amp service without its two characteristics can carry nothing:
        // the attempt ends here rather than waiting in `connecting`.
        if (!m_writeChar || !m_notifyChar) {
            failLinkSetUp(QStringLiteral("No characteristics found"));
            return;
        }
        // characteristicsReady is applied only while connecting or waiting for the amp, so a
        // discovery arriving in any other state changes nothing.
        const ZozavConnectionState &connection = m_state.connection;
        if (connection.isWaitingForAmp() || connection.isConnecting())
            applyConnection(ZozavBLEConnectionEvent::characteristicsReady());
    } else if (service->uuid() == uuidText(secondServiceUuid)) {
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            // Only the first matching characteristic of the second service gets notifications.
            if (characteristic && characteristic->uuid() == uuidText(secondNotifyCharacteristicUuid)) {
                peripheral.setNotifyValue(true, characteristic);
                break;
            }
        }
    }

    // Each other readable characteristic, on any service, is read once; characteristics with the
    // write or notify UUID are skipped, whichever service holds them.
    for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
        if (!characteristic || characteristic->uuid() == writeUuid || characteristic->uuid() == notifyUuid)
            continue;
        if (characteristic->properties().testFlag(ZozavGattCharacteristic::Read))
            peripheral.readValue(characteristic);
    }
}

void ZozavBLEManager::handleNotificationState(
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    // Only the amp's notify characteristic matters here; the second service's notify state is
    // ignored.
    if (characteristic->uuid() != uuidText(notifyCharacteristicUuid))
        return;
    // An error or notifications left off both drop the link; only the error case records
    // lastError, and neither answers the pending connect here.
    if (error) {
        logEvent(QStringLiteral("connection"), QStringLiteral("notify_unavailable"),
            { { QStringLiteral("reason"), QStringLiteral("error") } });
        setLastError(QStringLiteral("Notification setup failed: ") + *error);
        disconnect();
        return;
    }
    if (!characteristic->isNotifying()) {
        logEvent(QStringLiteral("connection"), QStringLiteral("notify_unavailable"),
            { { QStringLiteral("reason"), QStringLiteral("disabled") } });
        disconnect();
        return;
    }
    // Order of readiness: the next tone read becomes the baseline, the connect caller is answered,
    // a tone is requested, and the retry timer starts, asking again each second until the model
    // holds effects or it gives up and reconnects.
    logEvent(QStringLiteral("connection"), QStringLiteral("ready"));
    setCaptureNextToneAsBaseline(true);
    completePendingConnect();
    sendToneRequest();
    startToneRetryTimer();
}
