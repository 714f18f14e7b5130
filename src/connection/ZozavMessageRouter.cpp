// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageRouter.h"

#include "AmpToneModel.h"
#include "EffectInfo.h"
#include "ManagerStatus.h"
#include "ZozavCommandCodes.h"
#include "ZozavConnectedAmp.h"
#include "ZozavMessageCursor.h"
#include "ZozavMessageDecoder.h"
#include "ZozavNoiseGate.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"
#include "ZozavToneSync.h"

#include <QHash>

#include <cmath>

namespace Codes = ZozavCommandCodes;

namespace {

// A preset chosen on the amp is read this much later.
constexpr double presetChosenReadDelay = 0.25;
// The amp's own values for an effect swapped on it are read this much later.
constexpr double ampSwapReadDelay = 0.25;
// A preset-switch acknowledgement that no upload waits for makes the amp's
// tone be read this much later.
constexpr double unexpectedPresetSwitchReadDelay = 2.0;
// The last acknowledgement of the changes sent during an upload makes the
// amp's tone be read this much later.
constexpr double deltaAckReadDelay = 0.5;

// The label the amp gives a tone after an amp effect is chosen on it.
const QHash<QString, QString> &ampCategoryLabelByAmpID()
{
    static const QHash<QString, QString> labels = {
        { QStringLiteral("Twin"), QStringLiteral("Clean") },
        { QStringLiteral("GK800"), QStringLiteral("Bass") },
        { QStringLiteral("FatAcousticV2"), QStringLiteral("Acoustic") },
        { QStringLiteral("TwoStoneSP50"), QStringLiteral("Glassy") },
        { QStringLiteral("OverDrivenJM45"), QStringLiteral("Crunch") },
        { QStringLiteral("AmericanHighGain"), QStringLiteral("Hi-Gain") },
        { QStringLiteral("EVH"), QStringLiteral("Metal") },
    };
    return labels;
}

// Whether a parameter value reported by the amp can be a knob position:
// finite, from 0 to 1 (to 1.2 for the level of the six-band equalisers),
// with a little room for rounding on the amp.
bool isPlausibleParameterValue(const QString &dspId, int index, float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return false;
    const QString canonical = EffectInfo::canonicalDspId(dspId);
    const bool isEqualiserLevel
        = index == 6 && (canonical == QLatin1String("GuitarEQ6") || canonical == QLatin1String("BassEQ6"));
    return value <= (isEqualiserLevel ? 1.201f : 1.001f);
}

} // namespace

ZozavMessageRouter::ZozavMessageRouter(ManagerStatus &status, ZozavMessageDecoder &decoder,
    AmpToneModel &ampToneModel, const ZozavConnectedAmp &amp, ZozavToneReader &reader, ZozavToneSync &sync,
    ZozavSendCoordinator &sends, const ZozavNoiseGate &noiseGate, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_decoder(decoder)
    , m_ampToneModel(ampToneModel)
    , m_amp(amp)
    , m_reader(reader)
    , m_sync(sync)
    , m_sends(sends)
    , m_noiseGate(noiseGate)
{
}

void ZozavMessageRouter::handleNotifyData(const QByteArray &bytes)
{
    m_reader.noteNotification();
    if (!m_status.state().ampContactMade)
        m_status.apply(ZozavBLEManagerEvent::ampFirstDataReceived());
    const bool wasReassembling = m_decoder.isReassembling();
    m_decoder.append(bytes);
    // One command at a time, each to its end, in arrival order.  A handler
    // that ends the link drops whatever the decoder still held.
    const quint64 link = m_generation;
    const QList<ZozavCommand> commands = m_decoder.takePendingMessages();
    for (const ZozavCommand &command : commands) {
        if (m_generation != link)
            return;
        dispatch(command);
    }
    if (m_generation != link)
        return;
    m_reader.notificationHandled(wasReassembling);
}

void ZozavMessageRouter::dispatch(const ZozavCommand &command)
{
    const quint8 cmd = command.cmd;
    const quint8 sub = command.sub;
    const bool isAck = cmd == Codes::ampAck || cmd == Codes::ampAckAlt;
    const bool isAmpMessage = cmd == Codes::ampMessage;

    if (isAmpMessage && sub == Codes::serialNumber) {
        handleSerialNumber(command.data);
        return;
    }
    if (isAck) {
        switch (sub) {
        case Codes::tone:
            m_sends.handleChunkAck(command.sequence);
            return;
        case Codes::replaceEffect:
            handleAmpEffectSwap(command.data);
            return;
        case Codes::toggleEffect:
            handleAmpEffectToggle(command.data);
            return;
        case Codes::liveSync:
            m_sends.handleLiveSyncReply();
            return;
        case Codes::parameterChanged:
            handleAmpParameterChange(command.data);
            return;
        case Codes::presetSwitch:
            handlePresetSwitchAck();
            return;
        default:
            return;
        }
    }
    switch (sub) {
    case Codes::ignored:
        return;
    case Codes::liveSync:
        m_sends.handleLiveSyncReply();
        return;
    case Codes::tone:
        if (isAmpMessage)
            m_sync.handleTonePayload(command.data, command.sequence);
        return;
    case Codes::replaceEffect:
        handleAmpEffectSwap(command.data);
        return;
    case Codes::toggleEffect:
        handleAmpEffectToggle(command.data);
        return;
    case Codes::parameterChanged:
        handleAmpParameterChange(command.data);
        return;
    case Codes::presetSwitch:
        if (isAmpMessage)
            handlePresetChosenOnAmp();
        else
            handlePresetSwitchAck();
        return;
    default:
        return;
    }
}

void ZozavMessageRouter::setSerialNumber(const std::optional<QString> &serial)
{
    if (m_serialNumber == serial)
        return;
    m_serialNumber = serial;
    emit serialNumberChanged();
}

void ZozavMessageRouter::handleSerialNumber(const QByteArray &body)
{
    ZozavMessageCursor cursor(body);
    setSerialNumber(zozavReadPrefixedString(cursor));
}

void ZozavMessageRouter::handleAmpParameterChange(const QByteArray &body)
{
    ZozavMessageCursor cursor(body);
    const std::optional<QString> dspId = zozavReadPrefixedString(cursor);
    if (!dspId)
        return;
    const std::optional<quint8> index = zozavReadByte(cursor);
    if (!index)
        return;
    const std::optional<float> value = zozavReadFloat(cursor);
    if (!value || !isPlausibleParameterValue(*dspId, *index, *value))
        return;
    m_status.apply(ZozavBLEManagerEvent::hardwareParamChangeReceived(*dspId, *index, *value));
    m_ampToneModel.setParameter(*dspId, *index, *value);
    m_sends.ampReportedChange();
}

void ZozavMessageRouter::handleEditAcknowledgement()
{
    const ZozavAmpStrategy &rules = m_amp.strategy();
    if (rules.tracksDeltaAcks && m_status.state().transfer.isTransferInFlight()) {
        handleDeltaAck();
        return;
    }
    if (const std::optional<double> delay = rules.hardwareChangeRefreshDelay)
        m_reader.scheduleToneRefresh(*delay);
}

void ZozavMessageRouter::handleAmpEffectToggle(const QByteArray &body)
{
    if (body.isEmpty()) {
        handleEditAcknowledgement();
        return;
    }
    ZozavMessageCursor cursor(body);
    const std::optional<QString> dspId = zozavReadPrefixedString(cursor);
    if (!dspId)
        return;
    const std::optional<bool> active = zozavReadBool(cursor);
    if (!active)
        return;
    m_status.apply(ZozavBLEManagerEvent::hardwareEffectToggledReceived(*dspId, *active));
    m_ampToneModel.setActive(*dspId, *active);
    m_sends.ampReportedChange();
}

void ZozavMessageRouter::handleAmpEffectSwap(const QByteArray &body)
{
    if (body.isEmpty()) {
        handleEditAcknowledgement();
        return;
    }
    ZozavMessageCursor cursor(body);
    const std::optional<QString> oldDspId = zozavReadPrefixedString(cursor);
    if (!oldDspId)
        return;
    const std::optional<QString> newDspId = zozavReadPrefixedString(cursor);
    if (!newDspId)
        return;
    m_status.apply(ZozavBLEManagerEvent::hardwareEffectSwappedReceived(*oldDspId, *newDspId));
    m_sync.noteAmpSwap(*oldDspId);
    m_ampToneModel.applyAmpEffectChange(*oldDspId, *newDspId);
    m_sends.setCurrentTone(std::nullopt);
    m_sends.ampReportedChange();
    const auto label = ampCategoryLabelByAmpID().constFind(*newDspId);
    if (label != ampCategoryLabelByAmpID().constEnd())
        m_ampToneModel.setToneName(*label);
    // The slot still holds the old effect's values: the amp's own values
    // for the new effect are read back shortly.
    m_reader.scheduleToneRefresh(ampSwapReadDelay);
}

void ZozavMessageRouter::handlePresetChosenOnAmp()
{
    // A preset chosen on the amp is a tone of its own: it is read whole (no
    // merge with the values held here), it becomes the undo baseline, and
    // the tone last sent from here is no longer what the amp plays.  Unless
    // the player chose it just before a send's switch and its report came
    // after the send was confirmed: then the read shows the tone sent, and
    // the board names it again.
    m_sync.setCaptureNextToneAsBaseline(true);
    m_sends.setCurrentTone(std::nullopt);
    m_sends.ampReportedChange();
    m_reader.scheduleToneRefresh(presetChosenReadDelay);
}

void ZozavMessageRouter::handleDeltaAck()
{
    if (m_zozav2PendingDeltaAckCount >= 1)
        --m_zozav2PendingDeltaAckCount;
    if (m_zozav2DeltaDispatchFinished && m_zozav2PendingDeltaAckCount == 0
        && !m_zozav2DeltaRefreshScheduled) {
        m_zozav2DeltaRefreshScheduled = true;
        m_reader.scheduleToneRefresh(deltaAckReadDelay);
    }
}

void ZozavMessageRouter::handlePresetSwitchAck()
{
    if (!m_status.state().transfer.isAwaitingPresetAck()) {
        // The amp switched on a request that no upload waits for (a late
        // or second acknowledgement): what it plays now is read again, and
        // taken whole.
        m_sends.handleUnexpectedPresetSwitch();
        m_reader.readNextRequestWhole();
        m_reader.scheduleToneRefresh(unexpectedPresetSwitchReadDelay);
        return;
    }
    const ZozavAmpStrategy &rules = m_amp.strategy();
    if (rules.completesOnPresetSwitchAck) {
        if (const std::optional<ZozavTonePayload> &pending = m_sends.pendingTonePayload())
            m_sync.loadSentToneIntoModel(m_noiseGate.preparePayloadForSend(*pending));
    }
    m_status.apply(ZozavBLEManagerEvent::toneSendPresetAckReceived());
    m_sends.handlePresetSwitchAcknowledged(rules);
}

void ZozavMessageRouter::reset()
{
    ++m_generation;
    setSerialNumber(std::nullopt);
}
