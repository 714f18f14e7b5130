// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"

class ZozavBLEManager;
struct ToneReference;

// Actions on the live tone that several views share (the slot cards, the
// board, the floating panel).  Each goes through the Bluetooth manager, which changes
// the live model at once and tells the amp.

// Switches the slot's effect on when it is off and off when it is on,
// naming it by its canonical identifier.
void toggleEffectSlot(const AmpToneModel::EffectSlot &slot, ZozavBLEManager &ble);

// Puts the last saved state back: the model shows the baseline at once and
// the amp is sent it (as "current-tone-undo", without a reference).  Nothing
// happens without a baseline.
void undoToneChanges(ZozavBLEManager &ble);

// Sends a tone chosen from a list (Recent) with its reference, so the
// reference becomes the current tone.
void sendToneReferenceToAmp(ZozavBLEManager &ble, const ToneReference &reference);
