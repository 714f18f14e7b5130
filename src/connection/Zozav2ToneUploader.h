#pragma once

#include "AmpToneModel.h"
#include "Clock.h"
#include "ToneReference.h"
#include "ZozavAmpStrategy.h"
#include "ZozavBLEManagerEvent.h"
#include "ZozavMessageEncoder.h"
#include "ZozavSingleShotScheduler.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Sends one whole tone to the connected amp and sees the transfer through:
// the tone is encoded into blocks, written in the way the amp model's strategy
// asks for (one block per acknowledgement, all at once or paced), followed by
// the preset switch, and the upload ends on the amp's preset-switch
// acknowledgement, on its tone read back, or (Zozav 2) on a live-sync
// handshake.  With confirmation by read back, that end is followed by a read
// of the amp's tone, and the upload is over only when it shows the tone sent;
// a tone not held is a failed attempt.  A watchdog per attempt retries the
// whole send a few times and then reports failure.  Beside the upload in progress it keeps one deferred
// request that the manager fills while a transfer is under way.
//
// Everything outside goes through `callbacks`; all timing runs on the given
// clock.  Main thread only.
class Zozav2ToneUploader
{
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
    };

    enum class ClassicSendPhase { idle, awaitingPresetAck, awaitingTonePayload };
    enum class Zozav2PostSendPhase { idle, awaitingLiveSync };
    enum class DeferredDispatchResult { none, blocked, dispatched };
    // What the tone read back settled: the upload is over, goes out again,
    // or failed for good; or nothing, when no upload waited for it.
    enum class ReadBackResult { ignored, confirmed, retrying, failed };

    using Fields = QMap<QString, QString>;

    // The uploader's view of the world.  Every default is inert: nothing is
    // written, the write path is always ready, a deferred request may always
    // go, and tones are encoded with the uploader's own encoder.
    struct Callbacks
    {
        // Writes one block, unchanged.
        std::function<void(const QByteArray &block)> send = [](const QByteArray &) {};
        // Feeds toneSendDispatched, toneSendFinished or toneSendTimedOut to
        // the manager's state machine.
        std::function<void(const ZozavBLEManagerEvent &)> transition = [](const ZozavBLEManagerEvent &) {};
        // Reads the amp's current tone after the delay (seconds).
        std::function<void(double delay)> scheduleRefresh = [](double) {};
        // Writes command 0x01 / 0x38 (00 7F).
        std::function<void()> sendPresetSwitch = [] {};
        // Writes command 0x02 / 0x1A (01 12 00 01, unpacked).
        std::function<void()> sendLiveSyncRequest = [] {};
        // Whether the link takes a write now (chunk-acked mode only).
        std::function<bool()> isWritePathReady = [] { return true; };
        std::function<void()> markDesynced = [] {};
        std::function<void()> markCleanOp = [] {};
        std::function<void(const QString &text)> setLastError = [](const QString &) {};
        // Sends a deferred request now (the manager's send-tone operation).
        std::function<void(const ZozavTonePayload &, const std::optional<ToneReference> &)> dispatchDeferred
            = [](const ZozavTonePayload &, const std::optional<ToneReference> &) {};
        // Whether the manager is ready for the deferred request.
        std::function<bool()> canDispatchDeferred = [] { return true; };
        // A deferred request exists but cannot go yet.
        std::function<void()> onDeferredDispatchBlocked = [] {};
        // Last change to the payload before each attempt is encoded.
        std::function<ZozavTonePayload(const ZozavTonePayload &)> preparePayloadForSend
            = [](const ZozavTonePayload &payload) { return payload; };
        // The payload as blocks to write; nothing when the tone cannot be
        // written.  Left empty, the uploader's own encoder is used.
        std::function<std::optional<QList<QByteArray>>(
            const ZozavTonePayload &, bool sharedSequence, int chunkSize)>
            encodeToneBlocks;
        // One diagnostic event (the manager files it under "transfer").
        std::function<void(const QString &event, const Fields &fields)> onEvent
            = [](const QString &, const Fields &) {};
        // An upload that had reached its end goes out again because the amp
        // was not seen to hold the tone: the manager gets ready as for a new
        // send.
        std::function<void()> onResend = [] {};
        // The upload failed for good: the manager finds out what the amp
        // holds instead.
        std::function<void()> onFailed = [] {};
    };

    // The `lastError` text of an upload that failed after its retries.
    static QString sendFailedText();

    // With the default configuration and an encoder whose sequence starts at 1.
    Zozav2ToneUploader(AmpToneModel &ampToneModel, Clock &clock);
    Zozav2ToneUploader(AmpToneModel &ampToneModel, Clock &clock, Configuration configuration,
        ZozavMessageEncoder encoder = {});
    ~Zozav2ToneUploader();
    Zozav2ToneUploader(const Zozav2ToneUploader &) = delete;
    Zozav2ToneUploader &operator=(const Zozav2ToneUploader &) = delete;

    Callbacks callbacks;

    // Starts sending a tone.  The strategy's timing is copied; the strategy
    // itself is not kept.
    void startUpload(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference,
        const ZozavAmpStrategy &strategy);
    // A block acknowledgement (command 0x04 or 0x05, sub-command 0x01).
    void handleChunkAck();
    // Chunk-acked mode: writes the next block; also called by the write path
    // when the link takes writes again.
    void sendNextChunkedBlock();
    // The preset-switch acknowledgement (sub-command 0x38): first this ...
    void handlePresetAck(const ZozavAmpStrategy &strategy);
    // ... then this, for the same acknowledgement.
    void handlePresetSwitchAcknowledged(const ZozavAmpStrategy &strategy);
    // The amp's tone arrived after a send.
    void handleTonePayloadReceived(const ZozavAmpStrategy &strategy);
    // The live-sync reply (Zozav 2) ends the upload; with `scheduleRefresh`
    // the amp's tone is read 0.25 s later unless a deferred request goes out.
    void finishUpload(bool scheduleRefresh);
    // The amp's tone, read back while the upload waits for it, holds the
    // tone sent or not.  A tone not held counts as a failed attempt: the
    // upload goes out again while the strategy's retries last, and fails
    // after that.
    ReadBackResult handleReadBack(bool holdsTone);
    // Offers the deferred request.
    DeferredDispatchResult dispatchDeferredIfPossible(bool isConnected, bool transferInFlight);
    // Drops the upload in progress and the deferred request (end of a link).
    void cancelAll();

    // The one deferred request, read and written by the manager.
    std::optional<ZozavTonePayload> deferredTonePayload;
    std::optional<ToneReference> deferredToneReference;

    AmpToneModel &ampToneModel() const { return m_ampToneModel; }
    const Configuration &configuration() const { return m_configuration; }
    // The upload in progress, as handed in (before preparation).
    const std::optional<ZozavTonePayload> &pendingTonePayload() const { return m_pendingTonePayload; }
    const std::optional<ToneReference> &pendingToneReference() const { return m_pendingToneReference; }
    ClassicSendPhase classicSendPhase() const { return m_classicSendPhase; }
    Zozav2PostSendPhase zozav2PostSendPhase() const { return m_zozav2PostSendPhase; }
    bool zozav2AwaitingChunkAck() const { return m_zozav2AwaitingChunkAck; }
    bool zozav2ObservedChunkAck() const { return m_zozav2ObservedChunkAck; }
    bool nonChunkedAwaitingChunkAck() const { return m_nonChunkedAwaitingChunkAck; }
    int toneSendRetryCount() const { return m_toneSendRetryCount; }
    // The upload has reached the end its strategy prescribes and waits to
    // see its tone read back from the amp.
    bool isAwaitingReadBack() const { return m_awaitingReadBack; }
    const ZozavMessageEncoder &encoder() const { return m_encoder; }

private:
    // What an upload needs of the amp model's strategy, copied so that timers
    // never refer to a strategy object.
    struct Timing
    {
        double toneSendTimeout = 0;
        int maxToneSendRetries = 0;
        std::optional<double> postSendRefreshDelay;
        double nonChunkedBlockInterval = 0;
        double nonChunkedPresetSwitchDelay = 0;
        bool usesChunkAcks = false;
        bool usesNonChunkedBlockAcks = false;
        bool usesPostSendHandshake = false;
        bool completesOnPresetSwitchAck = false;

        static Timing of(const ZozavAmpStrategy &strategy);
    };

    bool sendBlocks(const ZozavTonePayload &payload, const Timing &timing);
    void sendNextNonChunkedBlock();
    void startLiveSync();
    void liveSyncTimedOut();
    void completeLiveSync(bool clean, bool scheduleRefresh);
    // The end the strategy prescribes has come: with confirmation by read
    // back, the upload now waits for its tone to be read, within one
    // attempt's time; a read is asked for after `refreshDelay` (unless a
    // deferred request, offered first, takes the upload's place).
    void awaitReadBack(const Timing &timing, std::optional<double> refreshDelay, bool offerDeferred);
    void armWatchdog(const Timing &timing);
    void handleWatchdogTimeout(const Timing &timing);
    // A failed attempt: the next one (true), or the failure when none is left.
    bool retryOrFail(const Timing &timing, const QString &reason);
    void fail(const QString &reason);
    void failUnencodable();
    void enqueueBlockWorkItem(double after, std::function<void()> action);
    void cancelPendingWorkItems();
    void reset();
    void emitEvent(const QString &event, const Fields &fields = {});
    std::optional<QList<QByteArray>> encode(const ZozavTonePayload &payload, bool sharedSequence);

    AmpToneModel &m_ampToneModel;
    Clock &m_clock;
    Configuration m_configuration;
    ZozavMessageEncoder m_encoder;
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
    bool m_zozav2ObservedChunkAck = false;
    bool m_zozav2PresetSwitchPending = false;
    Zozav2PostSendPhase m_zozav2PostSendPhase = Zozav2PostSendPhase::idle;
    bool m_zozav2PostSendStarted = false;
    QList<QByteArray> m_nonChunkedPendingToneBlocks;
    bool m_nonChunkedAwaitingChunkAck = false;
    double m_nonChunkedPresetSwitchDelay = 0;
    ClassicSendPhase m_classicSendPhase = ClassicSendPhase::idle;
    int m_toneSendRetryCount = 0;
    // The timing of the upload in progress, for the attempts after its end.
    std::optional<Timing> m_uploadTiming;
    bool m_awaitingReadBack = false;
};
