#pragma once

#include "BLEManagerFixture.h"
#include "ObservableSettings.h"
#include "ViewEnvironment.h"

// A view environment over a Bluetooth manager on virtual time facing
// simulated amps: what view-model tests and view tests build their views on.
// The settings start empty (throw-away QSettings); `userSettings` is the
// observable settings object the views read.
struct ViewFixture : BLEManagerFixture
{
    ObservableSettings userSettings;
    ViewEnvironment environment { *manager, clock, userSettings };

    explicit ViewFixture(ZozavCentralState radio = ZozavCentralState::PoweredOn,
        std::optional<ZozavSavedAmp> remembered = std::nullopt)
        : BLEManagerFixture(radio, std::move(remembered))
    {
    }
};
