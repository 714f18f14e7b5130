// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpModel.h"
#include "ZozavPeripheral.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// One amp that may be connected to, as the connection screen lists it.  Two
// records of the same peripheral are equal whatever their names or signal
// strengths: equality and hashing use `id` alone.
struct ZozavDevice
{
    // The platform's identifier of the peripheral.
    QString id;
    QString name;
    // Signal strength in dBm at discovery; 0 for a device the system knew.
    int rssi = 0;
    ZozavPeripheralRef peripheral;
    ZozavAmpModel model = ZozavAmpModel::Unknown;

    // A record of `peripheral` under `name`, its model derived from the name.
    static ZozavDevice make(const ZozavPeripheralRef &peripheral, const QString &name, int rssi);

    friend bool operator==(const ZozavDevice &a, const ZozavDevice &b) { return a.id == b.id; }
};

inline size_t qHash(const ZozavDevice &device, size_t seed = 0) noexcept
{
    return qHash(device.id, seed);
}

Q_DECLARE_METATYPE(ZozavDevice)
