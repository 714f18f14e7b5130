// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Everything the tone browser's views read, as the application wires it: a
// view environment over a simulated amp whose rig talks to the stand-in of
// the web services on loopback, all on the manager's clock; pictures decoded
// for the tone views' frames on a screen of one pixel a point, and the
// recent tones recording every tone the amp is sent.

#include "ToneArtworkFrames.h"
#include "ViewFixture.h"

struct ToneBrowserFixture : ViewFixture
{
    static constexpr const char *ampId = "AA:BB:CC:00:00:01";

    explicit ToneBrowserFixture(int librarySize = 70, AccountAtStart account = AccountAtStart::SignedIn)
        : ViewFixture(ViewServicesRig::Given {
            .standInLibrarySize = librarySize, .artworkDecodeSize = ToneArtworkFrames::decodeSize(1) })
    {
        manager->setOnToneSent([this](const ToneReference &reference) { recentTones.record(reference); });
        startAs(account);
    }

    // Adds the amp to the simulated world and connects to it.
    bool connectAmp()
    {
        central->addAmp(QLatin1String(ampId), QStringLiteral("Zozav 2"));
        return connectTo(QLatin1String(ampId));
    }
};
