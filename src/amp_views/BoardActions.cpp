// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoardActions.h"

#include "EffectInfo.h"
#include "ToneReference.h"
#include "ZozavBLEManager.h"

void toggleEffectSlot(const AmpToneModel::EffectSlot &slot, ZozavBLEManager &ble)
{
    ble.setEffectActive(EffectInfo::canonicalDspId(slot.dspId, slot.wireDspId), !slot.active);
}

void undoToneChanges(ZozavBLEManager &ble)
{
    AmpToneModel &model = *ble.ampToneModel();
    const std::optional<ZozavTonePayload> payload = model.undoPayload();
    if (!payload)
        return;
    model.revertToBaseline();
    ble.sendTone(*payload, std::nullopt);
}

void sendToneReferenceToAmp(ZozavBLEManager &ble, const ToneReference &reference)
{
    // A copy: the reference may be a row of the recent tones, which the send
    // itself rewrites (the tone sent moves to the front) while the payload is
    // still being read.
    const ToneReference sent = reference;
    ble.sendTone(sent.payload, sent);
}
