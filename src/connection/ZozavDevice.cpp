// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavDevice.h"

// `peripheral` must be non-null, since its identifier is read at once. The model comes from the
// same name the record shows.
ZozavDevice ZozavDevice::make(const ZozavPeripheralRef &peripheral, const QString &name, int rssi)
{
    ZozavDevice device;
    device.id = peripheral->identifier();
    device.name = name;
    device.rssi = rssi;
    device.peripheral = peripheral;
    device.model = zozavAmpModelFromName(name);
    return device;
}
