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
    if (!holdsTone) {
        const ZozavAmpStrategy strategy = *m_uploadStrategy;
        return retryOrFail(strategy, QStringLiteral("mismatch")) ? ReadBackResult::retrying
                                                                 : ReadBackResult::failed;
    }
    m_toneSendWatchdogScheduler.cancel();
    if (m_toneSendRetryCount == 0)
        emit cleanOperation();
    emitEvent(QStringLiteral("upload_confirmed"),
        { { QStringLiteral("retries"), QString::number(m_toneSendRetryCount) } });
    reset();
    emit readyForNext(std::nullopt);
    return ReadBackResult::confirmed;
}

void Zozav2ToneUploader::armWatchdog(const ZozavAmpStrategy &strategy)
{
    m_toneSendWatchdogScheduler.schedule(
        strategy.toneSendTimeout, [this, strategy] { handleWatchdogTimeout(strategy); });
}

void Zozav2ToneUploader::handleWatchdogTimeout(const ZozavAmpStrategy &strategy)
{
    if (!m_pendingTonePayload)
        return;
    // Waiting for the read back, an attempt ends as it does before its end.
    if (!m_awaitingReadBack && !strategy.usesPostSendHandshake
        && m_classicSendPhase != ClassicSendPhase::awaitingPresetAck)
        return;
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
    if (m_toneSendRetryCount >= strategy.maxToneSendRetries) {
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
            = strategy.usesPostSendHandshake ? ClassicSendPhase::idle : ClassicSendPhase::awaitingPresetAck;
        emit transition(ZozavBLEManagerEvent::toneSendStarted(
            m_pendingToneReference ? m_pendingToneReference->userToneId : std::nullopt));
        emit resending();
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
