// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A view environment over a simulated Zozav 40 on virtual time, with saved
// tones in a temporary store, the recent tones and a beep that is counted:
// what the board's view-models and actions are tested on.

#include "RecentTones.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "UserToneStore.h"
#include "ViewFixture.h"

struct BoardFixture : ViewFixture
{
    static inline const QString ampId = QStringLiteral("C0:FF:EE:00:00:40");

    // The rig's saved tones (in a folder of its own), recent tones and beep.
    UserToneStore &store = *userTones;
    RecentTones &recents = recentTones;
    SimulatedAmp *amp = nullptr;
    // Every reference the manager reported as sent.
    QList<ToneReference> sentReferences;

    BoardFixture()
    {
        if (!store.isOpen())
            qFatal("the saved tones did not open");
        amp = central->addAmp(ampId, QStringLiteral("Zozav 40"))->amp();
        manager->setOnToneSent([this](const ToneReference &reference) {
            sentReferences.append(reference);
            recents.record(reference);
        });
    }

    // Connects, lets the first read settle and forgets what the amp heard.
    bool connect(const QString &id = ampId)
    {
        if (!connectTo(id))
            return false;
        run(1.0);
        amp->clearRecords();
        return true;
    }

    AmpToneModel &model() const { return *manager->ampToneModel(); }

    // How many tones the amp switched to since its records were cleared.
    int tonesSent() const { return int(amp->received(0x01, 0x38).size()); }

    // Lets a send run to its end on the amp (upload, switch, read-back).
    void finishTransfer() { run(5.0); }
};
