// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The application's Bluetooth manager over its real Bluetooth stack
// (QtBluetoothCentral, QtBluetooth over D-Bus) against the BlueZ stand-in
// with its simulated amps, on a private bus started for this test process.
// Everything runs in real time; every wait is bounded.

#include "BluezStandIn.h"
#include "BluezStandInProcess.h"
#include "MemorySavedAmpStore.h"
#include "QtBluetoothCentral.h"
#include "RecordingLogStore.h"
#include "SystemClock.h"
#include "TestSettings.h"
#include "ZozavBLEManager.h"
#include "ZozavTonePayload.h"

#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

struct BluezStackFixture
{
    // The bound of every wait: long, for a busy machine under sanitizers;
    // a passing test waits only as long as the stack takes.
    static constexpr int waitMs = 30000;

    TestSettings settings;
    QSettings userSettings;
    SystemClock clock;
    MemorySavedAmpStore savedAmps;
    RecordingLogStore log { clock };
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    // The manager's central, owned by the manager.
    QtBluetoothCentral *central = nullptr;
    std::unique_ptr<ZozavBLEManager> manager;

    static QString address(const QString &name)
    {
        for (const BluezStandIn::Amp &amp : BluezStandIn::defaultAmps()) {
            if (amp.name == name)
                return amp.address;
        }
        return {};
    }

    // Starts the bus and the stand-in, and points QtBluetooth at them.
    bool start(const QStringList &arguments = {}, bool forceDBusBackend = true)
    {
        if (!standIn.start(arguments))
            return false;
        standIn.pointThisProcessAtIt(forceDBusBackend);
        return true;
    }

    // The manager over a new QtBluetooth central; waits for the central's
    // first report of the radio.
    bool makeManager()
    {
        auto qtCentral = std::make_unique<QtBluetoothCentral>(clock);
        central = qtCentral.get();
        manager
            = std::make_unique<ZozavBLEManager>(std::move(qtCentral), clock, savedAmps, userSettings, &log);
        return waitFor([this] { return central->state() != ZozavCentralState::Unknown; });
    }

    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, waitMs); }

    std::optional<ZozavDevice> device(const QString &identifier) const
    {
        for (const ZozavDevice &listed : manager->discoveredDevices()) {
            if (listed.id == identifier)
                return listed;
        }
        return std::nullopt;
    }

    // The link is ready and the amp's tone is in the live model.
    bool isReady() const
    {
        return manager->state().connection.isConnected() && manager->ampToneModel()->isToneLoaded()
            && manager->state().transfer.isIdle();
    }

    // Scans until the amp is listed, connects to it and waits until its
    // tone is loaded.
    bool scanAndConnect(const QString &identifier)
    {
        manager->startScanning();
        if (!waitFor([&] { return device(identifier).has_value(); }))
            return false;
        manager->connect(*device(identifier));
        return waitFor([this] { return isReady(); });
    }

    // The tone the stand-in's amp holds.
    std::optional<ZozavTonePayload> ampTone(const QString &identifier)
    {
        const auto tone = ZozavTonePayload::fromJson(standIn.currentTone(identifier));
        if (!tone.hasValue())
            return std::nullopt;
        return tone.value();
    }
};
