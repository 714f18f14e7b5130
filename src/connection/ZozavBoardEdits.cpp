// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavBoardEdits.h"

#include "ManagerStatus.h"
#include "ZozavAmpWriter.h"
#include "ZozavConnectedAmp.h"
#include "ZozavNoiseGate.h"
#include "ZozavToneReader.h"

// The parameter sender is given this object as its link. Its commands, reads and health reports
// come back through the private overrides below. Each referenced collaborator must outlive this
// object.
ZozavBoardEdits::ZozavBoardEdits(Clock &clock, ManagerStatus &status, AmpToneModel &ampToneModel,
    ZozavAmpWriter &writer, ZozavToneReader &reader, const ZozavNoiseGate &noiseGate,
    const ZozavConnectedAmp &amp, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_ampToneModel(ampToneModel)
    , m_writer(writer)
    , m_reader(reader)
    , m_noiseGate(noiseGate)
    , m_amp(amp)
    , m_paramSender(ampToneModel, clock, *this)
{
}

ZozavBoardEdits::~ZozavBoardEdits() = default;

// Refreshes the trailing-zero rule from the connected amp's strategy on every use, so a link to a
// different model takes effect before the next edit. dropPending and areBeingChecked use the
// member directly because they frame no bodies.
ZozavParamSender &ZozavBoardEdits::sender()
{
    m_paramSender.setAppendsTrailingZero(m_amp.strategy().appendsTrailingZero);
    return m_paramSender;
}

// The state machine hears the toggle first, then the live model changes, then the amp is told.
void ZozavBoardEdits::setEffectActive(const QString &effectDspId, bool active)
{
    m_status.apply(ZozavBLEManagerEvent::appEffectToggled(effectDspId, active));
    m_ampToneModel.setActive(effectDspId, active);
    sender().setEffectActive(effectDspId, active);
}

// Unlike the other edits, a swap sends no state-machine event.
void ZozavBoardEdits::replaceEffect(
    const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params)
{
    if (params)
        m_ampToneModel.replaceEffect(oldDspId, newDspId, *params);
    sender().sendEffectChange(oldDspId, newDspId);
}

// The gate-adjusted value is used in all three places. The state machine and model record what
// went to the amp, not what the user moved: a held noise-gate value of 0.7 is recorded and sent as
// 0.0.
void ZozavBoardEdits::setParameter(const QString &effectDspId, int index, float value)
{
    const float sent = m_noiseGate.noiseGateValue(effectDspId, index, value);
    m_status.apply(ZozavBLEManagerEvent::appParamChangeSent(effectDspId, index, sent));
    m_ampToneModel.setParameter(effectDspId, index, sent);
    sender().sendParameter(effectDspId, index, sent);
}

void ZozavBoardEdits::checkAgainst(const QList<AmpToneModel::EffectSlot> &received)
{
    sender().verify(received);
}

// Cancels through the member without refreshing the strategy, since nothing is framed.
void ZozavBoardEdits::dropPending()
{
    m_paramSender.cancelAll();
}

bool ZozavBoardEdits::areBeingChecked() const
{
    // Until the check's read is answered too: the answer may send an edit
    // again.
    return m_paramSender.isVerificationArmed() || !m_paramSender.unverifiedParamEffects().isEmpty();
}

// --- ZozavEditLink ---

void ZozavBoardEdits::sendEditCommand(quint8 cmd, quint8 sub, const QByteArray &body)
{
    // Edits always go out with raw false. editSent follows every command, including ones the
    // sender resends after a check.
    m_writer.sendCommand(cmd, sub, body, false);
    emit editSent();
}

void ZozavBoardEdits::requestCurrentTone()
{
    // A check's read goes through the reader's ordinary tone request.
    m_reader.sendToneRequest();
}

// Every event other than desynced is reported as a clean operation.
void ZozavBoardEdits::reportEditHealth(ZozavParamHealthEvent event)
{
    if (event == ZozavParamHealthEvent::desynced)
        emit desynced();
    else
        emit cleanOperation();
}

// Both answers come from the status object's current state.
bool ZozavBoardEdits::isConnected() const
{
    return m_status.state().connection.isConnected();
}

bool ZozavBoardEdits::isSendingTone() const
{
    return m_status.state().transfer.isTransferInFlight();
}

// Applies the same noise-gate rule that setParameter applies to the user's edits.
float ZozavBoardEdits::applyUserSettings(const QString &effectDspId, int paramIndex, float value) const
{
    return m_noiseGate.noiseGateValue(effectDspId, paramIndex, value);
}
