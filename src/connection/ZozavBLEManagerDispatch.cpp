// Everything the amp notifies: intake, routing by command and sub-command,
// and the changes made on the amp itself.

#include "Clock.h"
#include "EffectInfo.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavCommandCodes.h"
#include "ZozavMessageCursor.h"
#include "ZozavMessageDecoder.h"

#include <QHash>

#include <cmath>

namespace Codes = ZozavCommandCodes;

namespace {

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

void ZozavBLEManager::handleValueUpdate(const ZozavGattCharacteristicRef &characteristic)
{
    if (characteristic->uuid() != QLatin1String(notifyCharacteristicUuid))
        return;
    const std::optional<QByteArray> &value = characteristic->value();
    if (!value)
        return;
    m_lastInboundNotifyAt = m_clock.elapsed();
    handleNotifyData(*value);
}

void ZozavBLEManager::handleNotifyData(const QByteArray &bytes)
{
    setHasReceivedAnyData(true);
    if (!m_state.ampContactMade)
        apply(ZozavBLEManagerEvent::ampFirstDataReceived());
    const bool wasReassembling = m_decoder->isReassembling();
    m_decoder->append(bytes);
    // One command at a time, each to its end, in arrival order.  A handler
    // that ends the link drops whatever the decoder still held.
    const quint64 link = m_linkGeneration;
    const QList<ZozavCommand> commands = m_decoder->takePendingMessages();
    for (const ZozavCommand &command : commands) {
        if (m_linkGeneration != link)
            return;
        dispatch(command);
    }
    if (m_linkGeneration != link)
        return;
    if (wasReassembling && !m_decoder->isReassembling())
        resumePendingRefreshAfterResponse();
    if (m_linkGeneration != link)
        return;
    // A read under way is looked at again once it has gone quiet.
    if (m_decoder->isReassembling()) {
        if (const std::optional<double> last = m_decoder->lastChunkReceivedAt())
            armStaleReadCheck(*last);
    } else if (!m_pendingToneRefreshSequence) {
        m_staleReadCheckScheduler.cancel();
    }
}

void ZozavBLEManager::dispatch(const ZozavCommand &command)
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
            m_toneUploader->handleChunkAck();
            return;
        case Codes::replaceEffect:
            handleAmpEffectSwap(command.data);
            return;
        case Codes::toggleEffect:
            handleAmpEffectToggle(command.data);
            return;
        case Codes::liveSync:
            handleLiveSyncReply();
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
        handleLiveSyncReply();
        return;
    case Codes::tone:
        if (isAmpMessage)
            handleTonePayload(command.data, command.sequence);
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
        if (isAmpMessage) {
            // A preset chosen on the amp is a tone of its own: it is read
            // whole (no merge with the values held here), it becomes the
            // undo baseline, and the tone last sent from here is no longer
            // what the amp plays.
            setCaptureNextToneAsBaseline(true);
            setCurrentTone(std::nullopt);
            scheduleToneRefresh(0.25);
        } else {
            handlePresetSwitchAck();
        }
        return;
    default:
        return;
    }
}

void ZozavBLEManager::handleLiveSyncReply()
{
    if (m_toneUploader->zozav2PostSendPhase() == Zozav2ToneUploader::Zozav2PostSendPhase::awaitingLiveSync)
        m_toneUploader->finishUpload(true);
}

void ZozavBLEManager::handleSerialNumber(const QByteArray &body)
{
    ZozavMessageCursor cursor(body);
    setSerialNumber(zozavReadPrefixedString(cursor));
}

void ZozavBLEManager::handleAmpParameterChange(const QByteArray &body)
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
    apply(ZozavBLEManagerEvent::hardwareParamChangeReceived(*dspId, *index, *value));
    m_ampToneModel->setParameter(*dspId, *index, *value);
}

void ZozavBLEManager::handleEditAcknowledgement()
{
    const ZozavAmpStrategy &rules = strategy();
    if (rules.tracksDeltaAcks && m_state.transfer.isTransferInFlight()) {
        handleDeltaAck();
        return;
    }
    if (const std::optional<double> delay = rules.hardwareChangeRefreshDelay)
        scheduleToneRefresh(*delay);
}

void ZozavBLEManager::handleAmpEffectToggle(const QByteArray &body)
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
    apply(ZozavBLEManagerEvent::hardwareEffectToggledReceived(*dspId, *active));
    m_ampToneModel->setActive(*dspId, *active);
}

void ZozavBLEManager::handleAmpEffectSwap(const QByteArray &body)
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
    apply(ZozavBLEManagerEvent::hardwareEffectSwappedReceived(*oldDspId, *newDspId));
    if (const std::optional<qsizetype> position = m_ampToneModel->indexOfSlot(*oldDspId))
        m_ampChangedPositions.insert(*position);
    m_ampToneModel->applyAmpEffectChange(*oldDspId, *newDspId);
    setCurrentTone(std::nullopt);
    const auto label = ampCategoryLabelByAmpID().constFind(*newDspId);
    if (label != ampCategoryLabelByAmpID().constEnd())
        m_ampToneModel->setToneName(*label);
    // The slot still holds the old effect's values: the amp's own values
    // for the new effect are read back shortly.
    scheduleToneRefresh(0.25);
}

void ZozavBLEManager::handleDeltaAck()
{
    if (m_zozav2PendingDeltaAckCount >= 1)
        --m_zozav2PendingDeltaAckCount;
    if (m_zozav2DeltaDispatchFinished && m_zozav2PendingDeltaAckCount == 0
        && !m_zozav2DeltaRefreshScheduled) {
        m_zozav2DeltaRefreshScheduled = true;
        scheduleToneRefresh(0.5);
    }
}

void ZozavBLEManager::handlePresetSwitchAck()
{
    if (!m_state.transfer.isAwaitingPresetAck()) {
        // The amp switched on a request that no upload waits for (a late
        // or second acknowledgement): what it plays now is read again, and
        // taken whole.  A read taken before it may show the tone from before
        // the switch, so it no longer tells whether an upload arrived.
        m_readBackSequence.reset();
        readNextRequestWhole();
        scheduleToneRefresh(2.0);
        return;
    }
    const ZozavAmpStrategy &rules = strategy();
    if (rules.completesOnPresetSwitchAck) {
        if (const std::optional<ZozavTonePayload> &pending = m_toneUploader->pendingTonePayload())
            loadSentToneIntoModel(preparePayloadForSend(*pending));
    }
    apply(ZozavBLEManagerEvent::toneSendPresetAckReceived());
    m_toneUploader->handlePresetAck(rules);
    if (rules.completesOnPresetSwitchAck)
        m_toneUploader->handlePresetSwitchAcknowledged(rules);
}
