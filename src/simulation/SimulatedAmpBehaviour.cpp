// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedAmpBehaviour.h"

SimulatedAmpBehaviour SimulatedAmpBehaviour::zozav2()
{
    // Acknowledges every tone chunk, answers the live-sync handshake instead
    // of acknowledging the preset switch, replies with the compact layout and
    // takes at most 100 bytes per write.
    SimulatedAmpBehaviour behaviour;
    behaviour.model = ZozavAmpModel::Zozav2;
    behaviour.modelName = QStringLiteral("Zozav 2");
    behaviour.replyLayout = SimulatedToneBody::Layout::compact;
    behaviour.acksToneChunks = true;
    behaviour.acksPresetSwitch = false;
    behaviour.parameterAck = EditAck::echo;
    behaviour.toggleAck = EditAck::empty;
    behaviour.swapAck = EditAck::empty;
    behaviour.expectsTrailingZero = true;
    behaviour.expectsSharedToneSequence = true;
    behaviour.maxAcceptedWrite = 100;
    return behaviour;
}

SimulatedAmpBehaviour SimulatedAmpBehaviour::zozavGO()
{
    // Acknowledges each tone block and the preset switch; reads every change
    // back.
    SimulatedAmpBehaviour behaviour;
    behaviour.model = ZozavAmpModel::ZozavGO;
    behaviour.modelName = QStringLiteral("Zozav GO");
    behaviour.acksToneChunks = true;
    behaviour.acksPresetSwitch = true;
    behaviour.parameterAck = EditAck::echo;
    behaviour.toggleAck = EditAck::echo;
    behaviour.swapAck = EditAck::echo;
    return behaviour;
}

SimulatedAmpBehaviour SimulatedAmpBehaviour::zozav40()
{
    // Takes the tone blocks silently and acknowledges only the preset
    // switch; switches and swaps get an empty acknowledgement.
    SimulatedAmpBehaviour behaviour;
    behaviour.model = ZozavAmpModel::Zozav40;
    behaviour.modelName = QStringLiteral("Zozav 40");
    behaviour.acksToneChunks = false;
    behaviour.acksPresetSwitch = true;
    behaviour.parameterAck = EditAck::echo;
    behaviour.toggleAck = EditAck::empty;
    behaviour.swapAck = EditAck::empty;
    return behaviour;
}

SimulatedAmpBehaviour SimulatedAmpBehaviour::forModel(ZozavAmpModel model)
{
    switch (model) {
    case ZozavAmpModel::Zozav2:
        return zozav2();
    case ZozavAmpModel::ZozavGO:
        return zozavGO();
    case ZozavAmpModel::Zozav40:
    case ZozavAmpModel::Unknown:
        break;
    }
    return zozav40();
}
