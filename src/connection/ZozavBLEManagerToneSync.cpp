// Keeping the live tone model in step with the amp: tone reads, their
// scheduling and retries, the replies, and loading tones into the model.

#include "AmpHeldTone.h"
#include "Clock.h"
#include "EffectInfo.h"
#include "QtBluetoothLogging.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"
#include "ZozavValueWriters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double presetAckRecheckDelay = 0.1;
constexpr double toneRetryInterval = 1.0;
constexpr int toneRetryGiveUpTick = 30;
constexpr int toneRetrySilentGiveUpTick = 10;
constexpr double deferredDispatchQuietWindow = 0.4;
constexpr int chainLength = 7;

const QString noiseGateId = QStringLiteral("bias.noisegate");

} // namespace

// --- Scheduling and requesting ---

ZozavBLEManager::InFlight ZozavBLEManager::assessInFlight()
{
    InFlight result;
    const double now = m_clock.elapsed();
    if (m_decoder->isReassembling() && m_decoder->isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        result.stale = true;
    }
    if (m_decoder->isReassembling()) {
        m_lastToneRequestSentAt.reset();
        result.stillReceiving = true;
    }
    result.awaitingReply = m_lastToneRequestSentAt && now - *m_lastToneRequestSentAt < awaitingReplyWindow;
    return result;
}

void ZozavBLEManager::decideRefresh(const InFlight &inFlight)
{
    if (inFlight.stale) {
        sendToneRequest();
    } else if (inFlight.stillReceiving || inFlight.awaitingReply) {
        m_pendingRefreshAfterInFlightResponse = true;
    } else if (m_state.transfer.isAwaitingPresetAck()) {
        scheduleToneRefresh(presetAckRecheckDelay);
    } else {
        sendToneRequest();
    }
}

void ZozavBLEManager::scheduleToneRefresh(double delay)
{
    const double target = m_clock.elapsed() + delay;
    if (m_scheduledToneRefreshAt && target >= *m_scheduledToneRefreshAt)
        return;
    m_scheduledToneRefreshAt = target;
    apply(ZozavBLEManagerEvent::toneRefreshScheduled());
    const QPointer<ZozavBLEManager> self(this);
    m_toneRefreshScheduler.schedule(delay, [self] {
        if (self)
            self->requestCurrentTone();
    });
}

void ZozavBLEManager::requestCurrentTone()
{
    m_scheduledToneRefreshAt.reset();
    decideRefresh(assessInFlight());
}

void ZozavBLEManager::resumePendingRefreshAfterResponse()
{
    if (!m_pendingRefreshAfterInFlightResponse)
        return;
    m_pendingRefreshAfterInFlightResponse = false;
    decideRefresh(assessInFlight());
}

bool ZozavBLEManager::canDispatchDeferred() const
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

// --- Replies ---

void ZozavBLEManager::handleTonePayload(const QByteArray &body, std::optional<quint8> sequence)
{
    if (sequence && m_invalidatedToneRefreshSequences.remove(*sequence))
        return;
    // A reply ends the wait for one: a read asked for from now on is sent,
    // not parked behind a window that nothing would end any more.
    m_lastToneRequestSentAt.reset();
    if (sequence && m_pendingToneRefreshSequence == sequence)
        m_pendingToneRefreshSequence.reset();

    const ZozavAmpStrategy &rules = strategy();
    const bool inFlight = m_state.transfer.isTransferInFlight();
    if (rules.ignoresPayloadsWhileSending() && inFlight)
        return;

    const ZozavParsedTone parsed = rules.parse(body, m_debugLogger.data());
    // The reply to the read asked for after an upload's end shows whether
    // the amp took the tone.  Either way the board shows it whole: a
    // change reported by the amp before the upload may have reached the
    // board after it.  Where the amp holds another tone, that one is the new
    // undo baseline.
    const std::optional<ZozavTonePayload> &sent = m_toneUploader->pendingTonePayload();
    const bool isReadBack = parsed.succeeded() && sequence && sequence == m_readBackSequence
        && m_toneUploader->isAwaitingReadBack() && sent;
    std::optional<QString> readBackDifference;
    if (isReadBack) {
        m_readBackSequence.reset();
        readBackDifference
            = AmpHeldTone::written(preparePayloadForSend(*sent)).differenceFrom(AmpHeldTone::read(parsed));
        if (readBackDifference)
            setCaptureNextToneAsBaseline(true);
        else
            takeNextReadWhole();
    }
    if (parsed.succeeded() && sequence && sequence == m_wholeReadSequence) {
        m_wholeReadSequence.reset();
        takeNextReadWhole();
    }
    if (parsed.succeeded()) {
        QString name = parsed.name;
        if (rules.preservesLocalToneName() && inFlight) {
            if (const std::optional<ZozavTonePayload> &pending = m_toneUploader->pendingTonePayload()) {
                const QString local = pending->meta.name.trimmed();
                if (!local.isEmpty())
                    name = local;
            }
        }
        m_paramSender->verify(*parsed.effectSlots);
        const bool captured = m_captureNextToneAsBaseline;
        loadReadToneIntoModel(name, *parsed.effectSlots);
        if (captured) {
            setCaptureNextToneAsBaseline(false);
            // The amp must not keep a noise gate the user switched off.
            const bool noiseGateDisabled = isNoiseGateDisabled();
            const QList<AmpToneModel::EffectSlot> chain = m_ampToneModel->effectSlots();
            for (const AmpToneModel::EffectSlot &slot : chain) {
                for (qsizetype i = 0; noiseGateDisabled && i < slot.params.size(); ++i) {
                    const float value = slot.params.at(i);
                    const float wanted = noiseGateValue(true, slot.dspId, i, value);
                    if (wanted != value)
                        setParameter(EffectInfo::canonicalDspId(slot.dspId, slot.wireDspId), int(i), wanted);
                }
            }
        }
    }

    logEvent(QStringLiteral("decoder"), QStringLiteral("preset_parsed"),
        { { QStringLiteral("status"),
              parsed.succeeded() ? QStringLiteral("parsed") : QStringLiteral("dropped") },
            { QStringLiteral("effects"),
                QString::number(parsed.succeeded() ? parsed.effectSlots->size() : 0) } });

    // A tone that arrives while the blocks are still going out ends nothing:
    // the upload would stop half-written with the transfer left sending.
    if (parsed.succeeded() && inFlight && !m_state.transfer.isSending())
        m_toneUploader->handleTonePayloadReceived(rules);
    const QList<ZozavBLEManagerEvent> events
        = ManagerState::payloadEvents(m_state.transfer, parsed.succeeded());
    for (const ZozavBLEManagerEvent &event : events)
        apply(event);
    if (isReadBack) {
        if (readBackDifference)
            qCInfo(lcBluetooth) << "The amp does not hold the tone sent:" << *readBackDifference;
        const std::optional<ToneReference> reference = m_toneUploader->pendingToneReference();
        // Seen on the amp, the tone is the one the board names, whatever the
        // amp reported in between.
        if (m_toneUploader->handleReadBack(!readBackDifference)
            == Zozav2ToneUploader::ReadBackResult::confirmed)
            setCurrentTone(reference);
    }
    m_toneUploader->dispatchDeferredIfPossible(
        m_state.connection.isConnected(), m_state.transfer.isTransferInFlight());
}

void ZozavBLEManager::loadReadToneIntoModel(const QString &name, const QList<AmpToneModel::EffectSlot> &chain)
{
    const bool capture = m_captureNextToneAsBaseline;
    if (!capture && !m_ampChangedPositions.isEmpty() && !m_ampToneModel->effectSlots().isEmpty()) {
        // A merge keeps the values held here wherever the effect is the same.
        // Where the amp itself swapped the effect, the values held here are
        // the old effect's, so the read is taken whole there.
        QList<AmpToneModel::EffectSlot> current = m_ampToneModel->effectSlots();
        const qsizetype shared = std::min(current.size(), chain.size());
        for (qsizetype i = 0; i < shared; ++i) {
            if (!m_ampChangedPositions.contains(i))
                continue;
            AmpToneModel::EffectSlot taken = chain.at(i);
            for (qsizetype k = 0; k < taken.params.size(); ++k) {
                if (!std::isfinite(taken.params.at(k)))
                    taken.params[k] = k < current.at(i).params.size() ? current.at(i).params.at(k) : 0.5f;
            }
            current[i] = taken;
        }
        m_ampToneModel->setEffectSlots(current);
    }
    m_ampChangedPositions.clear();
    m_ampToneModel->load(name, chain, capture);
}

void ZozavBLEManager::loadSentToneIntoModel(const ZozavTonePayload &payload)
{
    // The chain exactly as the tone writer puts it on the wire: seven
    // effects (missing ones an inactive noise gate), aliases replaced and
    // every parameter from 0 to the catalogue's count, 0.0 where none was given.
    QList<AmpToneModel::EffectSlot> chain;
    for (int position = 0; position < chainLength; ++position) {
        ZozavTonePayload::Effect effect;
        if (position < payload.sigpath.size()) {
            effect = payload.sigpath.at(position);
        } else {
            effect.active = false;
            effect.dspId = noiseGateId;
        }
        AmpToneModel::EffectSlot slot;
        slot.dspId = effectIdAliases().value(effect.dspId, effect.dspId);
        slot.active = effect.active;
        if (const auto dense = ZozavMessageEncoder::denseParams(slot.dspId, effect.params)) {
            for (const ZozavTonePayload::Param &param : *dense)
                slot.params.append(param.value);
        } else {
            // A tone the writer refuses never reaches the amp; keep what was given.
            QList<ZozavTonePayload::Param> given = effect.params;
            std::stable_sort(
                given.begin(), given.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
            for (const ZozavTonePayload::Param &param : given) {
                if (param.index >= 0)
                    slot.params.append(param.value);
            }
        }
        chain.append(slot);
    }
    m_ampChangedPositions.clear();
    // The name as written: a name longer than the format holds is cut.
    const QString name = QString::fromUtf8(zozavTruncateUtf8(payload.meta.name.toUtf8(), zozavStr8Max));
    m_ampToneModel->load(name, chain, m_captureNextToneAsBaseline);
    setCaptureNextToneAsBaseline(false);
}

// --- The retry timer ---

void ZozavBLEManager::startToneRetryTimer()
{
    m_toneRetryScheduler.cancel();
    m_toneRetryTicks = 0;
    const QPointer<ZozavBLEManager> self(this);
    m_toneRetryScheduler.schedule(toneRetryInterval, [self] {
        if (self)
            self->toneRetryTick();
    });
}

void ZozavBLEManager::toneRetryTick()
{
    ++m_toneRetryTicks;
    const double now = m_clock.elapsed();
    const bool wasReceiving = m_decoder->isReassembling();
    bool stale = false;
    if (wasReceiving && m_decoder->isReassemblyStale(staleReassemblyTimeout)) {
        m_lastStaleReassemblyResetAt = now;
        stale = true;
    }
    const bool corrupt = m_decoder->sawCorruptPresetChunk();
    m_decoder->clearSawCorruptPresetChunk();
    if (wasReceiving || corrupt)
        m_lastToneRequestSentAt.reset();
    const bool awaitingReply
        = m_lastToneRequestSentAt && now - *m_lastToneRequestSentAt < awaitingReplyWindow;

    const ZozavConnectionState &connection = m_state.connection;
    if (!connection.isWaitingForAmp() && !connection.isConnected()) {
        m_toneRetryScheduler.cancel();
        return;
    }
    if (!m_ampToneModel->effectSlots().isEmpty()) {
        m_toneRetryScheduler.cancel();
        return;
    }
    if (m_toneRetryTicks > toneRetryGiveUpTick
        || (m_toneRetryTicks >= toneRetrySilentGiveUpTick && !m_hasReceivedAnyData)) {
        m_toneRetryScheduler.cancel();
        reconnectAfterSilentAmp();
        return;
    }
    if (wasReceiving) {
        if (stale)
            sendToneRequest();
    } else if (corrupt || !awaitingReply) {
        sendToneRequest();
    }
}

void ZozavBLEManager::reconnectAfterSilentAmp()
{
    if (m_connectedPeripheral)
        cancelLink(m_connectedPeripheral);
    reset(ZozavBLEConnectionEvent::disconnected());
    attemptAutoReconnect();
}

// --- Noise-gate option ---

float ZozavBLEManager::noiseGateValue(
    bool noiseGateDisabled, const QString &effectDspId, qsizetype index, float value)
{
    if (noiseGateDisabled && effectDspId == noiseGateId && (index == 0 || index == 1))
        return 0.0f;
    return value;
}

ZozavTonePayload ZozavBLEManager::preparePayloadForSend(const ZozavTonePayload &payload) const
{
    if (!isNoiseGateDisabled())
        return payload;
    ZozavTonePayload prepared = payload;
    for (ZozavTonePayload::Effect &effect : prepared.sigpath) {
        if (effect.dspId != noiseGateId)
            continue;
        for (ZozavTonePayload::Param &param : effect.params) {
            if (param.index == 0 || param.index == 1)
                param.value = 0.0f;
        }
    }
    return prepared;
}
