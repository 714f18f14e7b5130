// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The amp side's parts without a link, on virtual time: a recording write
// path stands in for the write queue and a fake for the amp held, and the
// state machine starts connected.  Tests of the parts that read and route
// the amp's messages drive them here and watch what would have been written.

#include "AmpToneModel.h"
#include "FakeConnectedAmp.h"
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "RecordingAmpWriter.h"
#include "RecordingLogStore.h"
#include "SimulatedFrameWriter.h"
#include "SimulatedToneBody.h"
#include "TestSettings.h"
#include "ZozavBoardEdits.h"
#include "ZozavEventLog.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageRouter.h"
#include "ZozavNoiseGate.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"
#include "ZozavToneSync.h"

#include <QSettings>

struct ConnectionPartsFixture
{
    TestSettings testSettings;
    QSettings settings;
    ManualClock clock;
    RecordingLogStore logStore { clock };
    ManagerStatus status;
    ZozavEventLog log { clock, &logStore };
    AmpToneModel model;
    ZozavNoiseGate noiseGate { settings };
    ZozavMessageDecoder decoder { clock };
    FakeConnectedAmp amp;
    RecordingAmpWriter writer;
    ZozavToneReader reader { clock, status, decoder, writer, model };
    ZozavBoardEdits edits { clock, status, model, writer, reader, noiseGate, amp };
    ZozavSendCoordinator sends { clock, status, amp, writer, noiseGate, reader, edits, log };
    ZozavToneSync sync { status, model, amp, reader, sends, edits, noiseGate, log };
    ZozavMessageRouter router { status, decoder, model, amp, reader, sync, sends, noiseGate };
    // The sequence byte of the amp's next message.
    quint8 ampSequence = 0x21;

    explicit ConnectionPartsFixture(ZozavAmpModel model = ZozavAmpModel::Zozav40)
    {
        amp.model = model;
        reader.setWaitingSend(&sends);
        QObject::connect(&sends, &ZozavSendCoordinator::nextToneIsBaseline,
            [this] { sync.setCaptureNextToneAsBaseline(true); });
        const QString name = zozavAmpModelDisplayText(model);
        status.applyConnection(ZozavBLEConnectionEvent::connectRequested(name));
        status.applyConnection(ZozavBLEConnectionEvent::peripheralConnected(name));
        status.applyConnection(ZozavBLEConnectionEvent::characteristicsReady());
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

    void run(double seconds) { clock.advance(seconds); }
};
