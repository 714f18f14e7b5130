// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Tone stores on the rig, for the tests of the store itself (no view
// environment around them).

#include "ManualClock.h"
#include "TestSettings.h"
#include "ToneServicesRig.h"

#include <QSettings>

// The virtual time and throw-away settings a rig runs on outside a view
// environment.
struct RigGround
{
    TestSettings testSettings;
    QSettings settings;
    ManualClock clock;
};

// The store on a signed-in account whose services are the stand-in on
// loopback, with the shared page loader and an artwork folder of its own,
// on virtual time.
struct StoreFixture : RigGround, ToneServicesRig
{
    explicit StoreFixture(int librarySize = 70)
        : ToneServicesRig(clock, settings, Given { .standInLibrarySize = librarySize })
    {
        startAs(AccountAtStart::SignedIn);
    }
};

// The page loader and the listings a store needs, with nothing behind them
// (no service, nobody signed in): for tests of the store's own state.
struct StoreParts : RigGround, ToneServicesRig
{
    StoreParts()
        : ToneServicesRig(clock, settings)
    {
    }
};
