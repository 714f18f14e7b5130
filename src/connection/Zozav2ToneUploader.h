// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneReference.h"
#include "ZozavAmpStrategy.h"
#include "ZozavBLEManagerEvent.h"
#include "ZozavMessageEncoder.h"
#include "ZozavSingleShotScheduler.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class ZozavAmpWriter;
class ZozavPayloadPreparer;

// Sends one whole tone to the connected amp and sees the transfer through:
// the tone is encoded into blocks, written in the way the amp model's strategy
// asks for (one block per acknowledgement, all at once or paced), followed by
// the preset switch, and the upload ends on the amp's preset-switch
// acknowledgement, on its tone read back, or (Zozav 2) on a live-sync
// handshake.  With confirmation by read back, that end is followed by a read
// of the amp's tone, and the upload is over only when it shows the tone sent;
// a tone not held is a failed attempt.  A watchdog per attempt retries the
// whole send a few times and then reports failure.
//
// Bytes go out through the writer; each attempt's tone is prepared by the
// preparer; everything else the uploader has to say goes out as signals.  All
// timing runs on the given clock.  Main thread only.
class Zozav2ToneUploader : public QObject
{
    Q_OBJECT

public:
    struct Configuration
    {
        // Tone-body bytes per chunk.
        int toneChunkDataLimit = 128;
        // Chunk-acked mode: pause after the last block before the preset switch.
        double presetSwitchDelay = 0.5;
        // Chunk-acked mode: pause after the preset switch before the live sync.
        double postSendKickoffDelay = 0.15;
        // Longest wait for one block's acknowledgement before the next goes anyway.
        double chunkAckTimeout = 0.6;
        // Longest wait for the live-sync reply.
        double liveSyncTimeout = 1.0;
        // An upload is over only once the amp's tone, read back after the
        // end that the strategy prescribes, shows the tone sent (see
        // handleReadBack).  Off, that end is the upload's end.
        bool confirmsByReadBack = false;
        // Chunk-acked mode: pause after a block's acknowledgement before the
        // next block, in which a copy of that acknowledgement still on its
        // way arrives while no block waits for one, and so counts for none.
        double chunkAckSettleDelay = 0.05;
        // Chunk-acked mode: the amp acknowledges no preset switch there, and
        // each switch may reload its preset, audibly.  With readsBeforeSwitch
        // the amp's tone is read as the blocks go (they do not touch it; the
        // switch does): where that read shows the amp's tone apart from the
        // tone sent, the read after the switch shows whether it was taken,
        // and the switch goes once (once more where that read shows the amp
        // without the tone).  Where no read can tell the two apart, or that
        // read stays unanswered for beforeSwitchReadWait after it was asked,
        // a lost switch would go unseen: there it is written this many
        // times, switchRepeatInterval apart (a switch that is taken once
        // more changes nothing).
        bool readsBeforeSwitch = false;
        double beforeSwitchReadWait = 0;
        int unseenSwitchWrites = 1;
        // Chunk-acked mode: attempts the amp's read shows as taken but whose
        // acknowledgements fell short are made again this many times beyond
        // the strategy's retries.
        int unacknowledgedAttempts = 3;
        // Chunk-acked mode: the blocks of an attempt after the first go this
        // long after the attempt before ended, once that one's stragglers
        // have reached the amp.
        double chunkRetryPause = 0;
        double switchRepeatInterval = 0.05;
        // Chunk-acked mode: the longest the preset switch waits, after the
        // last block's own wait, for acknowledgements still owed (0: not at
        // all).
        double owedAckWait = 0;
        // With confirmation by read back, the last attempt that ends without
        // a read of the amp's tone is not yet a failure: the amp is read
        // once, and this long is left for that read (one reply found lost
        // and asked again) before the send fails.
        double finalReadTimeout = 7.0;
    };

    enum class ClassicSendPhase { idle, awaitingPresetAck, awaitingTonePayload };
    enum class Zozav2PostSendPhase { idle, awaitingLiveSync };
    // What the tone read back settled: the upload is over, goes out again,
    // or failed for good; or nothing, when no upload waited for it.
    // Or the amp is sent the preset switch once more and read again.
    enum class ReadBackResult { ignored, confirmed, retrying, failed, switchedAgain };

    using Fields = QMap<QString, QString>;
    // Turns a tone into ready-to-write blocks; nothing when the tone cannot
    // be written.
    using BlockEncoder = std::function<std::optional<QList<QByteArray>>(
        const ZozavTonePayload &, bool sharedSequence, int chunkSize)>;

    // After a reply to the live sync, or without one, the amp's tone is read
    // this long after the upload ends.
    static constexpr double postUploadRefreshDelay = 0.25;

    // The `lastError` text of an upload that failed after its retries.
    static QString sendFailedText();
    // See handleWriteRefused().
    static constexpr double writeRefusalSettleDelay = 0.5;

    // Tones are encoded with `encoder` (its sequence byte numbers the
    // uploads, apart from the writer's own single commands).
    Zozav2ToneUploader(Clock &clock, ZozavAmpWriter &writer, const ZozavPayloadPreparer &preparer,
        Configuration configuration, ZozavMessageEncoder encoder = {}, QObject *parent = nullptr);
    // With the default configuration and an encoder whose sequence starts at 1.
    Zozav2ToneUploader(Clock &clock, ZozavAmpWriter &writer, const ZozavPayloadPreparer &preparer);
    ~Zozav2ToneUploader() override;

    // Replaces the tone-block writer.
    void setBlockEncoder(BlockEncoder encoder) { m_blockEncoder = std::move(encoder); }

    // Starts sending a tone.  The strategy is copied.  `confirmingAttempts`:
    // in chunk-acked mode with confirmation by read back, how many attempts
    // must each be acknowledged in full and read as the tone before the
    // upload is done (more than one where a read cannot tell the tone from
    // the one the amp held: a lost block can hide behind a copy of another
    // block's acknowledgement that came apart, and another attempt is
    // unlikely to be fooled the same way).
    void startUpload(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference,
        const ZozavAmpStrategy &strategy, int confirmingAttempts = 1);
    // A block acknowledgement (command 0x04 or 0x05, sub-command 0x01),
    // with the sequence byte it carries.
    void handleChunkAck(std::optional<quint8> sequence = std::nullopt);
    // Chunk-acked mode: writes the next block.
    void sendNextChunkedBlock();
    // The link takes writes again: a chunk-acked upload that waits for no
    // acknowledgement writes its next block.
    void resumeChunkedUpload();
    // The preset-switch acknowledgement (sub-command 0x38): first this ...
    void handlePresetAck(const ZozavAmpStrategy &strategy);
    // ... then this, for the same acknowledgement.
    void handlePresetSwitchAcknowledged(const ZozavAmpStrategy &strategy);
    // The amp's tone arrived after a send.
    void handleTonePayloadReceived(const ZozavAmpStrategy &strategy);
    // The live-sync reply (Zozav 2) ends the upload; with `scheduleRefresh`
    // the amp's tone is read 0.25 s later unless a waiting tone goes out.
    void finishUpload(bool scheduleRefresh);
    // The amp answered a live-sync request: the upload ends if it waited for
    // that answer.
    void handleLiveSyncReply();
    // Chunk-acked mode: the read asked for before the preset switch came,
    // and shows the amp's tone apart from the tone sent (`showsSwitch`) or
    // not; the switch goes now if its pause is over.
    void noteAmpBeforeSwitch(bool showsSwitch);
    // The amp reported a change of its own (a preset chosen on it, an edit):
    // a read before the switch may show the amp from before that.
    void noteAmpChanged();
    // The amp's tone, read back while the upload waits for it, holds the
    // tone sent or not.  A tone not held counts as a failed attempt, as
    // does, in chunk-acked mode, an attempt whose blocks were not each
    // acknowledged (the amp keeps no tone of which a block is missing, and
    // its reply there is too short to show it): the upload goes out again
    // while the strategy's retries last, and fails after that.  In
    // chunk-acked mode, after an attempt whose blocks were each
    // acknowledged, a tone not held gets one more preset switch first (the
    // amp does not acknowledge the switch there, so a lost one shows only
    // here), and the amp is read again.
    ReadBackResult handleReadBack(bool holdsTone);
    // The platform refused a write while an upload is under way: bytes of
    // the attempt are lost, so the attempt failed, and the next one goes (or
    // the upload fails when none is left).  Refusals within
    // writeRefusalSettleDelay of that one are of the same failed attempt
    // and count no further.  Gives whether an upload was under way.
    bool handleWriteRefused();
    // Drops the upload in progress (end of a link).
    void cancelAll();

    const Configuration &configuration() const { return m_configuration; }
    // The upload in progress, as handed in (before preparation).
    const std::optional<ZozavTonePayload> &pendingTonePayload() const { return m_pendingTonePayload; }
    const std::optional<ToneReference> &pendingToneReference() const { return m_pendingToneReference; }
    // The upload has reached the end its strategy prescribes and waits to
    // see its tone read back from the amp.
    bool isAwaitingReadBack() const { return m_awaitingReadBack; }

    // Where the upload stands, for this class's tests.
    ClassicSendPhase classicSendPhase() const { return m_classicSendPhase; }
    Zozav2PostSendPhase zozav2PostSendPhase() const { return m_zozav2PostSendPhase; }
    bool zozav2ObservedChunkAck() const { return m_zozav2ObservedChunkAck; }
    int toneSendRetryCount() const { return m_toneSendRetryCount; }
    // Chunk-acked mode: the last attempt had as many acknowledgements as
    // blocks before its preset switch (copies left out, late ones counted),
    // and no block of another attempt was seen arriving among them.
    bool allChunksAcknowledged() const
    {
        return m_zozav2BlockCount > 0 && m_zozav2AcknowledgedBlocks == m_zozav2BlockCount
            && !m_zozav2Disturbed;
    }
    // The retries are spent and the amp's tone is read once before the send
    // is named failed.
    bool isFinalRead() const { return m_finalRead; }
    const ZozavMessageEncoder &encoder() const { return m_encoder; }

signals:
    // For the state machine: toneSendDispatched, toneSendFinished,
    // toneSendTimedOut, or toneSendStarted when a confirmed upload starts over.
    void transition(const ZozavBLEManagerEvent &event);
    // The amp's tone is to be read after `delay` seconds.
    void scheduleRefresh(double delay);
    // Chunk-acked mode: the amp's tone is to be read now, before the preset
    // switch (see noteAmpBeforeSwitch).
    void readBeforeSwitch();
    // The line is free for the next tone: a waiting send may go now; without
    // one, the amp's tone is read after `readAfter` seconds (not at all when
    // none is given).
    void readyForNext(std::optional<double> readAfter);
    // A transfer failed after its retries ...
    void desynced();
    // ... or succeeded at the first attempt.
    void cleanOperation();
    // An upload that had reached its end goes out again because the amp was
    // not seen to hold the tone.
    void resending();
    // The upload failed for good; `errorText` says why, for the user.
    void failed(const QString &errorText);
    // One diagnostic event (filed under "transfer").
    void event(const QString &name, const Fields &fields);

private:
    bool sendBlocks(const ZozavTonePayload &payload, const ZozavAmpStrategy &strategy);
    void sendNextNonChunkedBlock();
    void startLiveSync();
    void liveSyncTimedOut();
    void completeLiveSync(bool clean, bool scheduleRefresh);
    void sendPresetSwitch();
    // Chunk-acked mode: the attempt's preset switch, once per attempt, and
    // the live sync after it.
    void writeChunkedSwitch();
    // The end the strategy prescribes has come: with confirmation by read
    // back, the upload now waits for its tone to be read, within one
    // attempt's time; a read is asked for after `refreshDelay` (unless a
    // waiting tone, offered first, takes the upload's place).
    void awaitReadBack(const ZozavAmpStrategy &strategy, std::optional<double> refreshDelay, bool offerNext);
    void armWatchdog(const ZozavAmpStrategy &strategy, std::optional<double> timeout = std::nullopt);
    // The last attempt ended without a read that shows whether the amp holds
    // the tone: the amp is read once more before the send fails.
    void startFinalRead(const ZozavAmpStrategy &strategy);
    // Whether a read of the amp's tone can show that it holds the tone.
    bool readCanConfirm(const ZozavAmpStrategy &strategy) const;
    // The strategy's retries are used up (attempts beyond them not counted).
    bool retriesSpent(const ZozavAmpStrategy &strategy) const;
    void handleWatchdogTimeout(const ZozavAmpStrategy &strategy);
    // A failed attempt: the next one (true), or the failure when none is left.
    bool retryOrFail(const ZozavAmpStrategy &strategy, const QString &reason);
    // The next attempt, after a pause in chunk-acked mode when `pause`.
    bool startNextAttempt(const ZozavAmpStrategy &strategy, const QString &reason, bool pause);
    void fail(const QString &reason);
    void failUnencodable();
    void enqueueBlockWorkItem(double after, std::function<void()> action);
    void cancelPendingWorkItems();
    void reset();
    void emitEvent(const QString &name, const Fields &fields = {});
    std::optional<QList<QByteArray>> encode(const ZozavTonePayload &payload, bool sharedSequence);

    Clock &m_clock;
    ZozavAmpWriter &m_writer;
    const ZozavPayloadPreparer &m_preparer;
    Configuration m_configuration;
    ZozavMessageEncoder m_encoder;
    BlockEncoder m_blockEncoder;
    ZozavSingleShotScheduler m_chunkAckScheduler;
    ZozavSingleShotScheduler m_postSendScheduler;
    ZozavSingleShotScheduler m_toneSendWatchdogScheduler;

    std::optional<ZozavTonePayload> m_pendingTonePayload;
    std::optional<ToneReference> m_pendingToneReference;
    // Delayed actions of the current attempt.  Cancelled items are kept for
    // reuse rather than destroyed, so an item that cancels the attempt from
    // inside its own action never destroys the timer that runs it.
    std::vector<std::unique_ptr<ZozavSingleShotScheduler>> m_workItems;
    std::size_t m_workItemsInUse = 0;
    QList<QByteArray> m_zozav2PendingToneBlocks;
    bool m_zozav2AwaitingChunkAck = false;
    // The block out now has had its acknowledgement; the next goes after
    // the settle delay.
    bool m_zozav2BlockAcknowledged = false;
    bool m_zozav2ObservedChunkAck = false;
    int m_zozav2BlockCount = 0;
    int m_zozav2AcknowledgedBlocks = 0;
    // The sequence byte the attempt's blocks carry (nothing when unknown),
    // and when its last acknowledgement counted.
    std::optional<quint8> m_zozav2UploadSequence;
    std::optional<double> m_zozav2LastAckAt;
    // Acknowledgements after the attempt's first preset switch count not:
    // their blocks came too late for it.
    bool m_zozav2SwitchWritten = false;
    // The pause before the switch is over; the read before it is awaited,
    // asked for then; what that read showed (nothing: no answer).
    bool m_zozav2SwitchPauseOver = false;
    bool m_zozav2AwaitingBeforeSwitchRead = false;
    double m_zozav2BeforeSwitchReadAt = 0;
    bool m_zozav2AmpChangedBeforeSwitch = false;
    std::optional<bool> m_zozav2SwitchShows;
    // The amp, read without the tone after an attempt it had whole, was sent
    // the preset switch once more.
    bool m_zozav2SwitchWrittenAgain = false;
    // A block of another attempt reached the amp during this attempt (its
    // acknowledgement came), and the amp starts its tone anew on such a
    // block: the acknowledgements no longer show that the amp has the whole
    // tone.
    bool m_zozav2Disturbed = false;
    // Attempts made beyond the strategy's retries, and of them those for
    // acknowledgements that fell short.
    int m_extraAttempts = 0;
    int m_unacknowledgedAttempts = 0;
    // Attempts the upload needs acknowledged in full and read as the tone,
    // those seen so far, and those made again after one such attempt.
    int m_confirmingAttemptsNeeded = 1;
    int m_confirmingAttempts = 0;
    int m_repeatedAttempts = 0;
    bool m_zozav2PresetSwitchPending = false;
    // Every block is out and the switch waits for acknowledgements still
    // owed, or has waited as long as it does.
    bool m_zozav2AwaitingOwedAcks = false;
    bool m_zozav2OwedAckWaitOver = false;
    Zozav2PostSendPhase m_zozav2PostSendPhase = Zozav2PostSendPhase::idle;
    bool m_zozav2PostSendStarted = false;
    QList<QByteArray> m_nonChunkedPendingToneBlocks;
    bool m_nonChunkedAwaitingChunkAck = false;
    double m_nonChunkedPresetSwitchDelay = 0;
    ClassicSendPhase m_classicSendPhase = ClassicSendPhase::idle;
    int m_toneSendRetryCount = 0;
    // The strategy of the upload in progress, for the attempts after its end.
    std::optional<ZozavAmpStrategy> m_uploadStrategy;
    bool m_awaitingReadBack = false;
    bool m_finalRead = false;
    // When (clock seconds) a refused write last failed an attempt.
    std::optional<double> m_writeRefusedAt;
};
