// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ZozavEditLink.h"
#include "ZozavParamSender.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class ManagerStatus;
class ZozavAmpWriter;
class ZozavConnectedAmp;
class ZozavNoiseGate;
class ZozavToneReader;

// The board's single edits: an effect switched on or off, an effect swapped,
// a parameter moved.  Each reaches the state machine (where it has an event)
// and the live model, and goes out to the amp through the parameter sender
// owned here, with bodies ended as the amp's model expects.  Some time after
// the last edit the amp's tone is read and checked against the board: a value
// the amp does not hold is sent again (`desynced`), otherwise the check was
// clean.  Main thread only.
class ZozavBoardEdits : public QObject, private ZozavEditLink
{
    Q_OBJECT

public:
    ZozavBoardEdits(Clock &clock, ManagerStatus &status, AmpToneModel &ampToneModel, ZozavAmpWriter &writer,
        ZozavToneReader &reader, const ZozavNoiseGate &noiseGate, const ZozavConnectedAmp &amp,
        QObject *parent = nullptr);
    ~ZozavBoardEdits() override;

    void setEffectActive(const QString &effectDspId, bool active);
    // Without `params` only the amp is told; the live model is left alone.
    void replaceEffect(
        const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params);
    // With "Disable Noise Gate" on, the noise gate's first two values are
    // held and sent as 0.0.
    void setParameter(const QString &effectDspId, int index, float value);

    // The amp's chain, just read: edits waiting for a check are compared
    // with it.
    void checkAgainst(const QList<AmpToneModel::EffectSlot> &received);
    // Edits waiting to go out or to be checked are dropped (a whole tone
    // replaces them, or the link ended).
    void dropPending();
    // Edits wait to be checked against the amp's tone: for the check's time
    // or for the answer to its read.
    bool areBeingChecked() const;

signals:
    // An edit went out to the amp (the user's, or one sent again after a
    // check).
    void editSent();
    // A check found the amp out of step with the board.
    void desynced();
    // A check found nothing to correct.
    void cleanOperation();

private:
    // --- ZozavEditLink ---
    void sendEditCommand(quint8 cmd, quint8 sub, const QByteArray &body) override;
    void requestCurrentTone() override;
    void reportEditHealth(ZozavParamHealthEvent event) override;
    bool isConnected() const override;
    bool isSendingTone() const override;
    float applyUserSettings(const QString &effectDspId, int paramIndex, float value) const override;

    // The amp's model decides how bodies end.
    ZozavParamSender &sender();

    ManagerStatus &m_status;
    AmpToneModel &m_ampToneModel;
    ZozavAmpWriter &m_writer;
    ZozavToneReader &m_reader;
    const ZozavNoiseGate &m_noiseGate;
    const ZozavConnectedAmp &m_amp;
    ZozavParamSender m_paramSender;
};
