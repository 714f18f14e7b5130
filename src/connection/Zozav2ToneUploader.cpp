// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Zozav2ToneUploader.h"

#include "Clock.h"
#include "ZozavAmpWriter.h"
#include "ZozavCommandCodes.h"
#include "ZozavPayloadPreparer.h"

#include <algorithm>
#include <utility>

namespace {

const QString modeChunkAcked = QStringLiteral("chunk_acked");
const QString modeDirect = QStringLiteral("direct");
const QString modeNonChunked = QStringLiteral("non_chunked");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString Zozav2ToneUploader::sendFailedText()
{
    return QStringLiteral("Tone send failed — Bluetooth Audio may be causing interference");
}

Zozav2ToneUploader::Zozav2ToneUploader(Clock &clock, ZozavAmpWriter &writer,
    const ZozavPayloadPreparer &preparer, Configuration configuration, ZozavMessageEncoder encoder,
    QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_writer(writer)
    , m_preparer(preparer)
    , m_configuration(configuration)
    , m_encoder(encoder)
    , m_chunkAckScheduler(clock)
    , m_postSendScheduler(clock)
    , m_toneSendWatchdogScheduler(clock)
{
}

Zozav2ToneUploader::Zozav2ToneUploader(
    Clock &clock, ZozavAmpWriter &writer, const ZozavPayloadPreparer &preparer)
    : Zozav2ToneUploader(clock, writer, preparer, Configuration {})
{
}

Zozav2ToneUploader::~Zozav2ToneUploader() = default;

void Zozav2ToneUploader::emitEvent(const QString &name, const Fields &fields)
{
    emit event(name, fields);
}

void Zozav2ToneUploader::sendPresetSwitch()
{
    m_writer.sendCommand(
        ZozavCommandCodes::appWrite, ZozavCommandCodes::presetSwitch, QByteArray::fromHex("007f"), false);
}

std::optional<QList<QByteArray>> Zozav2ToneUploader::encode(
    const ZozavTonePayload &payload, bool sharedSequence)
{
    const int chunkSize = m_configuration.toneChunkDataLimit;
    auto blocks = m_blockEncoder ? m_blockEncoder(payload, sharedSequence, chunkSize)
                                 : m_encoder.encodeToneBlocks(payload, sharedSequence, chunkSize);
    if (blocks && blocks->isEmpty())
        return std::nullopt;
    return blocks;
}

// --- Starting and writing ---

void Zozav2ToneUploader::startUpload(const ZozavTonePayload &payload,
    const std::optional<ToneReference> &reference, const ZozavAmpStrategy &strategy, int confirmingAttempts)
{
    m_pendingTonePayload = payload;
    m_pendingToneReference = reference;
    m_toneSendRetryCount = 0;
    m_extraAttempts = 0;
    m_unacknowledgedAttempts = 0;
    m_confirmingAttemptsNeeded = std::max(1, confirmingAttempts);
    m_confirmingAttempts = 0;
    m_repeatedAttempts = 0;
    m_uploadStrategy = strategy;
    m_awaitingReadBack = false;
    m_finalRead = false;
    m_writeRefusedAt.reset();
    m_classicSendPhase
        = strategy.usesPostSendHandshake ? ClassicSendPhase::idle : ClassicSendPhase::awaitingPresetAck;
    emitEvent(QStringLiteral("upload_started"),
        { { QStringLiteral("mode"), strategy.usesChunkAcks ? modeChunkAcked : modeDirect },
            { QStringLiteral("uses_post_send_handshake"), boolText(strategy.usesPostSendHandshake) } });
    if (!sendBlocks(m_preparer.preparePayloadForSend(payload), strategy)) {
        failUnencodable();
        return;
    }
    armWatchdog(strategy);
}

bool Zozav2ToneUploader::sendBlocks(const ZozavTonePayload &payload, const ZozavAmpStrategy &strategy)
{
    cancelPendingWorkItems();
    if (strategy.usesChunkAcks) {
        // Every block of the attempt carries the sequence byte the encoder
        // takes next, and so does each acknowledgement of them.
        m_zozav2UploadSequence.reset();
        if (!m_blockEncoder) {
            const quint8 next = m_encoder.sequence;
            m_zozav2UploadSequence
                = next >= ZozavMessageEncoder::firstSequence && next <= ZozavMessageEncoder::lastSequence
                ? next
                : ZozavMessageEncoder::firstSequence;
        }
        m_zozav2LastAckAt.reset();
        m_zozav2SwitchWritten = false;
        m_zozav2SwitchWrittenAgain = false;
        m_zozav2SwitchPauseOver = false;
        m_zozav2AwaitingBeforeSwitchRead = false;
        m_zozav2SwitchShows.reset();
        m_zozav2AmpChangedBeforeSwitch = false;
        m_zozav2Disturbed = false;
        auto blocks = encode(payload, true);
        if (!blocks)
            return false;
        m_zozav2PendingToneBlocks = std::move(*blocks);
        m_zozav2BlockCount = int(m_zozav2PendingToneBlocks.size());
        m_zozav2AcknowledgedBlocks = 0;
        m_zozav2OwedAckWaitOver = false;
        m_zozav2PresetSwitchPending = true;
        m_zozav2AwaitingChunkAck = false;
        m_zozav2ObservedChunkAck = false;
        m_zozav2PostSendStarted = false;
        if (m_configuration.readsBeforeSwitch) {
            // The amp's tone is not touched by the blocks, only by the
            // switch: it is read while they go, and shows whether the read
            // after the switch can tell if it was taken.
            m_zozav2AwaitingBeforeSwitchRead = true;
            m_zozav2BeforeSwitchReadAt = m_clock.elapsed();
            emit readBeforeSwitch();
        }
        sendNextChunkedBlock();
        return true;
    }

    auto encoded = encode(payload, false);
    if (!encoded)
        return false;
    const QList<QByteArray> blocks = std::move(*encoded);
    if (strategy.usesNonChunkedBlockAcks) {
        m_nonChunkedPendingToneBlocks = blocks;
        m_nonChunkedPresetSwitchDelay = strategy.nonChunkedPresetSwitchDelay;
        m_nonChunkedAwaitingChunkAck = false;
        sendNextNonChunkedBlock();
        return true;
    }

    const double interval = strategy.nonChunkedBlockInterval;
    const double delay = strategy.nonChunkedPresetSwitchDelay;
    if (interval == 0 && delay == 0) {
        for (const auto &block : blocks)
            m_writer.writeToAmp(block);
        sendPresetSwitch();
        emit transition(ZozavBLEManagerEvent::toneSendDispatched());
        return true;
    }

    for (qsizetype i = 0; i < blocks.size(); ++i)
        enqueueBlockWorkItem(
            double(i) * interval, [this, block = blocks.at(i)] { m_writer.writeToAmp(block); });
    enqueueBlockWorkItem(double(blocks.size()) * interval + delay, [this] {
        sendPresetSwitch();
        emit transition(ZozavBLEManagerEvent::toneSendDispatched());
    });
    return true;
}

void Zozav2ToneUploader::sendNextChunkedBlock()
{
    if (m_zozav2PendingToneBlocks.isEmpty()) {
        if (!m_zozav2PresetSwitchPending)
            return;
        // A slow amp acknowledges blocks well after they reached it: the
        // switch waits a while for acknowledgements still owed, so that it
        // follows every block and each acknowledgement counts.
        if (m_zozav2AcknowledgedBlocks < m_zozav2BlockCount && !m_zozav2OwedAckWaitOver) {
            if (!std::exchange(m_zozav2AwaitingOwedAcks, true))
                enqueueBlockWorkItem(m_configuration.owedAckWait, [this] {
                    m_zozav2AwaitingOwedAcks = false;
                    m_zozav2OwedAckWaitOver = true;
                    sendNextChunkedBlock();
                });
            return;
        }
        m_zozav2AwaitingOwedAcks = false;
        m_zozav2PresetSwitchPending = false;
        enqueueBlockWorkItem(m_configuration.presetSwitchDelay, [this] {
            m_zozav2SwitchPauseOver = true;
            const double left
                = m_zozav2BeforeSwitchReadAt + m_configuration.beforeSwitchReadWait - m_clock.elapsed();
            if (!m_zozav2AwaitingBeforeSwitchRead || left <= 0) {
                m_zozav2AwaitingBeforeSwitchRead = false;
                writeChunkedSwitch();
                return;
            }
            // The read's reply is awaited a little longer.
            enqueueBlockWorkItem(left, [this] {
                m_zozav2AwaitingBeforeSwitchRead = false;
                writeChunkedSwitch();
            });
        });
        return;
    }
    if (!m_writer.isWritePathReady())
        return; // the write path calls again once the link takes writes

    const QByteArray block = m_zozav2PendingToneBlocks.takeFirst();
    m_writer.writeToAmp(block);
    emitEvent(QStringLiteral("chunk_sent"),
        { { QStringLiteral("mode"), modeChunkAcked },
            { QStringLiteral("bytes"), QString::number(block.size()) },
            { QStringLiteral("remaining"), QString::number(m_zozav2PendingToneBlocks.size()) } });
    m_zozav2AwaitingChunkAck = true;
    m_zozav2BlockAcknowledged = false;
    m_chunkAckScheduler.schedule(m_configuration.chunkAckTimeout, [this] {
        // A missing acknowledgement only delays the next block; one that
        // comes later still counts for the attempt.
        if (m_zozav2AwaitingChunkAck) {
            m_zozav2AwaitingChunkAck = false;
            sendNextChunkedBlock();
        }
    });
}

void Zozav2ToneUploader::noteAmpBeforeSwitch(bool showsSwitch)
{
    if (!m_zozav2AwaitingBeforeSwitchRead)
        return;
    m_zozav2AwaitingBeforeSwitchRead = false;
    m_zozav2SwitchShows = showsSwitch;
    if (m_zozav2SwitchPauseOver)
        writeChunkedSwitch();
}

void Zozav2ToneUploader::noteAmpChanged()
{
    m_zozav2AmpChangedBeforeSwitch = true;
}

void Zozav2ToneUploader::writeChunkedSwitch()
{
    if (m_zozav2SwitchWritten)
        return;
    m_zozav2SwitchWritten = true;
    sendPresetSwitch();
    emit transition(ZozavBLEManagerEvent::toneSendDispatched());
    // The read after the attempt shows a lost switch only where the amp's
    // tone before it reads apart from the tone sent; elsewhere the switch
    // goes more than once.
    const bool seen = m_zozav2SwitchShows.value_or(false) && !m_zozav2AmpChangedBeforeSwitch;
    const int writes = seen ? 1 : std::max(1, m_configuration.unseenSwitchWrites);
    for (int repeat = 1; repeat < writes; ++repeat)
        enqueueBlockWorkItem(
            double(repeat) * m_configuration.switchRepeatInterval, [this] { sendPresetSwitch(); });
    const double afterSwitches = double(writes - 1) * m_configuration.switchRepeatInterval;
    enqueueBlockWorkItem(afterSwitches + m_configuration.postSendKickoffDelay, [this] {
        if (m_zozav2PostSendPhase == Zozav2PostSendPhase::idle && !m_zozav2PostSendStarted) {
            m_zozav2PostSendStarted = true;
            startLiveSync();
        }
    });
}

void Zozav2ToneUploader::sendNextNonChunkedBlock()
{
    if (m_nonChunkedPendingToneBlocks.isEmpty()) {
        const double delay = m_nonChunkedPresetSwitchDelay;
        m_nonChunkedPresetSwitchDelay = 0;
        enqueueBlockWorkItem(delay, [this] {
            sendPresetSwitch();
            emit transition(ZozavBLEManagerEvent::toneSendDispatched());
        });
        return;
    }

    const QByteArray block = m_nonChunkedPendingToneBlocks.takeFirst();
    m_writer.writeToAmp(block);
    emitEvent(QStringLiteral("chunk_sent"),
        { { QStringLiteral("mode"), modeNonChunked },
            { QStringLiteral("bytes"), QString::number(block.size()) },
            { QStringLiteral("remaining"), QString::number(m_nonChunkedPendingToneBlocks.size()) } });
    m_nonChunkedAwaitingChunkAck = true;
    m_chunkAckScheduler.schedule(m_configuration.chunkAckTimeout, [this] {
        if (m_nonChunkedAwaitingChunkAck) {
            m_nonChunkedAwaitingChunkAck = false;
            sendNextNonChunkedBlock();
        }
    });
}

void Zozav2ToneUploader::handleChunkAck(std::optional<quint8> sequence)
{
    if (m_nonChunkedAwaitingChunkAck) {
        m_chunkAckScheduler.cancel();
        m_nonChunkedAwaitingChunkAck = false;
        emitEvent(QStringLiteral("chunk_acknowledged"), { { QStringLiteral("mode"), modeNonChunked } });
        sendNextNonChunkedBlock();
        return;
    }
    // The acknowledgements carry nothing that tells one block of an attempt
    // from another, so they are counted: one of another attempt counts not,
    // nor does one that comes at the same moment as the last one counted
    // (a copy; the next block goes only a little after an acknowledgement,
    // so its own comes later), nor one after the preset switch.  A surplus
    // leaves the count short of proof as well: a copy came apart.
    // One of another attempt shows that a block of it reached the amp at
    // some time in this attempt, perhaps among this attempt's blocks (its
    // acknowledgement may come late).
    if (m_zozav2UploadSequence && sequence && *sequence != *m_zozav2UploadSequence) {
        if (m_zozav2BlockCount > 0)
            m_zozav2Disturbed = true;
        return;
    }
    const double now = m_clock.elapsed();
    if (m_zozav2BlockCount > 0 && !m_zozav2SwitchWritten && m_zozav2LastAckAt != now) {
        m_zozav2LastAckAt = now;
        ++m_zozav2AcknowledgedBlocks;
    }
    // The last one owed lets the preset switch go.
    if (m_zozav2AwaitingOwedAcks && m_zozav2AcknowledgedBlocks >= m_zozav2BlockCount) {
        sendNextChunkedBlock();
        return;
    }
    // The first acknowledgement while a block is out lets the next go.
    if (!m_zozav2AwaitingChunkAck || m_zozav2BlockAcknowledged)
        return;
    m_zozav2BlockAcknowledged = true;
    m_zozav2ObservedChunkAck = true;
    emitEvent(QStringLiteral("chunk_acknowledged"), { { QStringLiteral("mode"), modeChunkAcked } });
    m_chunkAckScheduler.schedule(m_configuration.chunkAckSettleDelay, [this] {
        m_zozav2AwaitingChunkAck = false;
        m_zozav2BlockAcknowledged = false;
        sendNextChunkedBlock();
    });
}

// --- Live sync (Zozav 2) ---

void Zozav2ToneUploader::startLiveSync()
{
    m_postSendScheduler.cancel();
    m_zozav2PostSendPhase = Zozav2PostSendPhase::awaitingLiveSync;
    m_writer.sendCommand(
        ZozavCommandCodes::appRequest, ZozavCommandCodes::liveSync, QByteArray::fromHex("01120001"), true);
    m_postSendScheduler.schedule(m_configuration.liveSyncTimeout, [this] {
        if (m_zozav2PostSendPhase == Zozav2PostSendPhase::awaitingLiveSync)
            liveSyncTimedOut();
    });
}

void Zozav2ToneUploader::finishUpload(bool scheduleRefresh)
{
    completeLiveSync(true, scheduleRefresh);
}

void Zozav2ToneUploader::handleLiveSyncReply()
{
    if (m_zozav2PostSendPhase == Zozav2PostSendPhase::awaitingLiveSync)
        finishUpload(true);
}

void Zozav2ToneUploader::resumeChunkedUpload()
{
    if (!m_zozav2AwaitingChunkAck)
        sendNextChunkedBlock();
}

void Zozav2ToneUploader::liveSyncTimedOut()
{
    // Without the reply nothing confirms that the amp took the tone, so this
    // is no clean operation; and the amp's chain must still be read, or the
    // old chain would go on showing under the new tone's name.
    completeLiveSync(false, true);
}

void Zozav2ToneUploader::completeLiveSync(bool clean, bool scheduleRefresh)
{
    m_postSendScheduler.cancel();
    m_zozav2PostSendPhase = Zozav2PostSendPhase::idle;
    m_toneSendWatchdogScheduler.cancel();
    const bool confirming = m_configuration.confirmsByReadBack && m_pendingTonePayload && m_uploadStrategy;
    if (!confirming && clean && m_toneSendRetryCount == 0)
        emit cleanOperation();
    emit transition(ZozavBLEManagerEvent::toneSendFinished());
    emitEvent(QStringLiteral("upload_finished"),
        { { QStringLiteral("mode"), modeChunkAcked },
            { QStringLiteral("refresh_scheduled"), boolText(scheduleRefresh || confirming) } });
    if (confirming) {
        const ZozavAmpStrategy strategy = *m_uploadStrategy;
        awaitReadBack(strategy, postUploadRefreshDelay, true);
        return;
    }
    reset();
    emit readyForNext(scheduleRefresh ? std::optional<double>(postUploadRefreshDelay) : std::nullopt);
}

// --- Acknowledgements of the preset switch and the tone read back ---

void Zozav2ToneUploader::handlePresetAck(const ZozavAmpStrategy &strategy)
{
    if (strategy.usesPostSendHandshake || m_classicSendPhase != ClassicSendPhase::awaitingPresetAck)
        return;
    // From here the upload waits for the amp's tone without a deadline.
    m_classicSendPhase = ClassicSendPhase::awaitingTonePayload;
    m_toneSendWatchdogScheduler.cancel();
}

void Zozav2ToneUploader::handlePresetSwitchAcknowledged(const ZozavAmpStrategy &strategy)
{
    if (!strategy.completesOnPresetSwitchAck)
        return;
    m_toneSendWatchdogScheduler.cancel();
    const bool confirming = m_configuration.confirmsByReadBack && m_pendingTonePayload;
    if (!confirming && m_toneSendRetryCount == 0)
        emit cleanOperation();
    emit transition(ZozavBLEManagerEvent::toneSendFinished());
    if (confirming) {
        // A model that reads nothing back after the switch is read all the same.
        awaitReadBack(strategy, strategy.postSendRefreshDelay.value_or(postUploadRefreshDelay), true);
        return;
    }
    reset();
    emit readyForNext(strategy.postSendRefreshDelay);
}

void Zozav2ToneUploader::handleTonePayloadReceived(const ZozavAmpStrategy &strategy)
{
    if (strategy.usesPostSendHandshake)
        return;
    m_toneSendWatchdogScheduler.cancel();
    const bool confirming = m_configuration.confirmsByReadBack && m_pendingTonePayload;
    if (!confirming && m_toneSendRetryCount == 0)
        emit cleanOperation();
    if (confirming) {
        // That tone may have left the amp before the switch: it is read again.
        // The caller offers the waiting tone.
        awaitReadBack(strategy, postUploadRefreshDelay, false);
        return;
    }
    reset();
}

// --- Work items and resets ---

void Zozav2ToneUploader::enqueueBlockWorkItem(double after, std::function<void()> action)
{
    if (m_workItemsInUse == m_workItems.size())
        m_workItems.push_back(std::make_unique<ZozavSingleShotScheduler>(m_clock));
    // The timers belong to this uploader and die with it, so an action never
    // runs without its uploader.
    m_workItems[m_workItemsInUse++]->schedule(after, std::move(action));
}

void Zozav2ToneUploader::cancelPendingWorkItems()
{
    for (std::size_t i = 0; i < m_workItemsInUse; ++i)
        m_workItems[i]->cancel();
    m_workItemsInUse = 0;
    m_chunkAckScheduler.cancel();
    m_postSendScheduler.cancel();
    m_zozav2PendingToneBlocks.clear();
    m_zozav2AwaitingChunkAck = false;
    m_zozav2BlockAcknowledged = false;
    m_zozav2PresetSwitchPending = false;
    m_zozav2AwaitingOwedAcks = false;
    m_zozav2AwaitingBeforeSwitchRead = false;
    m_zozav2SwitchPauseOver = false;
    m_zozav2PostSendStarted = false;
    m_zozav2PostSendPhase = Zozav2PostSendPhase::idle;
    m_nonChunkedPendingToneBlocks.clear();
    m_nonChunkedAwaitingChunkAck = false;
    m_nonChunkedPresetSwitchDelay = 0;
}

void Zozav2ToneUploader::reset()
{
    cancelPendingWorkItems();
    m_pendingTonePayload.reset();
    m_pendingToneReference.reset();
    m_classicSendPhase = ClassicSendPhase::idle;
    m_toneSendRetryCount = 0;
    m_toneSendWatchdogScheduler.cancel();
    m_uploadStrategy.reset();
    m_awaitingReadBack = false;
    m_finalRead = false;
    m_zozav2BlockCount = 0;
    m_zozav2AcknowledgedBlocks = 0;
    m_zozav2UploadSequence.reset();
    m_zozav2LastAckAt.reset();
    m_zozav2SwitchWritten = false;
    m_zozav2Disturbed = false;
    m_extraAttempts = 0;
    m_unacknowledgedAttempts = 0;
    m_confirmingAttemptsNeeded = 1;
    m_confirmingAttempts = 0;
    m_repeatedAttempts = 0;
    m_writeRefusedAt.reset();
}

void Zozav2ToneUploader::cancelAll()
{
    reset();
}
