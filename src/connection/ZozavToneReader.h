// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavRepeatingTimerScheduler.h"
#include "ZozavSingleShotScheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

class AmpToneModel;
class Clock;
class ManagerStatus;
class ZozavAmpWriter;
class ZozavMessageDecoder;
class ZozavWaitingSend;

// Asks the amp for the tone it holds, and decides when not to: while a reply
// or a multi-chunk read is still on its way, or while an upload waits for the
// amp's preset-switch acknowledgement.  It numbers its requests, so that the
// reply to a request that a tone send made obsolete is recognised and
// dropped, as is the reply to a request older than one whose reply was
// taken (an amp slow to answer may answer out of turn); abandons a read that
// has gone quiet and asks again; and after the link comes up asks once a
// second until a tone is loaded, giving the link up when the amp stays
// silent.  It also keeps the quiet-line test that a tone send waiting behind
// an abandoned read must pass.  Main thread only.
class ZozavToneReader : public QObject
{
    Q_OBJECT

public:
    // A multi-chunk read with no chunk for longer than this is abandoned.
    static constexpr double staleReassemblyTimeout = 5.0;
    // A tone request counts as awaiting its reply for this long.
    static constexpr double awaitingReplyWindow = 2.0;
    // A refresh that finds an upload waiting for its preset-switch
    // acknowledgement looks again this much later.
    static constexpr double presetAckRecheckDelay = 0.1;
    static constexpr double toneRetryInterval = 1.0;
    // The retry timer gives up after this tick when the amp sends data ...
    static constexpr int toneRetryGiveUpTick = 30;
    // ... and on this tick when it sends nothing at all.
    static constexpr int toneRetrySilentGiveUpTick = 10;
    // A waiting send goes only after this much quiet since a stale read was
    // abandoned and since the last notification after that.
    static constexpr double deferredDispatchQuietWindow = 0.4;

    ZozavToneReader(Clock &clock, ManagerStatus &status, ZozavMessageDecoder &decoder, ZozavAmpWriter &writer,
        const AmpToneModel &ampToneModel, QObject *parent = nullptr);
    ~ZozavToneReader() override;

    // The send that a quiet read lets go instead of asking again.
    void setWaitingSend(ZozavWaitingSend *waitingSend) { m_waitingSend = waitingSend; }

    // --- Asking ---
    // Asks for a tone read after `delay` seconds; an earlier pending read
    // stands and a later request never postpones it.
    void scheduleToneRefresh(double delay);
    // The scheduled read's action: asks now, or parks behind the reply in
    // flight, or looks again while an upload awaits its acknowledgement.
    void requestCurrentTone();
    // Asks the amp for its current tone at once; gives the request's
    // sequence byte.
    quint8 sendToneRequest();
    // The reply to the next request (or to one standing for it) is taken
    // whole by the board.
    void readNextRequestWhole();

    // --- Replies ---
    // Whether a tone reply counts: the reply to a request made obsolete is
    // not (and its number is free again), nor is a reply to a request older
    // than one already answered; any other ends the wait for a reply.
    bool acceptReply(std::optional<quint8> sequence);
    // Whether a reply that was read is to be taken whole.
    bool takeWholeRead(std::optional<quint8> sequence);

    // --- Notifications ---
    // The amp notified something.
    void noteNotification();
    // The notification's commands are handled; `wasReassembling` whether a
    // multi-chunk read was under way before it.
    void notificationHandled(bool wasReassembling);
    bool hasReceivedAnyData() const { return m_hasReceivedAnyData; }

    // --- Around tone sends ---
    // Whether a multi-chunk read under way holds a send back (a stale one is
    // abandoned first).
    bool holdsSendBack();
    // A send goes now: the reply to a request made within the reply window
    // becomes obsolete, and the scheduled or parked read is dropped.
    void giveWayToSend();
    // The quiet-line test for a waiting send.
    bool canDispatchDeferred() const;

    // --- The retry timer ---
    // Starts asking once a second until a tone is loaded.
    void startToneRetryTimer();
    bool isToneRetryTimerRunning() const { return m_toneRetryScheduler.isActive(); }

    // The end of a link: nothing is asked, awaited or scheduled any more.
    void reset();

    // Bookkeeping, for this class's tests.
    const std::optional<quint8> &pendingToneRefreshSequence() const { return m_pendingToneRefreshSequence; }
    const QSet<quint8> &invalidatedToneRefreshSequences() const { return m_invalidatedToneRefreshSequences; }
    const std::optional<double> &scheduledToneRefreshAt() const { return m_scheduledToneRefreshAt; }
    const std::optional<double> &lastToneRequestSentAt() const { return m_lastToneRequestSentAt; }
    const std::optional<double> &lastStaleReassemblyResetAt() const { return m_lastStaleReassemblyResetAt; }
    bool isRefreshParked() const { return m_pendingRefreshAfterInFlightResponse; }
    // Nothing is asked, awaited or due.
    bool isIdle() const;

signals:
    // A request is about to go out with this sequence byte.
    void toneRequested(quint8 sequence);
    // The amp sent no tone in time: the link is to be dropped and made anew.
    void ampStaysSilent();
    void hasReceivedAnyDataChanged();

private:
    struct InFlight
    {
        bool stale = false;
        bool stillReceiving = false;
        bool awaitingReply = false;
    };
    InFlight assessInFlight();
    void decideRefresh(const InFlight &inFlight);
    void resumePendingRefreshAfterResponse();
    bool isAwaitingReply(double now) const;
    // Looks at the tone read under way once it has been quiet for the stale
    // timeout: `at` is the clock time of the last request or chunk.
    void armStaleReadCheck(double at);
    // A read quiet for longer than the stale timeout (a multi-chunk reply cut
    // off, or no reply at all to `request`) is abandoned and asked again.
    void checkStaleRead(std::optional<quint8> request);
    void toneRetryTick();
    void setHasReceivedAnyData(bool received);

    Clock &m_clock;
    ManagerStatus &m_status;
    ZozavMessageDecoder &m_decoder;
    ZozavAmpWriter &m_writer;
    const AmpToneModel &m_ampToneModel;
    ZozavWaitingSend *m_waitingSend = nullptr;

    ZozavSingleShotScheduler m_toneRefreshScheduler;
    ZozavSingleShotScheduler m_staleReadCheckScheduler;
    ZozavRepeatingTimerScheduler m_toneRetryScheduler;
    int m_toneRetryTicks = 0;
    std::optional<double> m_scheduledToneRefreshAt;
    bool m_pendingRefreshAfterInFlightResponse = false;
    std::optional<double> m_lastToneRequestSentAt;
    std::optional<double> m_lastStaleReassemblyResetAt;
    std::optional<double> m_lastInboundNotifyAt;
    bool m_hasReceivedAnyData = false;
    std::optional<quint8> m_pendingToneRefreshSequence;
    QSet<quint8> m_invalidatedToneRefreshSequences;
    // Sequence bytes of replies taken, until a request uses the number again.
    QSet<quint8> m_answeredToneRequestSequences;
    // The order in which the requests went out, by the sequence byte each
    // carries (the last request to use a number holds it), and the place in
    // that order of the newest request whose reply was taken.
    QHash<quint8, quint64> m_toneRequestOrder;
    quint64 m_toneRequestsSent = 0;
    quint64 m_newestAnsweredToneRequest = 0;
    bool m_nextRequestReadsWhole = false;
    std::optional<quint8> m_wholeReadSequence;
    // Counts the resets, so that a step can tell that its link has ended.
    quint64 m_generation = 0;
};
