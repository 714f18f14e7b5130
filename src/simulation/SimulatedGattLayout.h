// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

// Which services and characteristics a simulated peripheral offers, and how
// its notification set-up on "FFC2" ends.  The defaults are a complete amp.
struct SimulatedGattLayout
{
    bool servicesMissing = false; // service discovery ends without a list
    bool zozavService = true; // "FFC0"
    bool zozavCharacteristicsMissing = false; // "FFC0" characteristic discovery ends without a list
    bool writeCharacteristic = true; // "FFC1" in "FFC0"
    bool notifyCharacteristic = true; // "FFC2" in "FFC0"
    bool secondService = true; // "FFC8" with "FFCA" (notify, read)
    bool deviceInformation = true; // "180A" with readable "2A29" and "2A24"
    bool battery = true; // "180F" with readable "2A19"
    std::optional<QString> notifyError; // "FFC2" notification set-up fails with this text
    bool notifyRefused = false; // "FFC2" is reported as not notifying

    // A peripheral that is no amp at all (a nameless advertiser, a speaker).
    static SimulatedGattLayout notAnAmp()
    {
        SimulatedGattLayout layout;
        layout.zozavService = false;
        layout.secondService = false;
        return layout;
    }
};
