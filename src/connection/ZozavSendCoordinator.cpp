// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavSendCoordinator.h"

#include "AmpHeldTone.h"
#include "Clock.h"
#include "ConnectionLogging.h"
#include "ManagerStatus.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBoardEdits.h"
#include "ZozavConnectedAmp.h"
#include "ZozavEventLog.h"
#include "ZozavNoiseGate.h"
#include "ZozavToneReader.h"

#include <QPointer>

#include <utility>

namespace {

// A send waiting behind a read that stops half-way is offered again a
// little past the stale timeout, so the read is stale when looked at.
constexpr double stuckReadCheckMargin = 0.1;

Zozav2ToneUploader::Configuration uploaderConfiguration()
{
    Zozav2ToneUploader::Configuration configuration;
    configuration.toneChunkDataLimit = 128;
    configuration.presetSwitchDelay = 0.5;
    configuration.postSendKickoffDelay = 0.15;
    configuration.chunkAckTimeout = 0.6;
    configuration.liveSyncTimeout = 1.0;
    // A send is over only once the amp is seen to hold the tone.
    configuration.confirmsByReadBack = true;
    // The read before a send is named failed may find its reply lost and
    // ask again.
    configuration.finalReadTimeout
        = ZozavToneReader::staleReassemblyTimeout + ZozavToneReader::awaitingReplyWindow;
    // The longest a message is taken to be on its way.
    configuration.chunkRetryPause = ZozavToneReader::awaitingReplyWindow;
    configuration.owedAckWait = ZozavToneReader::awaitingReplyWindow;
    // The Zozav 2 acknowledges no preset switch: the amp is read before it,
    // and where that read cannot show whether the switch is taken, it goes
    // often enough that one lands.
    configuration.readsBeforeSwitch = true;
    configuration.beforeSwitchReadWait = ZozavToneReader::awaitingReplyWindow;
    configuration.unseenSwitchWrites = 3;
    return configuration;
}

} // namespace

QString ZozavSendCoordinator::toneCannotBeSentText()
{
    return QStringLiteral("This tone cannot be sent to the amp");
}

ZozavSendCoordinator::ZozavSendCoordinator(Clock &clock, ManagerStatus &status, const ZozavConnectedAmp &amp,
    ZozavAmpWriter &writer, ZozavNoiseGate &noiseGate, ZozavToneReader &reader, ZozavBoardEdits &edits,
    ZozavEventLog &log, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_status(status)
    , m_amp(amp)
    , m_noiseGate(noiseGate)
    , m_reader(reader)
    , m_edits(edits)
    , m_log(log)
    , m_toneUploader(std::make_unique<Zozav2ToneUploader>(clock, writer, noiseGate, uploaderConfiguration()))
    , m_deferredToneDispatchRetryScheduler(clock)
    , m_followDeadline(clock)
{
    Zozav2ToneUploader *uploader = m_toneUploader.get();
    connect(uploader, &Zozav2ToneUploader::transition, &m_status, &ManagerStatus::apply);
    connect(uploader, &Zozav2ToneUploader::scheduleRefresh, &m_reader, &ZozavToneReader::scheduleToneRefresh);
    connect(uploader, &Zozav2ToneUploader::readyForNext, this, &ZozavSendCoordinator::offerNext);
    connect(
        uploader, &Zozav2ToneUploader::readBeforeSwitch, this, &ZozavSendCoordinator::readAmpBeforeSwitch);
    connect(uploader, &Zozav2ToneUploader::desynced, this, &ZozavSendCoordinator::desynced);
    connect(uploader, &Zozav2ToneUploader::cleanOperation, this, &ZozavSendCoordinator::cleanOperation);
    connect(uploader, &Zozav2ToneUploader::resending, this, &ZozavSendCoordinator::prepareResend);
    connect(uploader, &Zozav2ToneUploader::failed, this, &ZozavSendCoordinator::showAmpToneAfterFailedSend);
    connect(uploader, &Zozav2ToneUploader::event, this,
        [this](const QString &name, const Zozav2ToneUploader::Fields &fields) {
            m_log.logEvent(QStringLiteral("transfer"), name, fields);
        });
    connect(&m_reader, &ZozavToneReader::toneRequested, this, &ZozavSendCoordinator::noteToneRequest);
    connect(&m_edits, &ZozavBoardEdits::editSent, this, &ZozavSendCoordinator::forgetAmpTone);
}

ZozavSendCoordinator::~ZozavSendCoordinator() = default;

// --- Sends ---

void ZozavSendCoordinator::sendTone(
    const ZozavTonePayload &payload, const std::optional<ToneReference> &reference)
{
    // A tone the amp's format cannot carry would only fail on the amp's side
    // after every retry, blamed on the radio: refuse it here, changing nothing.
    const int chunkSize = m_toneUploader->configuration().toneChunkDataLimit;
    if (const std::optional<QString> reason = ZozavMessageEncoder::toneRefusalReason(payload, chunkSize)) {
        qCWarning(lcConnection) << "Tone not sent:" << *reason;
        m_status.setLastError(toneCannotBeSentText());
        return;
    }
    if (!m_status.state().connection.isConnected())
        return;

    m_edits.dropPending();

    const bool readInFlight = m_reader.holdsSendBack();
    if (m_status.state().transfer.isTransferInFlight() || readInFlight) {
        if (m_deferredTonePayload)
            return; // the queue holds one; the waiting request stays
        m_deferredTonePayload = payload;
        m_deferredToneReference = reference;
        // The end of the read offers the waiting tone.  Should the read stop
        // half-way, the tone is offered again once the read counts as
        // stale: this send then drops the read and goes.
        if (readInFlight)
            armDeferredDispatchRetry(ZozavToneReader::staleReassemblyTimeout + stuckReadCheckMargin);
        noteIdle();
        return;
    }

    m_reader.giveWayToSend();
    // A request still waiting here lost its turn when what held it back went
    // away unnoticed; it is older than this one and must not follow it.
    if (m_deferredTonePayload) {
        qCInfo(lcConnection) << "A waiting tone send was replaced by a newer one";
        m_deferredTonePayload.reset();
        m_deferredToneReference.reset();
        m_deferredToneDispatchRetryScheduler.cancel();
    }
    // A read back of the upload this one replaces says nothing of this one.
    m_readBackSequence.reset();
    m_beforeSwitchSequence.reset();
    stopFollowingAmp();
    forgetEndedSend();

    m_sentTone = payload;
    m_sentReference = reference;
    m_failureText.reset();
    setCurrentTone(reference);
    if (reference)
        emit toneSent(*reference);
    m_toneSendStart = m_clock.elapsed();
    m_status.apply(ZozavBLEManagerEvent::toneSendStarted(reference ? reference->userToneId : std::nullopt));
    emit nextToneIsBaseline();
    if (m_noiseGate.isNoiseGateDisabled())
        m_noiseGate.applyNoiseGateOption(payload);
    m_toneUploader->startUpload(payload, reference, m_amp.strategy(), confirmingAttempts(payload));
    noteIdle();
}

int ZozavSendCoordinator::confirmingAttempts(const ZozavTonePayload &payload) const
{
    // The Zozav 2's reply shows the name, identifier and chain only, and its
    // acknowledgements show each block's arrival only as a count: where the
    // amp's tone (as last read, and unchanged since as far as is known) has
    // those of the tone sent already, no read can tell whether the tone was
    // taken.
    if (!m_amp.strategy().usesChunkAcks)
        return 1;
    if (!m_ampToneAsRead)
        return 2;
    const AmpHeldTone sent = AmpHeldTone::written(m_noiseGate.preparePayloadForSend(payload));
    return sent.differenceFrom(*m_ampToneAsRead) ? 1 : 2;
}

void ZozavSendCoordinator::noteAmpTone(const ZozavParsedTone &parsed, bool showsBoard)
{
    if (parsed.succeeded() && showsBoard)
        m_ampToneAsRead = AmpHeldTone::read(parsed);
    else
        m_ampToneAsRead.reset();
}

void ZozavSendCoordinator::forgetAmpTone()
{
    m_ampToneAsRead.reset();
}

void ZozavSendCoordinator::setCurrentTone(const std::optional<ToneReference> &tone)
{
    const bool changed
        = m_currentTone.has_value() != tone.has_value() || (tone && m_currentTone->id != tone->id);
    m_currentTone = tone;
    if (changed)
        emit currentToneChanged();
    emit currentToneStored();
}

const std::optional<ZozavTonePayload> &ZozavSendCoordinator::pendingTonePayload() const
{
    return m_toneUploader->pendingTonePayload();
}

// --- The amp's answers ---

void ZozavSendCoordinator::handleChunkAck(std::optional<quint8> sequence)
{
    m_toneUploader->handleChunkAck(sequence);
}

void ZozavSendCoordinator::handleLiveSyncReply()
{
    m_toneUploader->handleLiveSyncReply();
}

void ZozavSendCoordinator::handlePresetSwitchAcknowledged(const ZozavAmpStrategy &strategy)
{
    m_toneUploader->handlePresetAck(strategy);
    if (strategy.completesOnPresetSwitchAck)
        m_toneUploader->handlePresetSwitchAcknowledged(strategy);
}

void ZozavSendCoordinator::handleUnexpectedPresetSwitch()
{
    forgetAmpTone();
    m_readBackSequence.reset();
}

void ZozavSendCoordinator::linkTakesWritesAgain()
{
    if (m_amp.strategy().usesChunkAcks && m_status.state().transfer.isTransferInFlight())
        m_toneUploader->resumeChunkedUpload();
}

bool ZozavSendCoordinator::linkRefusedWrite()
{
    return m_toneUploader->handleWriteRefused();
}

void ZozavSendCoordinator::toneArrivedDuringSend(const ZozavAmpStrategy &strategy)
{
    m_toneUploader->handleTonePayloadReceived(strategy);
    noteIdle();
}

void ZozavSendCoordinator::noteToneRequest(quint8 sequence)
{
    if (std::exchange(m_lateChangeCheckDue, false))
        m_lateChangeCheckSequence = sequence;
    if (isFollowingAmp())
        m_followSequence = sequence;
    // Asked after an upload's end, the reply shows whether the amp took it.
    if (m_toneUploader->isAwaitingReadBack())
        m_readBackSequence = sequence;
}

void ZozavSendCoordinator::readAmpBeforeSwitch()
{
    m_beforeSwitchSequence = m_reader.sendToneRequest();
}

bool ZozavSendCoordinator::isBeforeSwitchRead(std::optional<quint8> sequence) const
{
    return sequence && sequence == m_beforeSwitchSequence;
}

void ZozavSendCoordinator::takeBeforeSwitchRead(const ZozavParsedTone &parsed)
{
    m_beforeSwitchSequence.reset();
    const std::optional<ZozavTonePayload> &sent = m_toneUploader->pendingTonePayload();
    if (!parsed.succeeded() || !sent)
        return;
    // Where the amp's tone reads as the tone sent already, the read after
    // the switch shows the same whether the switch was taken or not.
    const AmpHeldTone held = AmpHeldTone::read(parsed);
    const bool showsSwitch
        = AmpHeldTone::written(m_noiseGate.preparePayloadForSend(*sent)).differenceFrom(held).has_value();
    m_toneUploader->noteAmpBeforeSwitch(showsSwitch);
}

std::optional<ZozavSendCoordinator::ReadBack> ZozavSendCoordinator::takeReadBack(
    std::optional<quint8> sequence, const ZozavParsedTone &parsed)
{
    const std::optional<ZozavTonePayload> &sent = m_toneUploader->pendingTonePayload();
    if (!parsed.succeeded() || !sequence || sequence != m_readBackSequence
        || !m_toneUploader->isAwaitingReadBack() || !sent)
        return std::nullopt;
    m_readBackSequence.reset();
    ReadBack readBack;
    AmpHeldTone held = AmpHeldTone::read(parsed);
    readBack.difference = AmpHeldTone::written(m_noiseGate.preparePayloadForSend(*sent)).differenceFrom(held);
    // No edit is waiting once an upload started: the read shows the amp's
    // tone as known.
    m_ampToneAsRead = std::move(held);
    return readBack;
}

void ZozavSendCoordinator::settleReadBack(const ReadBack &readBack)
{
    if (readBack.difference)
        qCInfo(lcConnection) << "The amp does not hold the tone sent:" << *readBack.difference;
    const std::optional<ToneReference> reference = m_toneUploader->pendingToneReference();
    const std::optional<ZozavTonePayload> sent = m_toneUploader->pendingTonePayload();
    // Seen on the amp, the tone is the one the board names, whatever the amp
    // reported in between.
    if (m_toneUploader->handleReadBack(!readBack.difference)
        == Zozav2ToneUploader::ReadBackResult::confirmed) {
        setCurrentTone(reference);
        noteSendEnded(
            sent ? std::optional(m_noiseGate.preparePayloadForSend(*sent)) : std::nullopt, reference);
    }
    noteIdle();
}

// --- Ends of uploads ---

void ZozavSendCoordinator::offerNext(std::optional<double> readAfter)
{
    const DeferredDispatchResult result = dispatchDeferredIfPossible(true, false);
    if (result == DeferredDispatchResult::none && readAfter)
        m_reader.scheduleToneRefresh(*readAfter);
    // Every end of an upload, confirmed or failed, comes this way.
    noteIdle();
}

void ZozavSendCoordinator::prepareResend()
{
    m_edits.dropPending();
    m_reader.giveWayToSend();
    m_readBackSequence.reset();
    m_beforeSwitchSequence.reset();
    emit nextToneIsBaseline();
}

// --- The waiting send ---

ZozavSendCoordinator::DeferredDispatchResult ZozavSendCoordinator::offerDeferredSend()
{
    const ManagerState &state = m_status.state();
    return dispatchDeferredIfPossible(state.connection.isConnected(), state.transfer.isTransferInFlight());
}

ZozavSendCoordinator::DeferredDispatchResult ZozavSendCoordinator::dispatchDeferredIfPossible(
    bool isConnected, bool transferInFlight)
{
    if (!isConnected || transferInFlight || !m_deferredTonePayload)
        return DeferredDispatchResult::none;
    if (!m_reader.canDispatchDeferred()) {
        armDeferredDispatchRetry(deferredDispatchRetryDelay);
        return DeferredDispatchResult::blocked;
    }
    const ZozavTonePayload payload = std::move(*m_deferredTonePayload);
    const std::optional<ToneReference> reference = std::move(m_deferredToneReference);
    m_deferredTonePayload.reset();
    m_deferredToneReference.reset();
    sendTone(payload, reference);
    return DeferredDispatchResult::dispatched;
}

void ZozavSendCoordinator::armDeferredDispatchRetry(double delay)
{
    const QPointer<ZozavSendCoordinator> self(this);
    m_deferredToneDispatchRetryScheduler.schedule(delay, [self] {
        if (self)
            self->offerDeferredSend();
    });
}

bool ZozavSendCoordinator::isIdle() const
{
    return !m_toneUploader->pendingTonePayload() && !m_deferredTonePayload && !isFollowingAmp();
}

void ZozavSendCoordinator::reset()
{
    m_deferredToneDispatchRetryScheduler.cancel();
    m_readBackSequence.reset();
    m_beforeSwitchSequence.reset();
    stopFollowingAmp();
    forgetEndedSend();
    forgetAmpTone();
    m_sentTone.reset();
    m_sentReference.reset();
    m_failureText.reset();
    m_toneUploader->cancelAll();
    m_deferredTonePayload.reset();
    m_deferredToneReference.reset();
    noteIdle();
}

void ZozavSendCoordinator::noteIdle()
{
    const bool idle = isIdle();
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit idleChanged();
}
