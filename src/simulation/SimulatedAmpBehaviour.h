// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SimulatedToneBody.h"
#include "ZozavAmpModel.h"

#include <QString>

#include <optional>

// How one amp model speaks its side of the protocol.  The three factories
// give the behaviour of each model; tests change single fields to make an
// amp misbehave.
struct SimulatedAmpBehaviour
{
    // How the amp acknowledges a parameter, switch or swap message from the
    // application (command 0x04, same sub-command).
    enum class EditAck {
        none, // no acknowledgement
        empty, // an empty body
        echo, // the change read back, in the amp change message form
    };

    ZozavAmpModel model = ZozavAmpModel::Zozav40;
    QString modelName; // "Zozav 2", "Zozav GO", "Zozav 40"
    SimulatedToneBody::Layout replyLayout = SimulatedToneBody::Layout::general;
    int replySliceLimit = 128; // tone body bytes per reply chunk
    quint8 ackCommand = 0x04; // command byte of acknowledgements
    bool acksToneChunks = false; // 0x04/0x01 for each tone chunk received
    bool acksPresetSwitch = true; // 0x04/0x38 for the preset switch
    bool answersLiveSync = true; // 0x03/0x1A for the live-sync request
    EditAck parameterAck = EditAck::echo;
    EditAck toggleAck = EditAck::empty;
    EditAck swapAck = EditAck::empty;
    bool sendsSerialOnSubscribe = true; // 0x03/0x23 once notifications are on
    // What the amp expects of the application (checked, noted as issues):
    bool expectsTrailingZero = false; // parameter, switch and swap bodies end in 0x00
    bool expectsSharedToneSequence = false; // all chunks of a written tone carry one sequence byte
    std::optional<int> maxAcceptedWrite; // longer writes are refused
    // Timing, in seconds of the simulation clock.
    double responseDelay = 0; // before any reply or acknowledgement
    double replyChunkInterval = 0; // between the blocks of a tone reply

    static SimulatedAmpBehaviour zozav2();
    static SimulatedAmpBehaviour zozavGO();
    static SimulatedAmpBehaviour zozav40();
    // An amp of no recognised model behaves as a Zozav 40.
    static SimulatedAmpBehaviour forModel(ZozavAmpModel model);
};
