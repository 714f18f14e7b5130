#include "ZozavBoardEdits.h"

#include "AmpToneModel.h"
#include "ManagerStatus.h"
#include "ZozavConnectedAmp.h"
#include "ZozavNoiseGate.h"
#include "ZozavParamSender.h"

ZozavBoardEdits::ZozavBoardEdits(ManagerStatus &status, AmpToneModel &ampToneModel,
    ZozavParamSender &paramSender, const ZozavNoiseGate &noiseGate, const ZozavConnectedAmp &amp)
    : m_status(status)
    , m_ampToneModel(ampToneModel)
    , m_paramSender(paramSender)
    , m_noiseGate(noiseGate)
    , m_amp(amp)
{
}

void ZozavBoardEdits::setEffectActive(const QString &effectDspId, bool active)
{
    m_status.apply(ZozavBLEManagerEvent::appEffectToggled(effectDspId, active));
    m_ampToneModel.setActive(effectDspId, active);
    m_paramSender.appendsTrailingZero = m_amp.strategy().appendsTrailingZero;
    m_paramSender.setEffectActive(effectDspId, active);
}

void ZozavBoardEdits::replaceEffect(
    const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params)
{
    if (params)
        m_ampToneModel.replaceEffect(oldDspId, newDspId, *params);
    m_paramSender.appendsTrailingZero = m_amp.strategy().appendsTrailingZero;
    m_paramSender.sendEffectChange(oldDspId, newDspId);
}

void ZozavBoardEdits::setParameter(const QString &effectDspId, int index, float value)
{
    const float sent = m_noiseGate.noiseGateValue(effectDspId, index, value);
    m_status.apply(ZozavBLEManagerEvent::appParamChangeSent(effectDspId, index, sent));
    m_ampToneModel.setParameter(effectDspId, index, sent);
    m_paramSender.appendsTrailingZero = m_amp.strategy().appendsTrailingZero;
    m_paramSender.sendParameter(effectDspId, index, sent);
}
