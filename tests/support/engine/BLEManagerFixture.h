// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A Bluetooth manager on virtual time, facing a simulated world of amps,
// with an in-memory remembered amp and a log store that records its entries.

#include "ManualClock.h"
#include "MemorySavedAmpStore.h"
#include "RecordingLogStore.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ZozavBLEManager.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct BLEManagerFixture
{
    TestSettings settings;
    // The user's settings, as the application hands them to the manager.
    QSettings userSettings;
    ManualClock clock;
    MemorySavedAmpStore savedAmps;
    RecordingLogStore log { clock };
    SimulatedCentral *central = nullptr;
    std::unique_ptr<ZozavBLEManager> manager;

    explicit BLEManagerFixture(ZozavCentralState radio = ZozavCentralState::PoweredOn,
        std::optional<ZozavSavedAmp> remembered = std::nullopt)
    {
        savedAmps.amp = std::move(remembered);
        auto simulated = std::make_unique<SimulatedCentral>(clock, radio);
        central = simulated.get();
        manager
            = std::make_unique<ZozavBLEManager>(std::move(simulated), clock, savedAmps, userSettings, &log);
    }

    void run(double seconds = 0.05) { clock.advance(seconds); }

    // The listed device with this identifier.
    std::optional<ZozavDevice> device(const QString &identifier) const
    {
        for (const ZozavDevice &listed : manager->discoveredDevices()) {
            if (listed.id == identifier)
                return listed;
        }
        return std::nullopt;
    }

    // Whether the diagnostic log shows a multi-chunk read under way: started,
    // and neither completed nor abandoned since.
    bool readUnderWay() const
    {
        bool reading = false;
        for (const BLELogStore::Entry &entry : log.entries()) {
            if (entry.category != QLatin1String("decoder"))
                continue;
            if (entry.event == QLatin1String("reassembly_started"))
                reading = true;
            else if (entry.event == QLatin1String("reassembly_complete")
                || entry.event == QLatin1String("reassembly_reset"))
                reading = false;
        }
        return reading;
    }

    // Scans, connects to the amp and waits until its tone is loaded.
    bool connectTo(const QString &identifier)
    {
        manager->startScanning();
        run();
        const std::optional<ZozavDevice> listed = device(identifier);
        if (!listed)
            return false;
        manager->connect(*listed);
        run(1.0);
        return manager->state().connection.isConnected() && manager->ampToneModel()->isToneLoaded();
    }
};
