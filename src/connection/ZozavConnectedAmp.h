// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpModel.h"
#include "ZozavAmpStrategy.h"
#include "ZozavGattCharacteristic.h"
#include "ZozavPeripheral.h"

// What the parts of the amp side read of the link: the amp held (none
// between links), its model and the characteristic every write goes to
// (none until the link is set up).
class ZozavConnectedAmp
{
public:
    virtual ~ZozavConnectedAmp() = default;

    virtual const ZozavPeripheralRef &connectedPeripheral() const = 0;
    virtual ZozavAmpModel connectedAmpModel() const = 0;
    virtual const ZozavGattCharacteristicRef &writeCharacteristic() const = 0;

    // The rules of the connected amp's model.
    const ZozavAmpStrategy &strategy() const { return ZozavAmpStrategy::forModel(connectedAmpModel()); }
};
