// Tones and edits from the application: the whole-tone send with its queue
// of one, the board's single edits, the "Disable Noise Gate" option as it
// applies to them, and the summary of the tone on the amp.

#include "Clock.h"
#include "QtBluetoothLogging.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"

#include <algorithm>

namespace {

// A little past the stale timeout, so the read is stale when looked at.
constexpr double stuckReadCheckMargin = 0.1;

} // namespace

QString ZozavBLEManager::toneCannotBeSentText()
{
    return QStringLiteral("This tone cannot be sent to the amp");
}

void ZozavBLEManager::sendTone(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference)
{
    // A tone the amp's format cannot carry would only fail on the amp's side
    // after every retry, blamed on the radio: refuse it here, changing nothing.
    const int chunkSize = m_toneUploader->configuration().toneChunkDataLimit;
    if (const std::optional<QString> reason = ZozavMessageEncoder::toneRefusalReason(payload, chunkSize)) {
        qCWarning(lcBluetooth) << "Tone not sent:" << *reason;
        setLastError(toneCannotBeSentText());
        return;
    }
    if (!m_state.connection.isConnected())
        return;

    m_paramSender->cancelAll();

    const double now = m_clock.elapsed();
    if (m_decoder->isReassembling() && m_decoder->isReassemblyStale(staleReassemblyTimeout))
        m_lastStaleReassemblyResetAt = now;
    const bool readInFlight = m_decoder->isReassembling();
    bool requestRecent = false;
    if (readInFlight)
        m_lastToneRequestSentAt.reset();
    else
        requestRecent = m_lastToneRequestSentAt && now - *m_lastToneRequestSentAt < awaitingReplyWindow;

    if (m_state.transfer.isTransferInFlight() || readInFlight) {
        if (m_toneUploader->deferredTonePayload)
            return; // the queue holds one; the waiting request stays
        m_toneUploader->deferredTonePayload = payload;
        m_toneUploader->deferredToneReference = reference;
        // The end of the read offers the waiting tone.  Should the read stop
        // half-way, the tone is offered again once the read counts as
        // stale: this send then drops the read and goes.
        if (readInFlight)
            armDeferredDispatchRetry(staleReassemblyTimeout + stuckReadCheckMargin);
        return;
    }

    if (requestRecent && m_pendingToneRefreshSequence) {
        // The reply to that request would show the tone being replaced.
        m_invalidatedToneRefreshSequences.insert(*m_pendingToneRefreshSequence);
        m_pendingToneRefreshSequence.reset();
        m_lastToneRequestSentAt.reset();
    }
    // A request still waiting here lost its turn when what held it back went
    // away unnoticed; it is older than this one and must not follow it.
    if (m_toneUploader->deferredTonePayload) {
        qCInfo(lcBluetooth) << "A waiting tone send was replaced by a newer one";
        m_toneUploader->deferredTonePayload.reset();
        m_toneUploader->deferredToneReference.reset();
        m_deferredToneDispatchRetryScheduler.cancel();
    }

    m_toneRefreshScheduler.cancel();
    m_scheduledToneRefreshAt.reset();
    m_pendingRefreshAfterInFlightResponse = false;
    // A read back of the upload this one replaces says nothing of this one.
    m_readBackSequence.reset();

    setCurrentTone(reference);
    if (reference && m_onToneSent)
        m_onToneSent(*reference);
    m_toneSendStart = now;
    apply(ZozavBLEManagerEvent::toneSendStarted(reference ? reference->userToneId : std::nullopt));
    setCaptureNextToneAsBaseline(true);
    if (m_noiseGate.isNoiseGateDisabled())
        applyNoiseGateOption(payload);
    m_toneUploader->startUpload(payload, reference, strategy());
}

// --- Board edits ---

void ZozavBLEManager::setEffectActive(const QString &effectDspId, bool active)
{
    apply(ZozavBLEManagerEvent::appEffectToggled(effectDspId, active));
    m_ampToneModel->setActive(effectDspId, active);
    m_paramSender->appendsTrailingZero = strategy().appendsTrailingZero;
    m_paramSender->setEffectActive(effectDspId, active);
}

void ZozavBLEManager::replaceEffect(
    const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params)
{
    if (params)
        m_ampToneModel->replaceEffect(oldDspId, newDspId, *params);
    m_paramSender->appendsTrailingZero = strategy().appendsTrailingZero;
    m_paramSender->sendEffectChange(oldDspId, newDspId);
}

void ZozavBLEManager::setParameter(const QString &effectDspId, int index, float value)
{
    const float sent = noiseGateValue(effectDspId, index, value);
    apply(ZozavBLEManagerEvent::appParamChangeSent(effectDspId, index, sent));
    m_ampToneModel->setParameter(effectDspId, index, sent);
    m_paramSender->appendsTrailingZero = strategy().appendsTrailingZero;
    m_paramSender->sendParameter(effectDspId, index, sent);
}

// --- Noise-gate option ---

void ZozavBLEManager::applyNoiseGateOption(const ZozavTonePayload &payload)
{
    m_noiseGate.applyNoiseGateOption(payload);
}

std::optional<QList<float>> ZozavBLEManager::savedNoiseGateParams() const
{
    return m_noiseGate.savedNoiseGateParams();
}

// --- Display summary ---

void ZozavBLEManager::wireAmpDisplayState()
{
    m_ampDisplayState
        = AmpDisplayState(m_currentTone, *m_ampToneModel, m_state.transfer.isTransferInFlight());
    // The current tone's setter updates the summary itself.
    QObject::connect(this, &ZozavBLEManager::stateChanged, this, &ZozavBLEManager::updateAmpDisplayState);
    QObject::connect(
        m_ampToneModel, &AmpToneModel::toneNameChanged, this, &ZozavBLEManager::updateAmpDisplayState);
    QObject::connect(
        m_ampToneModel, &AmpToneModel::effectSlotsChanged, this, &ZozavBLEManager::updateAmpDisplayState);
}

void ZozavBLEManager::updateAmpDisplayState()
{
    AmpDisplayState next(m_currentTone, *m_ampToneModel, m_state.transfer.isTransferInFlight());
    if (next == m_ampDisplayState)
        return;
    m_ampDisplayState = std::move(next);
    emit ampDisplayStateChanged();
}
