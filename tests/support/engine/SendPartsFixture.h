// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The parts a whole-tone send needs, without a link and on virtual time: a
// recording write path stands in for the write queue and a fake for the amp
// held, and the state machine starts connected.  Tests of the send on its
// own drive these; ConnectionPartsFixture adds the parts that route the
// amp's messages.

#include "AmpToneModel.h"
#include "FakeConnectedAmp.h"
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "RecordingAmpWriter.h"
#include "RecordingLogStore.h"
#include "TestSettings.h"
#include "ZozavBoardEdits.h"
#include "ZozavEventLog.h"
#include "ZozavMessageDecoder.h"
#include "ZozavNoiseGate.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"

#include <QSettings>

struct SendPartsFixture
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

    explicit SendPartsFixture(ZozavAmpModel ampModel = ZozavAmpModel::Zozav40)
    {
        amp.model = ampModel;
        reader.setWaitingSend(&sends);
        const QString name = zozavAmpModelDisplayText(ampModel);
        status.applyConnection(ZozavBLEConnectionEvent::connectRequested(name));
        status.applyConnection(ZozavBLEConnectionEvent::peripheralConnected(name));
        status.applyConnection(ZozavBLEConnectionEvent::characteristicsReady());
    }

    void run(double seconds) { clock.advance(seconds); }
};
