// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// After a send: the board follows the amp after a failed send until the
// amp's reports agree, and a change the amp reports just after a send ended
// is checked by reading the amp again.

#include "AmpHeldTone.h"
#include "Clock.h"
#include "ManagerStatus.h"
#include "Zozav2ToneUploader.h"
#include "ZozavConnectedAmp.h"
#include "ZozavEventLog.h"
#include "ZozavNoiseGate.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"

#include <QPointer>

namespace {

// After a failed send the amp's tone is read this long after, unless the
// model has a delay of its own for a read after an upload.
constexpr double failedSendReadDelay = 0.25;
// A change the amp reports this long after a send ended may be older than
// the tone (the longest a message is taken to be on its way); the amp is
// read this long after it.
constexpr double lateChangeWindow = ZozavToneReader::awaitingReplyWindow;
constexpr double lateChangeReadDelay = 0.25;

} // namespace

void ZozavSendCoordinator::showAmpToneAfterFailedSend(const QString &errorText)
{
    m_status.setLastError(errorText);
    m_failureText = errorText;
    setCurrentTone(std::nullopt);
    noteSendEnded(std::nullopt, std::nullopt);
    m_readBackSequence.reset();
    emit nextToneIsBaseline();
    // Read after the model's delay for a read after an upload: an amp that
    // acknowledges no preset switch may still take the last one late.  A
    // switch of the failed send held back on the way may land after that
    // read too, its acknowledgement lost: the amp is read until it reports
    // the same tone a few times running.
    m_followRepliesLeft = followReplyLimit;
    m_followAgreeing = 0;
    m_followLast.reset();
    m_followSequence.reset();
    scheduleFollowRead(m_amp.strategy().postSendRefreshDelay.value_or(failedSendReadDelay));
    noteIdle();
}

void ZozavSendCoordinator::scheduleFollowRead(double delay)
{
    m_reader.readNextRequestWhole();
    m_reader.scheduleToneRefresh(delay);
    const QPointer<ZozavSendCoordinator> self(this);
    m_followDeadline.schedule(delay + followReplyWait, [self] {
        // No reply came: the reads' own stale handling goes on from here.
        if (self)
            self->stopFollowingAmp();
    });
}

void ZozavSendCoordinator::followAmpTone(std::optional<quint8> sequence, const ZozavParsedTone &parsed)
{
    if (m_followRepliesLeft <= 0 || !sequence || sequence != m_followSequence)
        return;
    m_followSequence.reset();
    --m_followRepliesLeft;
    if (parsed.succeeded()) {
        AmpHeldTone held = AmpHeldTone::read(parsed);
        if (m_followLast && !held.differenceFrom(*m_followLast)) {
            ++m_followAgreeing;
        } else {
            m_followAgreeing = 1;
            m_followLast = std::move(held);
        }
    }
    if (m_followAgreeing >= followAgreeingReplies) {
        settleFollowing();
        return;
    }
    if (m_followRepliesLeft <= 0) {
        stopFollowingAmp();
        return;
    }
    scheduleFollowRead(followReadInterval);
}

void ZozavSendCoordinator::settleFollowing()
{
    const std::optional<AmpHeldTone> settled = std::move(m_followLast);
    stopFollowingAmp();
    // Only a reply that carries all the amp stores shows that it holds the
    // tone: on the Zozav 2 that takes the upload's acknowledgements too.
    if (!settled || !m_sentTone || !m_failureText || m_amp.strategy().usesChunkAcks
        || m_status.lastError() != m_failureText)
        return;
    const ZozavTonePayload written = m_noiseGate.preparePayloadForSend(*m_sentTone);
    if (AmpHeldTone::written(written).differenceFrom(*settled))
        return;
    m_log.logEvent(QStringLiteral("transfer"), QStringLiteral("upload_taken_late"), {});
    m_failureText.reset();
    m_status.setLastError(std::nullopt);
    setCurrentTone(m_sentReference);
    noteSendEnded(written, m_sentReference);
}

void ZozavSendCoordinator::stopFollowingAmp()
{
    m_followRepliesLeft = 0;
    m_followAgreeing = 0;
    m_followLast.reset();
    m_followSequence.reset();
    m_followDeadline.cancel();
    noteIdle();
}

void ZozavSendCoordinator::noteSendEnded(
    const std::optional<ZozavTonePayload> &tone, const std::optional<ToneReference> &reference)
{
    forgetEndedSend();
    m_lastSendEndedAt = m_clock.elapsed();
    m_confirmedTone = tone;
    m_confirmedReference = reference;
}

void ZozavSendCoordinator::forgetEndedSend()
{
    m_lastSendEndedAt.reset();
    m_confirmedTone.reset();
    m_confirmedReference.reset();
    m_lateChangeCheckDue = false;
    m_lateChangeCheckSequence.reset();
}

void ZozavSendCoordinator::ampReportedChange()
{
    forgetAmpTone();
    m_toneUploader->noteAmpChanged();
    // Changes during a send are followed by the read that ends it; after a
    // failed send the amp is followed anyway.
    if (m_toneUploader->pendingTonePayload() || isFollowingAmp() || !m_lastSendEndedAt
        || m_clock.elapsed() - *m_lastSendEndedAt > lateChangeWindow)
        return;
    // A read merges with the board where the effect is the same, keeping
    // the value just reported: this one is taken whole.
    m_lateChangeCheckDue = true;
    m_reader.readNextRequestWhole();
    m_reader.scheduleToneRefresh(lateChangeReadDelay);
}

void ZozavSendCoordinator::checkLateChange(std::optional<quint8> sequence, const ZozavParsedTone &parsed)
{
    if (!sequence || sequence != m_lateChangeCheckSequence)
        return;
    m_lateChangeCheckSequence.reset();
    // A swap or a preset reported late took the name from the board; the amp
    // still holding the tone gives it back.
    if (parsed.succeeded() && m_confirmedTone && m_confirmedReference && !m_currentTone
        && !AmpHeldTone::written(*m_confirmedTone).differenceFrom(AmpHeldTone::read(parsed)))
        setCurrentTone(m_confirmedReference);
}
