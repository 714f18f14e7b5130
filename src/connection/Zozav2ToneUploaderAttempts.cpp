// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An upload's attempts: the watchdog of each, the read back that confirms
// one, and the next attempt or the failure when one fails.

#include "Zozav2ToneUploader.h"
#include "ZozavPayloadPreparer.h"

void Zozav2ToneUploader::awaitReadBack(
    const ZozavAmpStrategy &strategy, std::optional<double> refreshDelay, bool offerNext)
{
    cancelPendingWorkItems();
    m_classicSendPhase = ClassicSendPhase::idle;
    m_awaitingReadBack = true;
    armWatchdog(strategy);
    // A waiting tone that goes out, or soon will, takes this upload's place;
    // without one, the amp's tone is read.
    if (offerNext)
        emit readyForNext(refreshDelay);
    else if (refreshDelay)
        emit scheduleRefresh(*refreshDelay);
}

Zozav2ToneUploader::ReadBackResult Zozav2ToneUploader::handleReadBack(bool holdsTone)
{
    if (!m_awaitingReadBack || !m_pendingTonePayload || !m_uploadStrategy)
        return ReadBackResult::ignored;
    const ZozavAmpStrategy strategy = *m_uploadStrategy;
    // The amp has the whole tone, yet is not seen to play it: the switch,
    // which it does not acknowledge, may have been lost on the way.  It goes
    // once more, and the amp is read again.
    if (!holdsTone && strategy.usesChunkAcks && allChunksAcknowledged() && m_zozav2SwitchWritten
        && !m_zozav2SwitchWrittenAgain && !m_finalRead) {
        m_zozav2SwitchWrittenAgain = true;
        emitEvent(QStringLiteral("upload_switch_again"),
            { { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
        sendPresetSwitch();
        emit scheduleRefresh(postUploadRefreshDelay);
        return ReadBackResult::switchedAgain;
    }
    if (!holdsTone || !readCanConfirm(strategy)) {
        const QString reason = holdsTone ? QStringLiteral("unacknowledged") : QStringLiteral("mismatch");
        if (m_finalRead) {
            fail(reason);
            return ReadBackResult::failed;
        }
        // The amp shows what it would show holding the tone, but an
        // acknowledgement was missed, which a lost block and a lost
        // acknowledgement alike cause: such an attempt is made again within
        // a budget of its own, so that a link that loses acknowledgements
        // does not fail sends the amp took.  An upload that needs more than
        // one attempt acknowledged in full has one more such attempt for
        // each.
        const int budget = m_configuration.unacknowledgedAttempts + m_confirmingAttemptsNeeded - 1;
        if (holdsTone && m_unacknowledgedAttempts < budget) {
            ++m_unacknowledgedAttempts;
            ++m_extraAttempts;
        }
        return retryOrFail(strategy, reason) ? ReadBackResult::retrying : ReadBackResult::failed;
    }
    if (strategy.usesChunkAcks && !m_finalRead && ++m_confirmingAttempts < m_confirmingAttemptsNeeded) {
        // Another attempt, acknowledged in full as well, is to show it.  No
        // block of this one is on its way any more: it goes at once.
        ++m_extraAttempts;
        ++m_repeatedAttempts;
        return startNextAttempt(strategy, QStringLiteral("confirming"), false) ? ReadBackResult::retrying
                                                                               : ReadBackResult::failed;
    }
    m_toneSendWatchdogScheduler.cancel();
    if (m_toneSendRetryCount == m_repeatedAttempts)
        emit cleanOperation();
    emitEvent(QStringLiteral("upload_confirmed"),
        { { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    reset();
    emit readyForNext(std::nullopt);
    return ReadBackResult::confirmed;
}

void Zozav2ToneUploader::armWatchdog(const ZozavAmpStrategy &strategy, std::optional<double> timeout)
{
    m_toneSendWatchdogScheduler.schedule(
        timeout.value_or(strategy.toneSendTimeout), [this, strategy] { handleWatchdogTimeout(strategy); });
}

bool Zozav2ToneUploader::retriesSpent(const ZozavAmpStrategy &strategy) const
{
    return m_toneSendRetryCount - m_extraAttempts >= strategy.maxToneSendRetries;
}

bool Zozav2ToneUploader::readCanConfirm(const ZozavAmpStrategy &strategy) const
{
    return !strategy.usesChunkAcks || allChunksAcknowledged();
}

void Zozav2ToneUploader::startFinalRead(const ZozavAmpStrategy &strategy)
{
    m_finalRead = true;
    emitEvent(QStringLiteral("upload_final_read"),
        { { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    // The transfer is over, so that the read goes out and its reply counts.
    emit transition(ZozavBLEManagerEvent::toneSendFinished());
    // A read already under way stands: its reply counts, and the read is
    // asked again should it stay unanswered (or come cut short) past the
    // stale timeout.
    awaitReadBack(strategy, postUploadRefreshDelay, true);
    armWatchdog(strategy, m_configuration.finalReadTimeout);
}

void Zozav2ToneUploader::handleWatchdogTimeout(const ZozavAmpStrategy &strategy)
{
    if (!m_pendingTonePayload)
        return;
    // Waiting for the read back, an attempt ends as it does before its end.
    if (!m_awaitingReadBack && !strategy.usesPostSendHandshake
        && m_classicSendPhase != ClassicSendPhase::awaitingPresetAck)
        return;
    // The last attempt's time is up with nothing read yet that shows
    // whether the amp took the tone: a lost acknowledgement or a read cut
    // short says nothing of the amp, so the amp is asked before the send is
    // named failed.
    if (retriesSpent(strategy) && !m_finalRead && m_configuration.confirmsByReadBack
        && readCanConfirm(strategy)) {
        startFinalRead(strategy);
        return;
    }
    if (m_finalRead) {
        fail(QStringLiteral("timeout"));
        return;
    }
    retryOrFail(strategy, QStringLiteral("timeout"));
}

bool Zozav2ToneUploader::handleWriteRefused()
{
    if (!m_pendingTonePayload || !m_uploadStrategy)
        return false;
    // The other writes of an attempt that failed this way are refused
    // within moments of the first: they are that same failure.
    const double now = m_clock.elapsed();
    if (m_writeRefusedAt && now - *m_writeRefusedAt < writeRefusalSettleDelay)
        return true;
    m_writeRefusedAt = now;
    const ZozavAmpStrategy strategy = *m_uploadStrategy;
    retryOrFail(strategy, QStringLiteral("write_refused"));
    return true;
}

bool Zozav2ToneUploader::retryOrFail(const ZozavAmpStrategy &strategy, const QString &reason)
{
    if (retriesSpent(strategy)) {
        fail(reason);
        return false;
    }
    return startNextAttempt(strategy, reason, true);
}

bool Zozav2ToneUploader::startNextAttempt(const ZozavAmpStrategy &strategy, const QString &reason, bool pause)
{
    ++m_toneSendRetryCount;
    Fields fields { { QStringLiteral("retry"), QString::number(m_toneSendRetryCount) } };
    if (reason != QLatin1String("timeout"))
        fields.insert(QStringLiteral("reason"), reason);
    emitEvent(QStringLiteral("upload_retry"), fields);
    if (m_awaitingReadBack) {
        // The transfer had ended: it starts over.
        m_awaitingReadBack = false;
        m_classicSendPhase
            = strategy.usesPostSendHandshake ? ClassicSendPhase::idle : ClassicSendPhase::awaitingPresetAck;
        emit transition(ZozavBLEManagerEvent::toneSendStarted(
            m_pendingToneReference ? m_pendingToneReference->userToneId : std::nullopt));
        emit resending();
    }
    if (pause && strategy.usesChunkAcks && m_configuration.chunkRetryPause > 0) {
        // A block of the attempt before that is still on its way would
        // make the amp start its tone anew among this attempt's blocks: the
        // blocks go once the line has had time to bring it.
        cancelPendingWorkItems();
        m_zozav2BlockCount = 0;
        m_zozav2AcknowledgedBlocks = 0;
        const ZozavTonePayload prepared = m_preparer.preparePayloadForSend(*m_pendingTonePayload);
        enqueueBlockWorkItem(m_configuration.chunkRetryPause, [this, prepared, strategy] {
            if (!sendBlocks(prepared, strategy))
                failUnencodable();
        });
        armWatchdog(strategy);
        return true;
    }
    if (!sendBlocks(m_preparer.preparePayloadForSend(*m_pendingTonePayload), strategy)) {
        failUnencodable();
        return false;
    }
    armWatchdog(strategy);
    return true;
}

void Zozav2ToneUploader::fail(const QString &reason)
{
    emit desynced();
    emit transition(ZozavBLEManagerEvent::toneSendTimedOut());
    emitEvent(QStringLiteral("upload_failed"),
        { { QStringLiteral("reason"), reason },
            { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    reset();
    emit failed(sendFailedText());
    emit readyForNext(std::nullopt);
}

void Zozav2ToneUploader::failUnencodable()
{
    // Nothing of this attempt reached the amp: end the transfer with a clear
    // error instead of switching the amp to a preset that was never written.
    emit transition(ZozavBLEManagerEvent::toneSendTimedOut());
    emitEvent(QStringLiteral("upload_failed"),
        { { QStringLiteral("reason"), QStringLiteral("unencodable") },
            { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    reset();
    emit failed(QStringLiteral("Tone send failed — this tone cannot be written to the amp"));
    emit readyForNext(std::nullopt);
}
