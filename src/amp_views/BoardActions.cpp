#include "BoardActions.h"

#include "EffectInfo.h"
#include "ZozavBLEManager.h"

void toggleEffectSlot(const AmpToneModel::EffectSlot &slot, ZozavBLEManager &ble)
{
    ble.setEffectActive(EffectInfo::canonicalDspId(slot.dspId, slot.wireDspId), !slot.active);
}
