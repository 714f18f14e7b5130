// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedPeripheral.h"

#include <algorithm>

namespace {

using Property = ZozavGattCharacteristic::Property;

// The amp's service and its write and notify characteristics, compared against throughout the
// discovery, write and delivery paths.
const QString zozavServiceUuid = QStringLiteral("FFC0");
const QString writeUuid = QStringLiteral("FFC1");
const QString notifyUuid = QStringLiteral("FFC2");

} // namespace

SimulatedPeripheral::SimulatedPeripheral(std::shared_ptr<SimulatedEventQueue> queue, QString identifier,
    std::optional<QString> name, std::unique_ptr<SimulatedAmp> amp, SimulatedGattLayout layout)
    : m_queue(std::move(queue))
    , m_identifier(std::move(identifier))
    , m_name(std::move(name))
    , m_amp(std::move(amp))
    , m_layout(std::move(layout))
{
    // Every frame the amp emits goes through transmit, where faults, junk, coalescing and cutting
    // are applied.
    if (m_amp)
        m_amp->setOutput([this](const SimulatedFrame &frame) { transmit(frame); });
}

SimulatedPeripheral::~SimulatedPeripheral()
{
    // Every post in this class passes `this` as owner, so cancelling by it keeps queued lambdas
    // that capture `this` from running after destruction.
    m_queue->cancel(this);
}

// --- GATT ---

void SimulatedPeripheral::buildServices()
{
    // Built in the fixed order FFC0, FFC8, 180A, 180F, skipping those the layout turns off.
    m_builtServices.clear();
    for (const QString &uuid :
        { zozavServiceUuid, QStringLiteral("FFC8"), QStringLiteral("180A"), QStringLiteral("180F") }) {
        if (offersService(uuid))
            m_builtServices.append(std::make_shared<ZozavGattService>(uuid));
    }
}

ZozavGattServiceRef SimulatedPeripheral::findService(const QString &uuid) const
{
    // services() stays empty before discovery, after a failed one and after closeLink, so lookups
    // then yield an empty reference.
    const auto &list = services();
    if (!list)
        return {};
    for (const auto &service : *list) {
        if (service->uuid() == uuid)
            return service;
    }
    return {};
}

ZozavGattCharacteristicRef SimulatedPeripheral::findCharacteristic(const QString &uuid) const
{
    const auto &list = services();
    if (!list)
        return {};
    for (const auto &service : *list) {
        // A service whose characteristics were never discovered is skipped instead of ending the
        // search.
        if (!service->characteristics())
            continue;
        for (const auto &characteristic : *service->characteristics()) {
            if (characteristic->uuid() == uuid)
                return characteristic;
        }
    }
    return {};
}

bool SimulatedPeripheral::offersService(const QString &uuid) const
{
    if (uuid == zozavServiceUuid)
        return m_layout.zozavService;
    if (uuid == QStringLiteral("FFC8"))
        return m_layout.secondService;
    if (uuid == QStringLiteral("180A"))
        return m_layout.deviceInformation;
    if (uuid == QStringLiteral("180F"))
        return m_layout.battery;
    return false;
}

void SimulatedPeripheral::discoverServices(const QStringList &serviceUuids)
{
    // Misuse is only recorded; the delegate gets no callback for it.
    if (!m_linkOpen) {
        violation(QStringLiteral("service discovery without a connection"));
        return;
    }
    m_queue->post(
        0,
        [this, serviceUuids] {
            // Checked again when the event runs, since the link may have closed after the post.
            if (!m_linkOpen)
                return;
            std::optional<QString> error;
            if (m_layout.servicesMissing) {
                setServices(std::nullopt);
                error = QStringLiteral("Service discovery failed.");
            } else {
                // Built once per link (closeLink clears the list), so repeated discoveries hand
                // out the same service objects.
                if (m_builtServices.isEmpty())
                    buildServices();
                QList<ZozavGattServiceRef> list;
                for (const auto &service : std::as_const(m_builtServices)) {
                    // An empty filter means every offered service; the filter {"FFC0"} on a
                    // complete amp yields FFC0 alone.
                    if (serviceUuids.isEmpty() || serviceUuids.contains(service->uuid()))
                        list.append(service);
                }
                setServices(list);
            }
            // The delegate is always called; the error is set only when the layout has
            // servicesMissing.
            notifyDelegate([error](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
                delegate.peripheralDidDiscoverServices(peripheral, error);
            });
        },
        this);
}

void SimulatedPeripheral::discoverCharacteristics(
    const QStringList &characteristicUuids, const ZozavGattServiceRef &service)
{
    if (!m_linkOpen || !service) {
        violation(QStringLiteral("characteristic discovery without a connection or service"));
        return;
    }
    m_queue->post(
        0,
        [this, characteristicUuids, service] {
            if (!m_linkOpen)
                return;
            std::optional<QString> error;
            QList<std::pair<QString, ZozavGattCharacteristic::Properties>> layout;
            const QString &uuid = service->uuid();
            if (uuid == zozavServiceUuid) {
                if (m_layout.writeCharacteristic)
                    layout.append({ writeUuid, Property::WriteWithoutResponse });
                if (m_layout.notifyCharacteristic)
                    layout.append({ notifyUuid, Property::Notify });
            } else if (uuid == QStringLiteral("FFC8")) {
                layout.append({ QStringLiteral("FFCA"), Property::Notify | Property::Read });
            } else if (uuid == QStringLiteral("180A")) {
                layout.append({ QStringLiteral("2A29"), Property::Read });
                layout.append({ QStringLiteral("2A24"), Property::Read });
            } else if (uuid == QStringLiteral("180F")) {
                layout.append({ QStringLiteral("2A19"), Property::Read | Property::Notify });
            }
            // The failure applies to FFC0 only and also drops characteristics found by an earlier
            // discovery.
            if (uuid == zozavServiceUuid && m_layout.zozavCharacteristicsMissing) {
                service->setCharacteristics(std::nullopt);
                error = QStringLiteral("Characteristic discovery failed.");
            } else if (!service->characteristics()) {
                // Made once per link, so that repeated discoveries hand out the
                // same objects, as the platform does.
                QList<ZozavGattCharacteristicRef> list;
                for (const auto &[characteristicUuid, properties] : layout) {
                    // The filter matters only when the list is first made; a later discovery with
                    // another filter leaves the first list unchanged.
                    if (characteristicUuids.isEmpty() || characteristicUuids.contains(characteristicUuid))
                        list.append(std::make_shared<ZozavGattCharacteristic>(
                            characteristicUuid, properties, service));
                }
                service->setCharacteristics(list);
            }
            notifyDelegate([service, error](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
                delegate.peripheralDidDiscoverCharacteristics(peripheral, service, error);
            });
        },
        this);
}

void SimulatedPeripheral::setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic)
{
    if (!m_linkOpen || !characteristic) {
        violation(QStringLiteral("notification set-up without a connection or characteristic"));
        return;
    }
    m_queue->post(
        0,
        [this, enabled, characteristic] {
            if (!m_linkOpen)
                return;
            std::optional<QString> error;
            // Checked in order: properties, then the layout's notifyError, then notifyRefused;
            // only the last branch follows `enabled`.
            const bool canNotify = characteristic->properties() & (Property::Notify | Property::Indicate);
            if (!canNotify) {
                error = QStringLiteral("The characteristic does not support notifications.");
            } else if (characteristic->uuid() == notifyUuid && m_layout.notifyError) {
                error = m_layout.notifyError;
                // After an error FFC2 is left not notifying, so deliver drops everything the amp
                // sends.
                characteristic->setNotifying(false);
            } else if (characteristic->uuid() == notifyUuid && m_layout.notifyRefused) {
                characteristic->setNotifying(false);
            } else {
                const bool wasNotifying = characteristic->isNotifying();
                characteristic->setNotifying(enabled);
                // The amp hears only of FFC2 going from off to on, so enabling it twice does not
                // signal the amp twice.
                if (characteristic->uuid() == notifyUuid && enabled && !wasNotifying && m_amp)
                    m_amp->notificationsEnabled();
            }
            notifyDelegate(
                [characteristic, error](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
                    delegate.peripheralDidUpdateNotificationState(peripheral, characteristic, error);
                });
        },
        this);
}

QByteArray SimulatedPeripheral::readableValue(const ZozavGattCharacteristic &characteristic) const
{
    const QString &uuid = characteristic.uuid();
    // Manufacturer name, then model number (the amp's model name when there is an amp), then a
    // one-byte battery level of 90; any other readable characteristic, such as FFCA, gives the two
    // bytes 00 01.
    if (uuid == QStringLiteral("2A29"))
        return QByteArrayLiteral("Zozav");
    if (uuid == QStringLiteral("2A24"))
        return (m_amp ? m_amp->behaviour().modelName : QStringLiteral("Simulated device")).toUtf8();
    if (uuid == QStringLiteral("2A19"))
        return QByteArray(1, char(90));
    return QByteArray::fromHex("0001");
}

void SimulatedPeripheral::readValue(const ZozavGattCharacteristicRef &characteristic)
{
    if (!m_linkOpen || !characteristic) {
        violation(QStringLiteral("a read without a connection or characteristic"));
        return;
    }
    m_queue->post(
        0,
        [this, characteristic] {
            if (!m_linkOpen)
                return;
            std::optional<QString> error;
            // Only characteristics with the Read property answer; FFC1 and FFC2 return an error.
            if (characteristic->properties() & Property::Read)
                characteristic->setValue(readableValue(*characteristic));
            else
                error = QStringLiteral("Reading is not permitted.");
            notifyDelegate(
                [characteristic, error](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
                    delegate.peripheralDidUpdateValue(peripheral, characteristic, error);
                });
        },
        this);
}

// --- Writes ---

int SimulatedPeripheral::maximumWriteValueLength(ZozavWriteType type) const
{
    // Writes with response get a fixed 512; writeValue rejects them on FFC1 anyway.
    return type == ZozavWriteType::withoutResponse ? m_maximumWriteLength : 512;
}

bool SimulatedPeripheral::canSendWriteWithoutResponse() const
{
    // A capacity of 0 means no back-pressure; with capacity 2, a third write before any drain is
    // refused.
    return m_linkOpen && (m_writeCapacity <= 0 || m_writesInFlight < m_writeCapacity);
}

void SimulatedPeripheral::setBackPressure(int bufferedWrites, double drainInterval)
{
    // Negative arguments are clamped to 0, which turns back-pressure off.
    m_writeCapacity = std::max(0, bufferedWrites);
    m_drainInterval = std::max(0.0, drainInterval);
}

void SimulatedPeripheral::writeValue(
    const QByteArray &data, const ZozavGattCharacteristicRef &characteristic, ZozavWriteType type)
{
    if (!m_linkOpen) {
        violation(QStringLiteral("a write without a connection"));
        return;
    }
    // It must be the very object discovered on this link; a reference kept from an earlier link is
    // refused even with the right UUID, because closeLink drops the GATT cache.
    if (!characteristic || characteristic->uuid() != writeUuid
        || characteristic != findCharacteristic(writeUuid)) {
        violation(QStringLiteral("a write to a characteristic other than this link's FFC1"));
        return;
    }
    if (type != ZozavWriteType::withoutResponse) {
        violation(QStringLiteral("a write with response to FFC1, which takes writes without response only"));
        return;
    }
    // A write that is too long is neither recorded in writes() nor passed to the amp; the delegate
    // receives a failure instead.
    if (data.size() > m_maximumWriteLength) {
        violation(QStringLiteral("a write of %1 bytes, longer than the maximum of %2")
                      .arg(data.size())
                      .arg(m_maximumWriteLength));
        // The platform refuses it, as a Bluetooth stack does.
        m_queue->post(
            0,
            [this, characteristic] {
                notifyDelegate(
                    [characteristic](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
                        delegate.peripheralDidFailToWriteWithoutResponse(peripheral, characteristic,
                            QStringLiteral("The write is longer than the link carries."));
                    });
            },
            this);
        return;
    }
    // Remembered so that the next drain that frees room tells the delegate it may write again.
    if (!canSendWriteWithoutResponse()) {
        violation(QStringLiteral("a write while the link refused writes"));
        m_refusedWrites = true;
        return;
    }
    m_writes.append(data);
    if (m_writeCapacity > 0) {
        ++m_writesInFlight;
        // Filling the capacity counts as a refusal too, so the delegate is told when room returns.
        if (m_writesInFlight >= m_writeCapacity)
            m_refusedWrites = true;
        // Drains are spaced: with interval 0.1, three writes at time 0 drain at 0.1, 0.2 and 0.3.
        m_pipeFreeAt = std::max(m_pipeFreeAt, m_queue->now()) + m_drainInterval;
        m_queue->postAt(
            m_pipeFreeAt, [this] { writeDrained(); }, this);
    }
    // Never earlier than the previous write, so writes reach the amp in order even if latency
    // drops: latency 0.5 then 0.1 gives both writes a due time of 0.5.
    const double due = std::max(m_queue->now() + m_toAmpLatency, m_lastToAmpDue);
    m_lastToAmpDue = due;
    m_queue->postAt(
        due,
        [this, data] {
            if (m_linkOpen && m_amp)
                m_amp->receiveWrite(data);
        },
        this);
}

void SimulatedPeripheral::writeDrained()
{
    m_writesInFlight = std::max(0, m_writesInFlight - 1);
    // Readiness is reported only after a refusal or a full pipe, and only once there is room
    // again.
    if (!m_refusedWrites || !canSendWriteWithoutResponse())
        return;
    m_refusedWrites = false;
    ++m_readyReports;
    notifyDelegate([](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
        delegate.peripheralIsReadyToSendWriteWithoutResponse(peripheral);
    });
}

// --- The amp's messages ---

void SimulatedPeripheral::setLatency(double toAmp, double toApp)
{
    m_toAmpLatency = std::max(0.0, toAmp);
    m_toAppLatency = std::max(0.0, toApp);
}

void SimulatedPeripheral::setNotificationSizes(QList<int> sizes, bool coalesce)
{
    // A size of zero or less would keep cut's loop from advancing.
    sizes.removeIf([](int size) { return size <= 0; });
    m_notificationSizes = std::move(sizes);
    // Restarts the size pattern at its first entry.
    m_sizeCursor = 0;
    m_coalesce = coalesce;
}

void SimulatedPeripheral::transmit(const SimulatedFrame &frame)
{
    if (!m_linkOpen)
        return;
    // The toApp fault, if any, that matches this frame's cmd and sub.
    const auto fault
        = m_amp ? m_amp->faults().take(SimulatedFault::Direction::toApp, frame.cmd, frame.sub) : std::nullopt;
    QByteArray block = frame.block;
    if (!fault) {
        enqueueBlock(block, 0, true);
    } else {
        switch (fault->kind) {
        case SimulatedFault::Kind::lose:
            // Nothing is queued, but a held-back block still goes out below.
            break;
        case SimulatedFault::Kind::delay:
            // Unordered: it neither waits for nor pushes back m_lastToAppDue and skips coalescing,
            // so later messages can overtake it.
            enqueueBlock(block, fault->delay, false);
            break;
        case SimulatedFault::Kind::duplicate:
            enqueueBlock(block, 0, true);
            enqueueBlock(block, 0, true);
            break;
        case SimulatedFault::Kind::corrupt: {
            // Flip the low bit of the first payload byte (or of the checksum
            // when the payload is empty): the XOR no longer matches and the
            // byte stays below 0x80.
            const qsizetype position = block.size() > 16 + 7 ? 16 + 6 : 16 + 3;
            block[position] = char(quint8(block[position]) ^ 0x01);
            enqueueBlock(block, 0, true);
            break;
        }
        case SimulatedFault::Kind::reorder:
            // Only one block is held at a time; a second reorder while one is held is sent at
            // once, followed by the held one.
            if (!m_heldBack) {
                m_heldBack = block; // goes out right after the next message
                return;
            }
            enqueueBlock(block, 0, true);
            break;
        }
    }
    // The held block follows whatever this frame queued, so it trails the next message.
    if (m_heldBack) {
        const QByteArray held = *m_heldBack;
        m_heldBack.reset();
        enqueueBlock(held, 0, true);
    }
}

void SimulatedPeripheral::enqueueBlock(QByteArray block, double extraDelay, bool ordered)
{
    // m_sentBlockOnLink is reset in openLink, so the first block of each link has no junk.
    if (m_sentBlockOnLink && !m_junk.isEmpty())
        block.prepend(m_junk);
    m_sentBlockOnLink = true;
    double due = m_queue->now() + m_toAppLatency + extraDelay;
    if (ordered) {
        // Ordered blocks are never due before the previous ordered one.
        due = std::max(due, m_lastToAppDue);
        m_lastToAppDue = due;
    }
    // Blocks queued before the flush runs join one buffer, which a single flush at the first
    // block's due time cuts as one stream.
    if (m_coalesce && ordered) {
        m_coalesced.append(block);
        if (!m_flushPosted) {
            m_flushPosted = true;
            m_queue->postAt(
                due, [this] { flushCoalesced(); }, this);
        }
        return;
    }
    for (const QByteArray &piece : cut(block))
        m_queue->postAt(
            due, [this, piece] { deliver(piece); }, this);
}

void SimulatedPeripheral::flushCoalesced()
{
    m_flushPosted = false;
    // Empties the buffer, so blocks queued after this flush start a new batch.
    const QByteArray bytes = std::exchange(m_coalesced, {});
    for (const QByteArray &piece : cut(bytes))
        m_queue->post(
            0, [this, piece] { deliver(piece); }, this);
}

QList<QByteArray> SimulatedPeripheral::cut(const QByteArray &bytes)
{
    // With no sizes set, the whole block becomes one notification.
    if (m_notificationSizes.isEmpty())
        return { bytes };
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // The cursor carries over between calls: with sizes {5, 20}, a 30-byte block goes out as
        // 5, 20 and 5, and the next block starts with 20. mid clips the last piece.
        const int size = m_notificationSizes[m_sizeCursor % m_notificationSizes.size()];
        ++m_sizeCursor;
        pieces.append(bytes.mid(start, size));
        start += size;
    }
    return pieces;
}

void SimulatedPeripheral::sendNotification(const QByteArray &bytes)
{
    // Bypasses faults, junk, coalescing and cutting, but keeps its place among ordered deliveries.
    const double due = std::max(m_queue->now() + m_toAppLatency, m_lastToAppDue);
    m_lastToAppDue = due;
    m_queue->postAt(
        due, [this, bytes] { deliver(bytes); }, this);
}

void SimulatedPeripheral::deliver(const QByteArray &bytes)
{
    if (!m_linkOpen)
        return;
    const ZozavGattCharacteristicRef characteristic = findCharacteristic(notifyUuid);
    // Dropped silently, and not recorded, when FFC2 is not discovered or not notifying.
    if (!characteristic || !characteristic->isNotifying())
        return;
    characteristic->setValue(bytes);
    m_notifications.append(bytes);
    notifyDelegate([characteristic](ZozavPeripheralDelegate &delegate, ZozavPeripheral &peripheral) {
        delegate.peripheralDidUpdateValue(peripheral, characteristic, std::nullopt);
    });
}

// --- Link ---

void SimulatedPeripheral::openLink()
{
    // Opening an open link changes nothing, and the amp is not told again.
    if (m_linkOpen)
        return;
    m_linkOpen = true;
    // Per-link state starts over; back-pressure, latency and size settings are kept.
    m_sentBlockOnLink = false;
    m_lastToAmpDue = 0;
    m_lastToAppDue = 0;
    m_sizeCursor = 0;
    if (m_amp)
        m_amp->linkOpened();
}

void SimulatedPeripheral::closeLink()
{
    if (!m_linkOpen)
        return;
    m_linkOpen = false;
    // Pending deliveries, writes to the amp and drains are all dropped.
    m_queue->cancel(this);
    // The next link's discovery creates new service and characteristic objects.
    m_builtServices.clear();
    setServices(std::nullopt);
    m_writesInFlight = 0;
    m_pipeFreeAt = 0;
    m_refusedWrites = false;
    m_coalesced.clear();
    m_flushPosted = false;
    // A block held back for reordering is lost with the link.
    m_heldBack.reset();
    if (m_amp)
        m_amp->linkClosed();
}

void SimulatedPeripheral::clearRecords()
{
    // Only the records are cleared; configuration and link state stay.
    m_writes.clear();
    m_notifications.clear();
    m_violations.clear();
    m_readyReports = 0;
    if (m_amp)
        m_amp->clearRecords();
}
