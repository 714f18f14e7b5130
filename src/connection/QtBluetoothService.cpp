// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothService.h"

#include "ConnectionLogging.h"
#include "ZozavGattUuid.h"

#include <QBluetoothUuid>

namespace {

// Maps a QtBluetooth service error to the text handed to the report callbacks; NoError,
// UnknownError and any value the switch does not name all end in the generic text below it.
QString serviceErrorText(QLowEnergyService::ServiceError error)
{
    switch (error) {
    case QLowEnergyService::CharacteristicReadError:
        return QStringLiteral("Reading the characteristic failed");
    case QLowEnergyService::DescriptorWriteError:
        return QStringLiteral("Changing the notification setting failed");
    case QLowEnergyService::CharacteristicWriteError:
        return QStringLiteral("Writing the characteristic failed");
    case QLowEnergyService::DescriptorReadError:
        return QStringLiteral("Reading the descriptor failed");
    case QLowEnergyService::OperationError:
        return QStringLiteral("The operation is not possible now");
    case QLowEnergyService::NoError:
    case QLowEnergyService::UnknownError:
        break;
    }
    return QStringLiteral("Unknown error");
}

// Given when a detail discovery falls back to RemoteService, or when onError sees an error that no
// waiting request matches while discovery is unanswered and no longer running.
const QString discoveryFailedText = QStringLiteral("Discovering the characteristics failed");
// Answer for a characteristic this object does not hold, or when m_service, a QPointer, reads null
// because the QLowEnergyService was deleted.
const QString serviceGoneText = QStringLiteral("The service is no longer available");

} // namespace

// The service ref is built once here from the service UUID, so every characteristic made later
// points to the same ZozavGattService for this object's life.
QtBluetoothService::QtBluetoothService(QLowEnergyService *service, Reports reports, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_reports(std::move(reports))
    , m_ref(std::make_shared<ZozavGattService>(ZozavGattUuid::text(service->serviceUuid())))
{
    // As a child, the QLowEnergyService is deleted with this object.
    service->setParent(this);
    QObject::connect(service, &QLowEnergyService::stateChanged, this, &QtBluetoothService::onStateChanged);
    QObject::connect(service, &QLowEnergyService::errorOccurred, this, &QtBluetoothService::onError);
    QObject::connect(
        service, &QLowEnergyService::descriptorWritten, this, &QtBluetoothService::onDescriptorWritten);
    // Notifications and reads both arrive as values; the flag tells onValue whether a waiting read
    // is answered, so a notification never removes a pending read.
    QObject::connect(service, &QLowEnergyService::characteristicChanged, this,
        [this](const QLowEnergyCharacteristic &c, const QByteArray &value) { onValue(c, value, false); });
    QObject::connect(service, &QLowEnergyService::characteristicRead, this,
        [this](const QLowEnergyCharacteristic &c, const QByteArray &value) { onValue(c, value, true); });
}

void QtBluetoothService::retire()
{
    // Disconnecting first keeps any signal emitted before the deferred delete from reaching the
    // report callbacks.
    if (m_service)
        QObject::disconnect(m_service, nullptr, this, nullptr);
    deleteLater();
}

bool QtBluetoothService::holds(const ZozavGattCharacteristicRef &characteristic) const
{
    return find(characteristic) != nullptr;
}

const QtBluetoothService::Characteristic *QtBluetoothService::find(
    const ZozavGattCharacteristicRef &characteristic) const
{
    // Compares shared pointers, so two refs with the same UUID match only when they are the same
    // object.
    for (const Characteristic &c : m_characteristics) {
        if (c.ref == characteristic)
            return &c;
    }
    return nullptr;
}

const QtBluetoothService::Characteristic *QtBluetoothService::find(
    const QLowEnergyCharacteristic &characteristic) const
{
    // Matches the QtBluetooth handle by equality; incoming values are routed back to their ref
    // this way.
    for (const Characteristic &c : m_characteristics) {
        if (c.characteristic == characteristic)
            return &c;
    }
    return nullptr;
}

// --- characteristics ----------------------------------------------------------

void QtBluetoothService::discoverCharacteristics(const QStringList &characteristicUuids)
{
    // The filter is applied when discovery ends, and an empty list keeps every characteristic;
    // clearing the answered flag lets onStateChanged and onError answer this request.
    m_filter = characteristicUuids;
    m_discoveryAnswered = false;
    // A deleted service counts as invalid and so ends in the service-gone answer.
    switch (m_service ? m_service->state() : QLowEnergyService::InvalidService) {
    case QLowEnergyService::RemoteService:
        // Values are not read here: whoever wants one reads it.
        m_service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        return;
    // Already discovered: the answer goes to the callback at once, within this call.
    case QLowEnergyService::RemoteServiceDiscovered:
        reportCharacteristics(std::nullopt);
        return;
    case QLowEnergyService::RemoteServiceDiscovering:
        return; // its end answers this request too
    case QLowEnergyService::InvalidService:
    case QLowEnergyService::LocalService:
        break;
    }
    // Invalid and local services get the service-gone answer.
    reportCharacteristics(serviceGoneText);
}

void QtBluetoothService::onStateChanged(QLowEnergyService::ServiceState state)
{
    // The flag starts true, so no state change reports anything before the first request, and once
    // a request is answered later changes stay silent until discoverCharacteristics is called
    // again.
    if (m_discoveryAnswered)
        return;
    if (state == QLowEnergyService::RemoteServiceDiscovered)
        reportCharacteristics(std::nullopt);
    else if (state == QLowEnergyService::InvalidService)
        reportCharacteristics(serviceGoneText);
    else if (state == QLowEnergyService::RemoteService) // back where it started: it failed
        reportCharacteristics(discoveryFailedText);
}

// Rebuilds the known characteristics from the service's current list, keeping the ref of any
// already known so refs handed out earlier stay valid. Example: A and B known, filter holds only
// B's UUID: afterwards only B is held, with its old ref, and find() no longer finds A. On error
// nothing is rebuilt and the callback gets no list.
void QtBluetoothService::reportCharacteristics(const std::optional<QString> &error)
{
    // Set before the callback, so a state change caused during it is ignored.
    m_discoveryAnswered = true;
    std::optional<QList<ZozavGattCharacteristicRef>> result;
    if (!error && m_service) {
        // Copied before clearing, because the loop below looks up the old refs in it.
        const QList<Characteristic> known = m_characteristics;
        m_characteristics.clear();
        result.emplace();
        for (const QLowEnergyCharacteristic &c : m_service->characteristics()) {
            const QString uuid = ZozavGattUuid::text(c.uuid());
            // The filter is compared in ZozavGattUuid text form, so callers must pass UUIDs in
            // that form.
            if (!m_filter.isEmpty() && !m_filter.contains(uuid))
                continue;
            ZozavGattCharacteristicRef ref;
            for (const Characteristic &old : known) {
                if (old.characteristic == c)
                    ref = old.ref; // the same one is handed out again
            }
            if (!ref) {
                // Both number the property bits as the Bluetooth specification does.
                const auto properties = ZozavGattCharacteristic::Properties::fromInt(
                    static_cast<unsigned>(c.properties().toInt()) & 0x3Fu);
                ref = std::make_shared<ZozavGattCharacteristic>(uuid, properties, m_ref);
            }
            m_characteristics.append({ ref, c });
            result->append(ref);
        }
    }
    m_reports.characteristicsDiscovered(m_ref, result, error);
}

// --- notifications, reads and writes ---------------------------------------------

void QtBluetoothService::setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic)
{
    // An unknown characteristic or a deleted service is answered with no state and the
    // service-gone text.
    const Characteristic *c = find(characteristic);
    if (!c || !m_service) {
        m_reports.notificationStateUpdated(characteristic, std::nullopt, serviceGoneText);
        return;
    }
    // Notifications are switched through the client characteristic
    // configuration descriptor: 01 00 notifies, 02 00 indicates, 00 00 stops.
    const QLowEnergyDescriptor configuration = c->characteristic.clientCharacteristicConfiguration();
    // Without that descriptor the characteristic can neither notify nor indicate.
    if (!configuration.isValid()) {
        m_reports.notificationStateUpdated(characteristic, std::nullopt,
            QStringLiteral("The characteristic does not support notifications"));
        return;
    }
    QByteArray value = QByteArray::fromHex("0000");
    if (enabled) {
        const auto properties = c->characteristic.properties();
        // Indication is chosen only when notification is not offered; a characteristic offering
        // both gets notifications.
        const bool indicateOnly = !(properties & QLowEnergyCharacteristic::Notify)
            && (properties & QLowEnergyCharacteristic::Indicate);
        value = QByteArray::fromHex(indicateOnly ? "0200" : "0100");
    }
    // Queued so that onError can fail the oldest waiting setting.
    m_pendingNotifyWrites.append(characteristic);
    m_service->writeDescriptor(configuration, value);
}

void QtBluetoothService::onDescriptorWritten(const QLowEnergyDescriptor &descriptor, const QByteArray &value)
{
    // Only the configuration descriptor concerns this object; other descriptor writes are ignored.
    if (descriptor.uuid()
        != QBluetoothUuid(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration))
        return;
    for (const Characteristic &c : std::as_const(m_characteristics)) {
        if (c.characteristic.clientCharacteristicConfiguration() != descriptor)
            continue;
        // removeOne drops only the first entry for this ref, so later waiting writes for it stay
        // queued in order.
        m_pendingNotifyWrites.removeOne(c.ref);
        // Any non-zero byte means on: 01 00 and 02 00 give true, 00 00 gives false, and an empty
        // value gives false too (zero NULs equal size zero).
        const bool notifying = value.count('\0') != value.size();
        m_reports.notificationStateUpdated(c.ref, notifying, std::nullopt);
        return;
    }
}

void QtBluetoothService::readValue(const ZozavGattCharacteristicRef &characteristic)
{
    const Characteristic *c = find(characteristic);
    if (!c || !m_service) {
        m_reports.valueUpdated(characteristic, std::nullopt, serviceGoneText);
        return;
    }
    // Queued so that onError can fail the oldest waiting read; a success arrives through
    // characteristicRead and onValue.
    m_pendingReads.append(characteristic);
    m_service->readCharacteristic(c->characteristic);
}

void QtBluetoothService::onValue(
    const QLowEnergyCharacteristic &characteristic, const QByteArray &value, bool isRead)
{
    // Values for characteristics not kept by the last discovery are dropped.
    const Characteristic *c = find(characteristic);
    if (!c)
        return;
    const ZozavGattCharacteristicRef ref = c->ref;
    // Only a read removes a waiting entry; a notification reports its value and leaves pending
    // reads alone.
    if (isRead)
        m_pendingReads.removeOne(ref);
    m_reports.valueUpdated(ref, value, std::nullopt);
}

bool QtBluetoothService::write(const ZozavGattCharacteristicRef &characteristic, const QByteArray &data,
    QLowEnergyService::WriteMode mode)
{
    const Characteristic *c = find(characteristic);
    // False means the characteristic is not held here, or the service is gone.
    if (!c || !m_service)
        return false;
    // Only writes without response set m_lastWritten, and it stays set until the next such write.
    if (mode == QLowEnergyService::WriteWithoutResponse)
        m_lastWritten = characteristic;
    m_service->writeCharacteristic(c->characteristic, data, mode);
    return true;
}

void QtBluetoothService::onError(QLowEnergyService::ServiceError error)
{
    // Example: OperationError with one notification setting and one read waiting fails the
    // setting, not the read; with no setting waiting it fails the oldest read, and with neither it
    // can only end discovery.
    const QString text = serviceErrorText(error);
    qCDebug(lcConnection) << "service" << m_ref->uuid() << "error" << error;
    // QtBluetooth does not say which request failed; requests of one kind
    // are answered in order, so it is the oldest one waiting.
    const bool notifyFailed = error == QLowEnergyService::DescriptorWriteError
        || (error == QLowEnergyService::OperationError && !m_pendingNotifyWrites.isEmpty());
    const bool readFailed = error == QLowEnergyService::CharacteristicReadError
        || (error == QLowEnergyService::OperationError && !notifyFailed);
    // writeRefused may be left empty in Reports, and then a refusal is only logged.
    if (error == QLowEnergyService::CharacteristicWriteError && m_lastWritten) {
        // A write without response has no answer of its own: a refused one
        // is the only news of it.
        if (m_reports.writeRefused)
            m_reports.writeRefused(m_lastWritten, text);
    } else if (notifyFailed && !m_pendingNotifyWrites.isEmpty()) {
        m_reports.notificationStateUpdated(m_pendingNotifyWrites.takeFirst(), std::nullopt, text);
    } else if (readFailed && !m_pendingReads.isEmpty()) {
        m_reports.valueUpdated(m_pendingReads.takeFirst(), std::nullopt, text);
    } else if (!m_discoveryAnswered && m_service
        && m_service->state() != QLowEnergyService::RemoteServiceDiscovering) {
        reportCharacteristics(discoveryFailedText);
    }
}
