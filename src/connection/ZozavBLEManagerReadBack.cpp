// Reads that tell what the amp really holds: the read after an upload's end
// that confirms it or sends it again, and reads taken whole after a failed
// send.

#include "Clock.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"

namespace {

constexpr int chainLength = 7;
// After a failed send the amp's tone is read this long after, unless the
// model has a delay of its own for a read after an upload.
constexpr double failedSendReadDelay = 0.25;

} // namespace

void ZozavBLEManager::prepareResend()
{
    m_paramSender->cancelAll();
    const double now = m_clock.elapsed();
    const bool requestRecent = !m_decoder->isReassembling() && m_lastToneRequestSentAt
        && now - *m_lastToneRequestSentAt < awaitingReplyWindow;
    if (requestRecent && m_pendingToneRefreshSequence) {
        // The reply to that request would show the tone being replaced.
        m_invalidatedToneRefreshSequences.insert(*m_pendingToneRefreshSequence);
        m_pendingToneRefreshSequence.reset();
        m_lastToneRequestSentAt.reset();
    }
    m_toneRefreshScheduler.cancel();
    m_scheduledToneRefreshAt.reset();
    m_pendingRefreshAfterInFlightResponse = false;
    m_readBackSequence.reset();
    setCaptureNextToneAsBaseline(true);
}

void ZozavBLEManager::showAmpToneAfterFailedSend()
{
    setCurrentTone(std::nullopt);
    m_readBackSequence.reset();
    setCaptureNextToneAsBaseline(true);
    readNextRequestWhole();
    // Read after the model's delay for a read after an upload: an amp that
    // acknowledges no preset switch may still take the last one late.
    scheduleToneRefresh(strategy().postSendRefreshDelay().value_or(failedSendReadDelay));
}

void ZozavBLEManager::takeNextReadWhole()
{
    for (qsizetype position = 0; position < chainLength; ++position)
        m_ampChangedPositions.insert(position);
}

void ZozavBLEManager::readNextRequestWhole()
{
    m_nextRequestReadsWhole = true;
}
