// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The amp side's parts without a link, on virtual time: the send's parts
// (SendPartsFixture) and those that read and route the amp's messages.
// Tests drive them with the amp's messages here and watch what would have
// been written.

#include "SendPartsFixture.h"
#include "SimulatedFrameWriter.h"
#include "SimulatedToneBody.h"
#include "ZozavMessageRouter.h"
#include "ZozavToneSync.h"

struct ConnectionPartsFixture : SendPartsFixture
{
    ZozavToneSync sync { status, model, amp, reader, sends, edits, noiseGate, log };
    ZozavMessageRouter router { status, decoder, model, amp, reader, sync, sends, noiseGate };
    // The sequence byte of the amp's next message.
    quint8 ampSequence = 0x21;

    explicit ConnectionPartsFixture(ZozavAmpModel ampModel = ZozavAmpModel::Zozav40)
        : SendPartsFixture(ampModel)
    {
        QObject::connect(&sends, &ZozavSendCoordinator::nextToneIsBaseline,
            [this] { sync.setCaptureNextToneAsBaseline(true); });
    }

    // The amp notifies one message.
    void message(quint8 cmd, quint8 sub, const QByteArray &body = {}, bool raw = false)
    {
        router.handleNotifyData(SimulatedFrameWriter::message(nextSequence(), cmd, sub, body, raw));
    }

    // The amp replies with `tone` under `sequence`, in the layout its model
    // uses, chunk by chunk.
    void reply(const ZozavTonePayload &tone, quint8 sequence)
    {
        const SimulatedToneBody::Layout layout = amp.model == ZozavAmpModel::Zozav2
            ? SimulatedToneBody::Layout::compact
            : SimulatedToneBody::Layout::general;
        for (const QByteArray &block : SimulatedFrameWriter::multiChunkMessage(
                 sequence, 0x03, 0x01, SimulatedToneBody::compose(tone, layout), 128))
            router.handleNotifyData(block);
    }

    // The amp answers the last tone request with `tone`.
    void answer(const ZozavTonePayload &tone) { reply(tone, writer.sent(0x02, 0x01).constLast().sequence); }

    quint8 nextSequence()
    {
        const quint8 sequence = ampSequence;
        ampSequence = ZozavMessageEncoder::nextSequence(ampSequence);
        return sequence;
    }
};
