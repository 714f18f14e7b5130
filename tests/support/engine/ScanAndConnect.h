// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ManualClock.h"
#include "ZozavBLEManager.h"

#include <QString>

// Scans, connects to the amp `id` once it is listed and lets a second of
// virtual time pass: true when the manager is connected.
inline bool scanAndConnect(ZozavBLEManager &ble, ManualClock &clock, const QString &id)
{
    ble.startScanning();
    clock.advance(0.05);
    for (const ZozavDevice &device : ble.discoveredDevices()) {
        if (device.id == id)
            ble.connect(device);
    }
    clock.advance(1.0);
    return ble.state().connection.isConnected();
}
