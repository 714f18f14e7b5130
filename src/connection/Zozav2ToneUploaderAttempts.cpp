// An upload's attempts: the watchdog of each, the read back that confirms
// one, and the next attempt or the failure when one fails.

#include "Zozav2ToneUploader.h"

void Zozav2ToneUploader::awaitReadBack(
    const Timing &timing, std::optional<double> refreshDelay, bool offerDeferred)
{
    cancelPendingWorkItems();
    m_classicSendPhase = ClassicSendPhase::idle;
    m_awaitingReadBack = true;
    armWatchdog(timing);
    // A deferred request that goes out, or soon will, takes this upload's
    // place; without one, the amp's tone is read.
    const DeferredDispatchResult result
        = offerDeferred ? dispatchDeferredIfPossible(true, false) : DeferredDispatchResult::none;
    if (result == DeferredDispatchResult::none && refreshDelay)
        callbacks.scheduleRefresh(*refreshDelay);
}

Zozav2ToneUploader::ReadBackResult Zozav2ToneUploader::handleReadBack(bool holdsTone)
{
    if (!m_awaitingReadBack || !m_pendingTonePayload || !m_uploadTiming)
        return ReadBackResult::ignored;
    if (!holdsTone) {
        const Timing timing = *m_uploadTiming;
        return retryOrFail(timing, QStringLiteral("mismatch")) ? ReadBackResult::retrying
                                                               : ReadBackResult::failed;
    }
    m_toneSendWatchdogScheduler.cancel();
    if (m_toneSendRetryCount == 0)
        callbacks.markCleanOp();
    emitEvent(QStringLiteral("upload_confirmed"),
        { { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    reset();
    dispatchDeferredIfPossible(true, false);
    return ReadBackResult::confirmed;
}

void Zozav2ToneUploader::armWatchdog(const Timing &timing)
{
    m_toneSendWatchdogScheduler.schedule(
        timing.toneSendTimeout, [this, timing] { handleWatchdogTimeout(timing); });
}

void Zozav2ToneUploader::handleWatchdogTimeout(const Timing &timing)
{
    if (!m_pendingTonePayload)
        return;
    // Waiting for the read back, an attempt ends as it does before its end.
    if (!m_awaitingReadBack && !timing.usesPostSendHandshake
        && m_classicSendPhase != ClassicSendPhase::awaitingPresetAck)
        return;
    retryOrFail(timing, QStringLiteral("timeout"));
}

bool Zozav2ToneUploader::retryOrFail(const Timing &timing, const QString &reason)
{
    if (m_toneSendRetryCount >= timing.maxToneSendRetries) {
        fail(reason);
        return false;
    }
    ++m_toneSendRetryCount;
    Fields fields { { QStringLiteral("retry"), QString::number(m_toneSendRetryCount) } };
    if (reason != QLatin1String("timeout"))
        fields.insert(QStringLiteral("reason"), reason);
    emitEvent(QStringLiteral("upload_retry"), fields);
    if (m_awaitingReadBack) {
        // The transfer had ended: it starts over.
        m_awaitingReadBack = false;
        m_classicSendPhase
            = timing.usesPostSendHandshake ? ClassicSendPhase::idle : ClassicSendPhase::awaitingPresetAck;
        callbacks.transition(ZozavBLEManagerEvent::toneSendStarted(
            m_pendingToneReference ? m_pendingToneReference->userToneId : std::nullopt));
        callbacks.onResend();
    }
    if (!sendBlocks(callbacks.preparePayloadForSend(*m_pendingTonePayload), timing)) {
        failUnencodable();
        return false;
    }
    armWatchdog(timing);
    return true;
}

void Zozav2ToneUploader::fail(const QString &reason)
{
    callbacks.markDesynced();
    callbacks.transition(ZozavBLEManagerEvent::toneSendTimedOut());
    emitEvent(QStringLiteral("upload_failed"),
        { { QStringLiteral("reason"), reason },
            { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    callbacks.setLastError(sendFailedText());
    reset();
    callbacks.onFailed();
    dispatchDeferredIfPossible(true, false);
}

void Zozav2ToneUploader::failUnencodable()
{
    // Nothing of this attempt reached the amp: end the transfer with a clear
    // error instead of switching the amp to a preset that was never written.
    callbacks.transition(ZozavBLEManagerEvent::toneSendTimedOut());
    emitEvent(QStringLiteral("upload_failed"),
        { { QStringLiteral("reason"), QStringLiteral("unencodable") },
            { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    callbacks.setLastError(QStringLiteral("Tone send failed — this tone cannot be written to the amp"));
    reset();
    callbacks.onFailed();
    dispatchDeferredIfPossible(true, false);
}
