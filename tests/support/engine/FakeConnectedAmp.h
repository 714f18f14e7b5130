// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The amp a link holds, as the parts of the amp side read it, set by the
// test.

#include "ZozavConnectedAmp.h"

class FakeConnectedAmp final : public ZozavConnectedAmp
{
public:
    ZozavPeripheralRef peripheral;
    ZozavAmpModel model = ZozavAmpModel::Zozav40;
    ZozavGattCharacteristicRef characteristic;

    const ZozavPeripheralRef &connectedPeripheral() const override { return peripheral; }
    ZozavAmpModel connectedAmpModel() const override { return model; }
    const ZozavGattCharacteristicRef &writeCharacteristic() const override { return characteristic; }
};
