// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BLEDiscoveryLogThrottle.h"
#include "ZozavCentralManaging.h"
#include "ZozavDevice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class ZozavEventLog;

// The amps a scan has found, in order of first sight, amps already known to
// the system first.  An advertiser is listed when its own or advertised name
// contains "Zozav" (exact case); a nameless one never is.  A repeated
// advertisement changes nothing in the list and is logged only once every
// 10 s unless its signal bucket changes.  A crowded radio pushes out the amp
// heard from longest ago, never the one connected.  Only a new scan empties
// the list.
class ZozavDeviceList : public QObject
{
    Q_OBJECT

public:
    // The list holds at most this many amps.
    static constexpr qsizetype maximumDiscoveredDevices = 64;

    ZozavDeviceList(Clock &clock, ZozavEventLog &log, QObject *parent = nullptr);

    const QList<ZozavDevice> &devices() const { return m_devices; }
    // A new scan starts with an empty list.
    void clear();
    // An amp the system already knows, listed with signal strength 0 under
    // its own name, else `fallbackName`, else "Zozav".  `connectedId` is the
    // amp held, which a full list keeps.
    void addKnownPeripheral(const ZozavPeripheralRef &peripheral, const std::optional<QString> &fallbackName,
        const QString &connectedId);
    // One advertisement.
    void handleDiscovered(const ZozavPeripheralRef &peripheral, const ZozavAdvertisement &advertisement,
        int rssi, const QString &connectedId);

signals:
    void changed();

private:
    // Appends an amp not listed yet, within maximumDiscoveredDevices.
    void listDevice(ZozavDevice device, const QString &connectedId);

    Clock &m_clock;
    ZozavEventLog &m_log;
    QList<ZozavDevice> m_devices;
    // When each listed amp was last heard of (Clock::elapsed()), by id.
    QHash<QString, double> m_deviceLastSeen;
    BLEDiscoveryLogThrottle m_discoveryLogThrottle;
};
