// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedAmpParts.h"

#include "SimulatedAmpBehaviour.h"
#include "SimulatedCentral.h"
#include "SystemClock.h"

ZozavApp::Parts simulatedAmpParts()
{
    ZozavApp::Parts parts;
    parts.clock = std::make_unique<SystemClock>();
    auto central = std::make_unique<SimulatedCentral>(*parts.clock);
    // About what a real amp takes: a second to connect, a few milliseconds
    // per reply and per block of a tone.
    central->setConnectDelay(1.0);
    struct Amp
    {
        const char *address;
        const char *name;
        SimulatedAmpBehaviour behaviour;
        int rssi;
    };
    const Amp amps[] = {
        { "5C:F2:86:40:00:01", "Zozav 40", SimulatedAmpBehaviour::zozav40(), -58 },
        { "5C:F2:86:02:00:02", "Zozav 2", SimulatedAmpBehaviour::zozav2(), -64 },
        { "5C:F2:86:60:00:03", "Zozav GO", SimulatedAmpBehaviour::zozavGO(), -71 },
    };
    for (const Amp &amp : amps) {
        SimulatedAmpBehaviour behaviour = amp.behaviour;
        behaviour.responseDelay = 0.03;
        behaviour.replyChunkInterval = 0.01;
        central->addAmp(QLatin1String(amp.address), QLatin1String(amp.name), behaviour, amp.rssi);
    }
    parts.central = std::move(central);
    return parts;
}
