// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BLEManagerFixture.h"
#include "ObservableSettings.h"
#include "ViewEnvironment.h"
#include "ViewServicesRig.h"

#include <QSettings>

// The settings a view environment reads: throw-away QSettings under the
// observable settings object the views see.  They start empty.
struct ViewSettings
{
    QSettings settingsStore;
    ObservableSettings userSettings { settingsStore };
};

// A view environment over a Bluetooth manager on virtual time facing
// simulated amps: what view-model tests and view tests build their views on.
// The other services are the rig's (on the manager's clock), except those
// the test gives.
struct ViewFixture : BLEManagerFixture, ViewSettings, ViewServicesRig
{
    // The views' settings; the manager's own store stays
    // BLEManagerFixture::userSettings.
    using ViewSettings::userSettings;

    ViewEnvironment environment { services(*manager, clock, userSettings) };

    explicit ViewFixture(ZozavCentralState radio = ZozavCentralState::PoweredOn,
        std::optional<ZozavSavedAmp> remembered = std::nullopt, const ViewServicesRig::Given &given = {})
        : BLEManagerFixture(radio, std::move(remembered))
        , ViewServicesRig(clock, settingsStore, given)
    {
    }

    explicit ViewFixture(const ViewServicesRig::Given &given)
        : ViewFixture(ZozavCentralState::PoweredOn, std::nullopt, given)
    {
    }
};
