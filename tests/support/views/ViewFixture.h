#pragma once

#include "BLEManagerFixture.h"
#include "ObservableSettings.h"
#include "ViewEnvironment.h"
#include "ViewServicesRig.h"

#include <QSettings>

// A view environment over a Bluetooth manager on virtual time facing
// simulated amps: what view-model tests and view tests build their views on.
// The settings start empty (throw-away QSettings); `userSettings` is the
// observable settings object the views read.  The other services are the
// rig's, except those the test gives (`rig` holds what it made).
struct ViewFixture : BLEManagerFixture
{
    QSettings settingsStore;
    ObservableSettings userSettings { settingsStore };
    ViewServicesRig rig;
    ViewEnvironment environment { rig.services(*manager, clock, userSettings) };

    explicit ViewFixture(ZozavCentralState radio = ZozavCentralState::PoweredOn,
        std::optional<ZozavSavedAmp> remembered = std::nullopt, const ViewServicesRig::Given &given = {})
        : BLEManagerFixture(radio, std::move(remembered))
        , rig(clock, settingsStore, given)
    {
    }

    explicit ViewFixture(const ViewServicesRig::Given &given)
        : ViewFixture(ZozavCentralState::PoweredOn, std::nullopt, given)
    {
    }
};
