// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class ManagerStatus;
class ZozavBoardEdits;
class ZozavConnectedAmp;
class ZozavEventLog;
class ZozavNoiseGate;
class ZozavSendCoordinator;
class ZozavToneReader;

// Keeps the live tone model in step with the tone the amp holds.  A tone
// reply of the amp is read by the amp model's parser and becomes the live
// model: merged with the values held here, or taken whole where the amp
// itself swapped an effect, after a preset chosen on the amp, or when it is
// the read back of an upload.  The first tone loaded after a link comes up,
// a send or a preset chosen on the amp becomes the undo baseline, and the
// noise-gate option is kept on it.  A sent tone is loaded as the tone writer
// puts it on the wire.  Main thread only.
class ZozavToneSync : public QObject
{
    Q_OBJECT

public:
    ZozavToneSync(ManagerStatus &status, AmpToneModel &ampToneModel, const ZozavConnectedAmp &amp,
        ZozavToneReader &reader, ZozavSendCoordinator &sends, ZozavBoardEdits &edits,
        const ZozavNoiseGate &noiseGate, ZozavEventLog &log, QObject *parent = nullptr);

    // A tone reply of the amp (command 0x03, sub-command 0x01).
    void handleTonePayload(const QByteArray &body, std::optional<quint8> sequence);
    // Shows a sent tone in the live model exactly as the amp received it.
    void loadSentToneIntoModel(const ZozavTonePayload &payload);
    // The amp swapped the effect of the slot that holds `oldDspId`: the next
    // read is taken whole there.
    void noteAmpSwap(const QString &oldDspId);

    // The next tone loaded becomes the undo baseline.
    bool captureNextToneAsBaseline() const { return m_captureNextToneAsBaseline; }
    void setCaptureNextToneAsBaseline(bool capture);

    // The end of a link: the live model is emptied.
    void reset();

signals:
    void captureNextToneAsBaselineChanged();

private:
    // The next tone read from the amp replaces the whole chain on the board
    // (the undo baseline stays).
    void takeNextReadWhole();
    // Loads a chain read from the amp; positions the amp changed whole since
    // the last load are taken from the read whole.
    void loadReadToneIntoModel(const QString &name, const QList<AmpToneModel::EffectSlot> &chain);
    // The amp must not keep a noise gate the user switched off.
    void keepNoiseGateOff();

    ManagerStatus &m_status;
    AmpToneModel &m_ampToneModel;
    const ZozavConnectedAmp &m_amp;
    ZozavToneReader &m_reader;
    ZozavSendCoordinator &m_sends;
    ZozavBoardEdits &m_edits;
    const ZozavNoiseGate &m_noiseGate;
    ZozavEventLog &m_log;
    bool m_captureNextToneAsBaseline = true;
    // Chain positions whose effect was swapped on the amp since the last
    // tone load.
    QSet<qsizetype> m_ampChangedPositions;
};
