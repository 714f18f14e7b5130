// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavGattSetUp.h"

#include "BLELogFields.h"
#include "ManagerStatus.h"
#include "ZozavEventLog.h"
#include "ZozavPeripheral.h"

namespace {

QString uuidText(const char *uuid)
{
    // Turns the ASCII identifier constants into text comparable with uuid(), which is compared
    // exactly and is case-sensitive.
    return QString::fromLatin1(uuid);
}

QString listOrNone(const QStringList &uuids)
{
    // An empty list is logged as "none", so the field never reads as blank.
    return uuids.isEmpty() ? QStringLiteral("none") : uuids.join(QLatin1Char(','));
}

} // namespace

ZozavGattSetUp::ZozavGattSetUp(ManagerStatus &status, ZozavEventLog &log)
    : m_status(status)
    , m_log(log)
{
}

std::optional<QString> ZozavGattSetUp::handleServicesDiscovered(ZozavPeripheral &peripheral)
{
    const std::optional<QList<ZozavGattServiceRef>> services = peripheral.services();
    QStringList uuids;
    // Absent services or null entries give an empty list, and the event is logged with count 0 and
    // "none".
    if (services) {
        for (const ZozavGattServiceRef &service : *services) {
            if (service)
                uuids.append(service->uuid());
        }
    }
    const QStringList publicServices = BLELogFields::publicUUIDList(uuids);
    // The event is logged before any failure check, so a failed discovery still leaves a record.
    m_log.logEvent(QStringLiteral("gatt"), QStringLiteral("services_discovered"),
        { { QStringLiteral("public_service_count"), QString::number(publicServices.size()) },
            { QStringLiteral("public_services"), listOrNone(publicServices) } });

    const QString notFound = QStringLiteral("Zozav service not found");
    if (!services)
        return notFound;
    bool hasZozavService = false;
    for (const ZozavGattServiceRef &service : *services) {
        if (!service)
            continue;
        // Characteristics are discovered for every service, not only the amp's. Each one later
        // arrives at handleCharacteristicsDiscovered.
        peripheral.discoverCharacteristics({}, service);
        if (service->uuid() == uuidText(zozavServiceUuid))
            hasZozavService = true;
    }
    // The amp's service may be missing while others exist. ZozavLink answers the first such
    // failure by making the link anew, and a second one by ending it.
    if (!hasZozavService)
        return notFound;
    return std::nullopt;
}

std::optional<QString> ZozavGattSetUp::handleCharacteristicsDiscovered(
    ZozavPeripheral &peripheral, const ZozavGattServiceRef &service)
{
    const bool isZozavService = service->uuid() == uuidText(zozavServiceUuid);
    const std::optional<QList<ZozavGattCharacteristicRef>> characteristics = service->characteristics();
    // An absent list fails the link only for the amp's own service. For any other service it is
    // ignored.
    if (!characteristics) {
        if (isZozavService)
            return QStringLiteral("No characteristics found");
        return std::nullopt;
    }

    // The key is the first four upper-case characters: "ffc8" gives "FFC8", an eight-digit
    // "0000FFC0" gives "0000". A shorter text stays as it is.
    QString serviceKey = service->uuid().toUpper();
    if (serviceKey.size() != 4)
        serviceKey.truncate(4);
    // Characteristics are logged only for services whose key is in publicGattIdentifiers().
    if (BLELogFields::publicGattIdentifiers().contains(serviceKey)) {
        QStringList uuids;
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            if (characteristic)
                uuids.append(characteristic->uuid());
        }
        const QStringList publicCharacteristics = BLELogFields::publicUUIDList(uuids);
        m_log.logEvent(QStringLiteral("gatt"), QStringLiteral("characteristics_discovered"),
            { { QStringLiteral("service_uuid"), service->uuid() },
                { QStringLiteral("public_characteristic_count"),
                    QString::number(publicCharacteristics.size()) },
                { QStringLiteral("public_characteristics"), listOrNone(publicCharacteristics) } });
    }

    const QString writeUuid = uuidText(writeCharacteristicUuid);
    const QString notifyUuid = uuidText(notifyCharacteristicUuid);
    if (isZozavService) {
        // If a characteristic appears twice, the last match is kept. The kept references persist
        // until reset(), so a repeated discovery of the amp's service still finds them.
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            if (!characteristic)
                continue;
            if (characteristic->uuid() == writeUuid) {
                m_writeChar = characteristic;
            } else if (characteristic->uuid() == notifyUuid) {
                m_notifyChar = characteristic;
                peripheral.setNotifyValue(true, characteristic);
            }
        }
        // An amp service without its two characteristics can carry nothing:
        // the attempt ends here rather than waiting in `connecting`.
        if (!m_writeChar || !m_notifyChar)
            return QStringLiteral("No characteristics found");
        // The state advances only from waitingForAmp or connecting. A repeated discovery after
        // `connected` does not apply characteristicsReady again.
        const ZozavConnectionState &connection = m_status.state().connection;
        if (connection.isWaitingForAmp() || connection.isConnecting())
            m_status.applyConnection(ZozavBLEConnectionEvent::characteristicsReady());
    } else if (service->uuid() == uuidText(secondServiceUuid)) {
        for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
            // Only the first "FFCA" found is subscribed.
            if (characteristic && characteristic->uuid() == uuidText(secondNotifyCharacteristicUuid)) {
                peripheral.setNotifyValue(true, characteristic);
                break;
            }
        }
    }

    // Runs for every service. "FFC1"- and "FFC2"-named characteristics are skipped wherever they
    // occur, and every other readable one, "FFCA" included, is read once.
    for (const ZozavGattCharacteristicRef &characteristic : *characteristics) {
        if (!characteristic || characteristic->uuid() == writeUuid || characteristic->uuid() == notifyUuid)
            continue;
        if (characteristic->properties().testFlag(ZozavGattCharacteristic::Read))
            peripheral.readValue(characteristic);
    }
    return std::nullopt;
}

ZozavGattSetUp::NotificationOutcome ZozavGattSetUp::handleNotificationState(
    const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
{
    using Kind = NotificationOutcome::Kind;
    // The match is by uuid text alone, so "FFCA" and every other characteristic are ignored here.
    if (characteristic->uuid() != uuidText(notifyCharacteristicUuid))
        return { Kind::ignored, std::nullopt };
    // A reported error takes precedence over the notifying flag and carries the platform's text
    // into `lastError`.
    if (error) {
        m_log.logEvent(QStringLiteral("connection"), QStringLiteral("notify_unavailable"),
            { { QStringLiteral("reason"), QStringLiteral("error") } });
        return { Kind::failed, QStringLiteral("Notification setup failed: ") + *error };
    }
    // Without an error but not notifying, the outcome has no `lastError`, so ZozavLink leaves the
    // last error it holds unchanged.
    if (!characteristic->isNotifying()) {
        m_log.logEvent(QStringLiteral("connection"), QStringLiteral("notify_unavailable"),
            { { QStringLiteral("reason"), QStringLiteral("disabled") } });
        return { Kind::failed, std::nullopt };
    }
    m_log.logEvent(QStringLiteral("connection"), QStringLiteral("ready"));
    return { Kind::ready, std::nullopt };
}

void ZozavGattSetUp::reset()
{
    // Only the references are dropped. Subscriptions on the peripheral are not touched.
    m_writeChar.reset();
    m_notifyChar.reset();
}
