// Reads that tell what the amp really holds: the read after an upload's end
// that confirms it or sends it again, reads taken whole after a failed send
// or a late preset switch, and reads that went quiet, asked again.

#include "Clock.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"

#include <algorithm>

namespace {

constexpr int chainLength = 7;
// After a failed send the amp's tone is read this long after, unless the
// model has a delay of its own for a read after an upload.
constexpr double failedSendReadDelay = 0.25;
// A quiet read is looked at this long past the stale timeout, so that it
// counts as stale then.
constexpr double staleReadCheckMargin = 0.25;

} // namespace

void ZozavBLEManager::armStaleReadCheck(double at)
{
    const QPointer<ZozavBLEManager> self(this);
    const double delay
        = std::max(0.0, at + staleReassemblyTimeout + staleReadCheckMargin - m_clock.elapsed());
    m_staleReadCheckScheduler.schedule(delay, [self, request = m_pendingToneRefreshSequence] {
        if (self)
            self->checkStaleRead(request);
    });
}

void ZozavBLEManager::checkStaleRead(std::optional<quint8> request)
{
    // Once a tone has been read the retry timer no longer looks at reads;
    // without this a reply cut off, or never sent, would leave the board
    // stale and a read parked behind it for as long as the amp stays quiet.
    const double now = m_clock.elapsed();
    if (m_decoder->isReassembling()) {
        const std::optional<double> last = m_decoder->lastChunkReceivedAt();
        if (last && now - *last <= staleReassemblyTimeout) {
            armStaleReadCheck(*last); // a chunk came since
            return;
        }
    } else if (!request || m_pendingToneRefreshSequence != request) {
        return; // answered, or made obsolete by a send
    }
    // What follows stands for any read parked behind the quiet one.
    m_pendingRefreshAfterInFlightResponse = false;
    const bool inFlight = m_state.transfer.isTransferInFlight();
    if (!inFlight && m_toneUploader->deferredTonePayload) {
        // A tone waits behind the read: it goes now, dropping the read, and
        // the amp's tone is read at its end.
        m_toneUploader->dispatchDeferredIfPossible(m_state.connection.isConnected(), false);
        return;
    }
    if (m_decoder->isReassembling() && m_decoder->isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        m_lastToneRequestSentAt.reset();
    }
    // An upload under way reads the amp's tone at its end.
    if (!inFlight)
        sendToneRequest();
}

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
    scheduleToneRefresh(strategy().postSendRefreshDelay.value_or(failedSendReadDelay));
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
