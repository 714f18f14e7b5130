// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavDeviceList.h"

#include "BLELogFields.h"
#include "Clock.h"
#include "TextTrim.h"
#include "ZozavEventLog.h"

ZozavDeviceList::ZozavDeviceList(Clock &clock, ZozavEventLog &log, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_log(log)
    , m_discoveryLogThrottle(clock)
{
}

void ZozavDeviceList::clear()
{
    // Last-seen times are dropped even when the list is already empty. `changed` is emitted only
    // when listed amps were actually removed.
    m_deviceLastSeen.clear();
    if (m_devices.isEmpty())
        return;
    m_devices.clear();
    emit changed();
}

void ZozavDeviceList::addKnownPeripheral(const ZozavPeripheralRef &peripheral,
    const std::optional<QString> &fallbackName, const QString &connectedId)
{
    if (!peripheral)
        return;
    // The name comes from the peripheral's own name first, then `fallbackName`, then "Zozav".
    const QString name = peripheral->name().value_or(fallbackName.value_or(QStringLiteral("Zozav")));
    const QString id = peripheral->identifier();
    // An amp already listed by id is left as it is, and its last-seen time is not refreshed.
    for (const ZozavDevice &device : std::as_const(m_devices)) {
        if (device.id == id)
            return;
    }
    listDevice(ZozavDevice::make(peripheral, name, 0), connectedId);
}

void ZozavDeviceList::handleDiscovered(const ZozavPeripheralRef &peripheral,
    const ZozavAdvertisement &advertisement, int rssi, const QString &connectedId)
{
    if (!peripheral)
        return;
    const std::optional<QString> ownName = peripheral->name();
    // The peripheral's own name wins over the advertised local name. The "Zozav" test is
    // case-sensitive and runs before trimming.
    const std::optional<QString> rawName = ownName ? ownName : advertisement.localName;
    if (!rawName || !rawName->contains(QLatin1String("Zozav")))
        return;
    const QString name = TextTrim::spacesAndTabs(*rawName);
    const QString id = peripheral->identifier();

    // The throttle is asked before the duplicate check, so repeat advertisements of listed amps
    // can still be logged.
    if (m_discoveryLogThrottle.shouldLogDiscovery(id, rssi)) {
        m_log.logEvent(QStringLiteral("connection"), QStringLiteral("discovered"),
            { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(id) }, { QStringLiteral("name"), name },
                { QStringLiteral("rssi_bucket"), BLELogFields::rssiBucket(rssi) } });
    }

    for (const ZozavDevice &device : std::as_const(m_devices)) {
        if (device.id == id) {
            // Refreshing the last-seen time keeps a still-heard amp from being pushed out. The
            // record's name and signal strength stay as they were at first sight.
            m_deviceLastSeen.insert(id, m_clock.elapsed());
            return;
        }
    }
    listDevice(ZozavDevice::make(peripheral, name, rssi), connectedId);
}

void ZozavDeviceList::listDevice(ZozavDevice device, const QString &connectedId)
{
    // When the list is full, the amp with the smallest last-seen time is evicted, skipping
    // `connectedId`; on a tie the earliest index wins. Example: A seen at 5.0, B (connected) at
    // 2.0 and C at 3.0 evicts C.
    if (m_devices.size() >= maximumDiscoveredDevices) {
        qsizetype oldest = -1;
        for (qsizetype i = 0; i < m_devices.size(); ++i) {
            const QString &id = m_devices.at(i).id;
            if (id != connectedId
                && (oldest < 0
                    || m_deviceLastSeen.value(id) < m_deviceLastSeen.value(m_devices.at(oldest).id)))
                oldest = i;
        }
        // With no candidate other than the connected amp, the new amp is dropped and no signal is
        // emitted.
        if (oldest < 0)
            return;
        m_deviceLastSeen.remove(m_devices.at(oldest).id);
        m_devices.removeAt(oldest);
    }
    m_deviceLastSeen.insert(device.id, m_clock.elapsed());
    m_devices.append(std::move(device));
    emit changed();
}
