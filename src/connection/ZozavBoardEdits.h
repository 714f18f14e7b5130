#pragma once

#include <QList>
#include <QString>

#include <optional>

class AmpToneModel;
class ManagerStatus;
class ZozavConnectedAmp;
class ZozavNoiseGate;
class ZozavParamSender;

// The board's single edits: an effect switched on or off, an effect swapped,
// a parameter moved.  Each reaches the state machine (where it has an event),
// the live model and the parameter sender, which writes it for the amp
// (bodies ended as the amp's model expects) and checks it later.  None checks
// the link itself; the parameter sender does.
class ZozavBoardEdits
{
public:
    ZozavBoardEdits(ManagerStatus &status, AmpToneModel &ampToneModel, ZozavParamSender &paramSender,
        const ZozavNoiseGate &noiseGate, const ZozavConnectedAmp &amp);

    void setEffectActive(const QString &effectDspId, bool active);
    // Without `params` only the amp is told; the live model is left alone.
    void replaceEffect(
        const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params);
    // With "Disable Noise Gate" on, the noise gate's first two values are
    // held and sent as 0.0.
    void setParameter(const QString &effectDspId, int index, float value);

private:
    ManagerStatus &m_status;
    AmpToneModel &m_ampToneModel;
    ZozavParamSender &m_paramSender;
    const ZozavNoiseGate &m_noiseGate;
    const ZozavConnectedAmp &m_amp;
};
