#pragma once

#include "AmpToneModel.h"

class ZozavBLEManager;

// Actions on the live tone that several views share (the slot cards, the
// floating panel).  Each goes through the Bluetooth manager, which changes
// the live model at once and tells the amp.

// Switches the slot's effect on when it is off and off when it is on,
// naming it by its canonical identifier.
void toggleEffectSlot(const AmpToneModel::EffectSlot &slot, ZozavBLEManager &ble);
