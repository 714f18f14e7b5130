// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavApp.h"

// The application on simulated amps instead of Bluetooth, for trying the
// views without hardware: one amp of each model, on the system clock, with
// the delays of a real link.  Each amp has a Bluetooth address as its
// identifier, so a connected amp is remembered and found again at the next
// start.
ZozavApp::Parts simulatedAmpParts();
