// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavToneSync.h"

#include "AmpHeldTone.h"
#include "EffectInfo.h"
#include "ManagerStatus.h"
#include "ZozavBoardEdits.h"
#include "ZozavConnectedAmp.h"
#include "ZozavEventLog.h"
#include "ZozavMessageEncoder.h"
#include "ZozavNoiseGate.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"
#include "ZozavValueWriters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int chainLength = 7;

} // namespace

ZozavToneSync::ZozavToneSync(ManagerStatus &status, AmpToneModel &ampToneModel, const ZozavConnectedAmp &amp,
    ZozavToneReader &reader, ZozavSendCoordinator &sends, ZozavBoardEdits &edits,
    const ZozavNoiseGate &noiseGate, ZozavEventLog &log, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_ampToneModel(ampToneModel)
    , m_amp(amp)
    , m_reader(reader)
    , m_sends(sends)
    , m_edits(edits)
    , m_noiseGate(noiseGate)
    , m_log(log)
{
}

void ZozavToneSync::setCaptureNextToneAsBaseline(bool capture)
{
    if (m_captureNextToneAsBaseline == capture)
        return;
    m_captureNextToneAsBaseline = capture;
    emit captureNextToneAsBaselineChanged();
}

void ZozavToneSync::handleTonePayload(const QByteArray &body, std::optional<quint8> sequence)
{
    if (!m_reader.acceptReply(sequence))
        return;

    const ZozavAmpStrategy &rules = m_amp.strategy();
    // The read made as an upload's blocks go shows what the amp plays before
    // the preset switch; it is the upload's alone (a Zozav 2's board does not
    // follow the amp while the upload goes on).
    if (m_sends.isBeforeSwitchRead(sequence))
        m_sends.takeBeforeSwitchRead(rules.parse(body));
    const bool inFlight = m_status.state().transfer.isTransferInFlight();
    if (rules.ignoresPayloadsWhileSending && inFlight)
        return;

    const ZozavParsedTone parsed = rules.parse(body);
    // A read that shows what the board shows has every edit made on the
    // board in it (an edit may still be on its way, or lost); taken before
    // the edits' check, which may send an edit again.
    const bool showsBoard = parsed.succeeded()
        && (!m_ampToneModel.isToneLoaded()
            || !AmpHeldTone::read(m_ampToneModel.toneName(), m_ampToneModel.effectSlots())
                    .differenceFrom(AmpHeldTone::read(parsed)));
    m_sends.noteAmpTone(parsed, showsBoard);
    // The reply to the read asked for after an upload's end shows whether
    // the amp took the tone.  Either way the board shows it whole: a
    // change reported by the amp before the upload may have reached the
    // board after it.  Where the amp holds another tone, that one is the new
    // undo baseline.
    const std::optional<ZozavSendCoordinator::ReadBack> readBack = m_sends.takeReadBack(sequence, parsed);
    if (readBack) {
        if (readBack->difference)
            setCaptureNextToneAsBaseline(true);
        else
            takeNextReadWhole();
    }
    if (parsed.succeeded() && m_reader.takeWholeRead(sequence))
        takeNextReadWhole();
    if (parsed.succeeded()) {
        QString name = parsed.name;
        if (rules.preservesLocalToneName && inFlight) {
            if (const std::optional<ZozavTonePayload> &pending = m_sends.pendingTonePayload()) {
                const QString local = pending->meta.name.trimmed();
                if (!local.isEmpty())
                    name = local;
            }
        }
        m_edits.checkAgainst(*parsed.effectSlots);
        const bool captured = m_captureNextToneAsBaseline;
        loadReadToneIntoModel(name, *parsed.effectSlots);
        if (captured) {
            setCaptureNextToneAsBaseline(false);
            keepNoiseGateOff();
        }
    }

    m_log.logEvent(QStringLiteral("decoder"), QStringLiteral("preset_parsed"),
        { { QStringLiteral("status"),
              parsed.succeeded() ? QStringLiteral("parsed") : QStringLiteral("dropped") },
            { QStringLiteral("effects"),
                QString::number(parsed.succeeded() ? parsed.effectSlots->size() : 0) } });

    // A tone that arrives while the blocks are still going out ends nothing:
    // the upload would stop half-written with the transfer left sending.
    if (parsed.succeeded() && inFlight && !m_status.state().transfer.isSending())
        m_sends.toneArrivedDuringSend(rules);
    const QList<ZozavBLEManagerEvent> events
        = ManagerState::payloadEvents(m_status.state().transfer, parsed.succeeded());
    for (const ZozavBLEManagerEvent &event : events)
        m_status.apply(event);
    if (readBack)
        m_sends.settleReadBack(*readBack);
    m_sends.followAmpTone(sequence, parsed);
    m_sends.checkLateChange(sequence, parsed);
    m_sends.offerDeferredSend();
}

void ZozavToneSync::keepNoiseGateOff()
{
    if (!m_noiseGate.isNoiseGateDisabled())
        return;
    const QList<AmpToneModel::EffectSlot> chain = m_ampToneModel.effectSlots();
    for (const AmpToneModel::EffectSlot &slot : chain) {
        for (qsizetype i = 0; i < slot.params.size(); ++i) {
            const float value = slot.params.at(i);
            const float wanted = ZozavNoiseGate::noiseGateValue(true, slot.dspId, i, value);
            if (wanted != value)
                m_edits.setParameter(EffectInfo::canonicalDspId(slot.dspId, slot.wireDspId), int(i), wanted);
        }
    }
}

void ZozavToneSync::noteAmpSwap(const QString &oldDspId)
{
    if (const std::optional<qsizetype> position = m_ampToneModel.indexOfSlot(oldDspId))
        m_ampChangedPositions.insert(*position);
}

void ZozavToneSync::takeNextReadWhole()
{
    for (qsizetype position = 0; position < chainLength; ++position)
        m_ampChangedPositions.insert(position);
}

void ZozavToneSync::loadReadToneIntoModel(const QString &name, const QList<AmpToneModel::EffectSlot> &chain)
{
    const bool capture = m_captureNextToneAsBaseline;
    if (!capture && !m_ampChangedPositions.isEmpty() && !m_ampToneModel.effectSlots().isEmpty()) {
        // A merge keeps the values held here wherever the effect is the same.
        // Where the amp itself swapped the effect, the values held here are
        // the old effect's, so the read is taken whole there.
        QList<AmpToneModel::EffectSlot> current = m_ampToneModel.effectSlots();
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
        m_ampToneModel.setEffectSlots(current);
    }
    m_ampChangedPositions.clear();
    m_ampToneModel.load(name, chain, capture);
}

void ZozavToneSync::loadSentToneIntoModel(const ZozavTonePayload &payload)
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
            effect.dspId = ZozavNoiseGate::noiseGateId();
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
    m_ampToneModel.load(name, chain, m_captureNextToneAsBaseline);
    setCaptureNextToneAsBaseline(false);
}

void ZozavToneSync::reset()
{
    m_ampToneModel.reset();
    m_ampChangedPositions.clear();
    setCaptureNextToneAsBaseline(true);
}
