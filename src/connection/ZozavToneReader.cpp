// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavToneReader.h"

#include "AmpToneModel.h"
#include "Clock.h"
#include "ManagerStatus.h"
#include "ZozavAmpWriter.h"
#include "ZozavCommandCodes.h"
#include "ZozavMessageDecoder.h"
#include "ZozavWaitingSend.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// A quiet read is looked at this long past the stale timeout, so that it
// counts as stale then.
constexpr double staleReadCheckMargin = 0.25;

// The current-tone request's body: 01 00 and thirty zero bytes.
QByteArray toneRequestBody()
{
    QByteArray body(32, '\0');
    body[0] = '\x01';
    return body;
}

} // namespace

ZozavToneReader::ZozavToneReader(Clock &clock, ManagerStatus &status, ZozavMessageDecoder &decoder,
    ZozavAmpWriter &writer, const AmpToneModel &ampToneModel, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_status(status)
    , m_decoder(decoder)
    , m_writer(writer)
    , m_ampToneModel(ampToneModel)
    , m_toneRefreshScheduler(clock)
    , m_staleReadCheckScheduler(clock)
    , m_toneRetryScheduler(clock)
{
}

ZozavToneReader::~ZozavToneReader() = default;

// --- Asking ---

ZozavToneReader::InFlight ZozavToneReader::assessInFlight()
{
    InFlight result;
    const double now = m_clock.elapsed();
    if (m_decoder.isReassembling() && m_decoder.isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        result.stale = true;
    }
    if (m_decoder.isReassembling()) {
        m_lastToneRequestSentAt.reset();
        result.stillReceiving = true;
    }
    result.awaitingReply = isAwaitingReply(now);
    return result;
}

bool ZozavToneReader::isAwaitingReply(double now) const
{
    return m_lastToneRequestSentAt && now - *m_lastToneRequestSentAt < awaitingReplyWindow;
}

void ZozavToneReader::decideRefresh(const InFlight &inFlight)
{
    if (inFlight.stale) {
        sendToneRequest();
    } else if (inFlight.stillReceiving || inFlight.awaitingReply) {
        m_pendingRefreshAfterInFlightResponse = true;
    } else if (m_status.state().transfer.isAwaitingPresetAck()) {
        scheduleToneRefresh(presetAckRecheckDelay);
    } else {
        sendToneRequest();
    }
}

void ZozavToneReader::scheduleToneRefresh(double delay)
{
    const double target = m_clock.elapsed() + delay;
    if (m_scheduledToneRefreshAt && target >= *m_scheduledToneRefreshAt)
        return;
    m_scheduledToneRefreshAt = target;
    m_status.apply(ZozavBLEManagerEvent::toneRefreshScheduled());
    const QPointer<ZozavToneReader> self(this);
    m_toneRefreshScheduler.schedule(delay, [self] {
        if (self)
            self->requestCurrentTone();
    });
}

void ZozavToneReader::requestCurrentTone()
{
    m_scheduledToneRefreshAt.reset();
    decideRefresh(assessInFlight());
}

void ZozavToneReader::resumePendingRefreshAfterResponse()
{
    if (!m_pendingRefreshAfterInFlightResponse)
        return;
    m_pendingRefreshAfterInFlightResponse = false;
    decideRefresh(assessInFlight());
}

quint8 ZozavToneReader::sendToneRequest()
{
    // A request that stands for an unanswered one to be taken whole is
    // taken whole too.
    const bool readsWhole = std::exchange(m_nextRequestReadsWhole, false)
        || (m_wholeReadSequence && m_wholeReadSequence == m_pendingToneRefreshSequence);
    const quint8 sequence = m_writer.nextSequence();
    m_lastToneRequestSentAt = m_clock.elapsed();
    m_pendingToneRefreshSequence = sequence;
    // The number belongs to this request now: a reply carrying it answers
    // this request, even when an older request with the same number was
    // made obsolete and its reply never came.
    m_invalidatedToneRefreshSequences.remove(sequence);
    m_answeredToneRequestSequences.remove(sequence);
    m_toneRequestOrder.insert(sequence, ++m_toneRequestsSent);
    emit toneRequested(sequence);
    if (readsWhole)
        m_wholeReadSequence = sequence;
    m_writer.sendCommand(ZozavCommandCodes::appRequest, ZozavCommandCodes::tone, toneRequestBody(), false);
    armStaleReadCheck(*m_lastToneRequestSentAt);
    return sequence;
}

void ZozavToneReader::readNextRequestWhole()
{
    m_nextRequestReadsWhole = true;
}

// --- Replies ---

bool ZozavToneReader::acceptReply(std::optional<quint8> sequence)
{
    if (sequence && m_invalidatedToneRefreshSequences.remove(*sequence))
        return false;
    // A copy of a reply already taken, come late, shows the amp as it was.
    if (sequence && m_answeredToneRequestSequences.contains(*sequence))
        return false;
    // A slow amp may answer out of turn: the reply to an older request shows
    // the amp as it was before what a newer reply showed (a send confirmed
    // since, say), and must not take the board back there.
    const auto order = sequence ? m_toneRequestOrder.constFind(*sequence) : m_toneRequestOrder.constEnd();
    if (order != m_toneRequestOrder.constEnd()) {
        if (*order < m_newestAnsweredToneRequest)
            return false;
        m_newestAnsweredToneRequest = *order;
    }
    if (sequence)
        m_answeredToneRequestSequences.insert(*sequence);
    // A reply ends the wait for one: a read asked for from now on is sent,
    // not parked behind a window that nothing would end any more.
    m_lastToneRequestSentAt.reset();
    if (sequence && m_pendingToneRefreshSequence == sequence)
        m_pendingToneRefreshSequence.reset();
    return true;
}

bool ZozavToneReader::takeWholeRead(std::optional<quint8> sequence)
{
    if (!sequence || sequence != m_wholeReadSequence)
        return false;
    m_wholeReadSequence.reset();
    return true;
}

// --- Notifications ---

void ZozavToneReader::noteNotification()
{
    m_lastInboundNotifyAt = m_clock.elapsed();
    setHasReceivedAnyData(true);
}

void ZozavToneReader::notificationHandled(bool wasReassembling)
{
    const quint64 generation = m_generation;
    if (wasReassembling && !m_decoder.isReassembling())
        resumePendingRefreshAfterResponse();
    if (m_generation != generation)
        return;
    // A read under way is looked at again once it has gone quiet.
    if (m_decoder.isReassembling()) {
        if (const std::optional<double> last = m_decoder.lastChunkReceivedAt())
            armStaleReadCheck(*last);
    } else if (!m_pendingToneRefreshSequence) {
        m_staleReadCheckScheduler.cancel();
    }
}

void ZozavToneReader::setHasReceivedAnyData(bool received)
{
    if (m_hasReceivedAnyData == received)
        return;
    m_hasReceivedAnyData = received;
    emit hasReceivedAnyDataChanged();
}

// --- Around tone sends ---

bool ZozavToneReader::holdsSendBack()
{
    if (m_decoder.isReassembling() && m_decoder.isReassemblyStale(staleReassemblyTimeout))
        m_lastStaleReassemblyResetAt = m_clock.elapsed();
    if (!m_decoder.isReassembling())
        return false;
    m_lastToneRequestSentAt.reset();
    return true;
}

void ZozavToneReader::giveWayToSend()
{
    const bool requestRecent = !m_decoder.isReassembling() && isAwaitingReply(m_clock.elapsed());
    if (requestRecent && m_pendingToneRefreshSequence) {
        // The reply to that request would show the tone being replaced.
        m_invalidatedToneRefreshSequences.insert(*m_pendingToneRefreshSequence);
        m_pendingToneRefreshSequence.reset();
        m_lastToneRequestSentAt.reset();
    }
    m_toneRefreshScheduler.cancel();
    m_scheduledToneRefreshAt.reset();
    m_pendingRefreshAfterInFlightResponse = false;
}

bool ZozavToneReader::canDispatchDeferred() const
{
    if (!m_lastStaleReassemblyResetAt)
        return true;
    const double now = m_clock.elapsed();
    if (now - *m_lastStaleReassemblyResetAt < deferredDispatchQuietWindow)
        return false;
    if (!m_lastInboundNotifyAt || *m_lastInboundNotifyAt < *m_lastStaleReassemblyResetAt)
        return true;
    return now - *m_lastInboundNotifyAt >= deferredDispatchQuietWindow;
}

// --- Quiet reads ---

void ZozavToneReader::armStaleReadCheck(double at)
{
    const QPointer<ZozavToneReader> self(this);
    const double delay
        = std::max(0.0, at + staleReassemblyTimeout + staleReadCheckMargin - m_clock.elapsed());
    m_staleReadCheckScheduler.schedule(delay, [self, request = m_pendingToneRefreshSequence] {
        if (self)
            self->checkStaleRead(request);
    });
}

void ZozavToneReader::checkStaleRead(std::optional<quint8> request)
{
    // Once a tone has been read the retry timer no longer looks at reads;
    // without this a reply cut off, or never sent, would leave the board
    // stale and a read parked behind it for as long as the amp stays quiet.
    const double now = m_clock.elapsed();
    if (m_decoder.isReassembling()) {
        const std::optional<double> last = m_decoder.lastChunkReceivedAt();
        if (last && now - *last <= staleReassemblyTimeout) {
            armStaleReadCheck(*last); // a chunk came since
            return;
        }
    } else if (!request || m_pendingToneRefreshSequence != request) {
        return; // answered, or made obsolete by a send
    }
    // What follows stands for any read parked behind the quiet one.
    m_pendingRefreshAfterInFlightResponse = false;
    const bool inFlight = m_status.state().transfer.isTransferInFlight();
    if (!inFlight && m_waitingSend && m_waitingSend->hasWaitingSend()) {
        // A tone waits behind the read: it goes now, dropping the read, and
        // the amp's tone is read at its end.
        m_waitingSend->offerWaitingSend();
        return;
    }
    if (m_decoder.isReassembling() && m_decoder.isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        m_lastToneRequestSentAt.reset();
    }
    // An upload under way reads the amp's tone at its end.
    if (!inFlight)
        sendToneRequest();
}

// --- The retry timer ---

void ZozavToneReader::startToneRetryTimer()
{
    m_toneRetryScheduler.cancel();
    m_toneRetryTicks = 0;
    const QPointer<ZozavToneReader> self(this);
    m_toneRetryScheduler.schedule(toneRetryInterval, [self] {
        if (self)
            self->toneRetryTick();
    });
}

void ZozavToneReader::toneRetryTick()
{
    ++m_toneRetryTicks;
    const double now = m_clock.elapsed();
    const bool wasReceiving = m_decoder.isReassembling();
    bool stale = false;
    if (wasReceiving && m_decoder.isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        stale = true;
    }
    const bool corrupt = m_decoder.sawCorruptPresetChunk();
    m_decoder.clearSawCorruptPresetChunk();
    if (wasReceiving || corrupt)
        m_lastToneRequestSentAt.reset();
    const bool awaitingReply = isAwaitingReply(now);

    const ZozavConnectionState &connection = m_status.state().connection;
    if (!connection.isWaitingForAmp() && !connection.isConnected()) {
        m_toneRetryScheduler.cancel();
        return;
    }
    if (!m_ampToneModel.effectSlots().isEmpty()) {
        m_toneRetryScheduler.cancel();
        return;
    }
    if (m_toneRetryTicks > toneRetryGiveUpTick
        || (m_toneRetryTicks >= toneRetrySilentGiveUpTick && !m_hasReceivedAnyData)) {
        m_toneRetryScheduler.cancel();
        emit ampStaysSilent();
        return;
    }
    if (wasReceiving) {
        if (stale)
            sendToneRequest();
    } else if (corrupt || !awaitingReply) {
        sendToneRequest();
    }
}

// --- The end of a link ---

void ZozavToneReader::reset()
{
    ++m_generation;
    m_toneRefreshScheduler.cancel();
    m_staleReadCheckScheduler.cancel();
    m_scheduledToneRefreshAt.reset();
    m_pendingRefreshAfterInFlightResponse = false;
    m_pendingToneRefreshSequence.reset();
    m_invalidatedToneRefreshSequences.clear();
    m_answeredToneRequestSequences.clear();
    m_toneRequestOrder.clear();
    m_newestAnsweredToneRequest = 0;
    m_nextRequestReadsWhole = false;
    m_wholeReadSequence.reset();
    m_toneRetryScheduler.cancel();
    setHasReceivedAnyData(false);
    m_lastToneRequestSentAt.reset();
    m_lastStaleReassemblyResetAt.reset();
    m_lastInboundNotifyAt.reset();
}

bool ZozavToneReader::isIdle() const
{
    return !m_scheduledToneRefreshAt && !m_pendingRefreshAfterInFlightResponse
        && !m_pendingToneRefreshSequence && !m_decoder.isReassembling();
}
