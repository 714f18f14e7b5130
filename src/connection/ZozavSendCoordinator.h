// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpHeldTone.h"
#include "ToneReference.h"
#include "ZozavAmpStrategy.h"
#include "ZozavParsedTone.h"
#include "ZozavSingleShotScheduler.h"
#include "ZozavTonePayload.h"
#include "ZozavWaitingSend.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class ManagerStatus;
class Zozav2ToneUploader;
class ZozavAmpWriter;
class ZozavConnectedAmp;
class ZozavEventLog;
class ZozavNoiseGate;
class ZozavBoardEdits;
class ZozavToneReader;

// Whole-tone sends from the application: a send goes at once, waits in a
// queue of one while an upload or a multi-chunk read is under way, or is
// dropped when that place is taken.  It owns the uploader and settles with it
// how each upload ends: the next waiting tone goes when the line is free, the
// tone read back after an upload is compared with the tone sent, a failed
// send leaves the board showing what the amp holds (read again until the
// amp reports the same tone a few times running, as a switch of the failed
// send may still land late; where that is the tone sent, in every field, the
// send is done after all), a change the amp reports just after a send is
// checked by a read, and the tone last sent from the application is
// `currentTone`.  Main thread only.
class ZozavSendCoordinator : public QObject, public ZozavWaitingSend
{
    Q_OBJECT

public:
    enum class DeferredDispatchResult { none, blocked, dispatched };

    // A tone read back after an upload, and how it differs from the tone
    // sent (nothing when the amp holds it).
    struct ReadBack
    {
        std::optional<QString> difference;
    };

    // A waiting send blocked by the quiet-line test is offered again this
    // much later.
    static constexpr double deferredDispatchRetryDelay = 0.1;
    // After a failed send the amp is read every so often ...
    static constexpr double followReadInterval = 1.0;
    // ... until this many replies in a row report the same tone ...
    static constexpr int followAgreeingReplies = 3;
    // ... or this many replies have come; a read that stays unanswered this
    // long past its time ends the following too.
    static constexpr int followReplyLimit = 8;
    static constexpr double followReplyWait = 8.0;

    // The `lastError` text of a tone the amp's tone format cannot carry.
    static QString toneCannotBeSentText();

    ZozavSendCoordinator(Clock &clock, ManagerStatus &status, const ZozavConnectedAmp &amp,
        ZozavAmpWriter &writer, ZozavNoiseGate &noiseGate, ZozavToneReader &reader, ZozavBoardEdits &edits,
        ZozavEventLog &log, QObject *parent = nullptr);
    ~ZozavSendCoordinator() override;

    // --- Sends ---
    // Sends a whole tone now, holds it back in the queue of one while an
    // upload or a multi-chunk read is under way, or drops it when the queue
    // is full.  Nothing happens while no amp is connected; a tone the amp's
    // format cannot carry is refused with an error.
    void sendTone(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference);
    // The tone last sent from the application.  Stored always; observers of
    // currentToneChanged hear only of a change of presence or id.
    const std::optional<ToneReference> &currentTone() const { return m_currentTone; }
    void setCurrentTone(const std::optional<ToneReference> &tone);
    // When the send in progress started (clock seconds).
    double toneSendStart() const { return m_toneSendStart; }
    // The upload in progress, as handed in.
    const std::optional<ZozavTonePayload> &pendingTonePayload() const;

    // --- The amp's answers ---
    void handleChunkAck(std::optional<quint8> sequence = std::nullopt);
    void handleLiveSyncReply();
    // The amp acknowledged the preset switch an upload waits for.
    void handlePresetSwitchAcknowledged(const ZozavAmpStrategy &strategy);
    // The amp switched presets though no upload waited for it: a read taken
    // before that no longer tells whether an upload arrived.
    void handleUnexpectedPresetSwitch();
    // The link takes writes again.
    void linkTakesWritesAgain();
    // The platform refused a write to the amp.  During an upload that is a
    // failed attempt (true); otherwise nothing here (false).
    bool linkRefusedWrite();
    // The amp's tone arrived while a send was in flight.
    void toneArrivedDuringSend(const ZozavAmpStrategy &strategy);
    // Whether a tone reply is the read back of an upload; when it is, the
    // reply is compared with the tone sent.
    std::optional<ReadBack> takeReadBack(std::optional<quint8> sequence, const ZozavParsedTone &parsed);
    // Ends the upload the read back confirms, or sends it again.
    void settleReadBack(const ReadBack &readBack);
    // Whether a tone reply answers the read asked for before an upload's
    // preset switch; when it does, `parsed` (taken from it) shows whether the
    // read after the switch can tell if the switch was taken.
    bool isBeforeSwitchRead(std::optional<quint8> sequence) const;
    void takeBeforeSwitchRead(const ZozavParsedTone &parsed);
    // A tone reply of the amp, read or dropped by the parser: after a failed
    // send it tells whether what the amp reports has settled.
    void followAmpTone(std::optional<quint8> sequence, const ZozavParsedTone &parsed);
    // After a failed send the board's tone is unconfirmed: the amp is read
    // until its replies agree.
    bool isFollowingAmp() const { return m_followRepliesLeft > 0; }
    // The amp reported a change of its tone (a value, a switch, an effect, a
    // preset).  One that comes just after a send ended may have been made
    // before the amp took the tone and reached the board after it: the amp
    // is read again, whole, and where the read shows the amp still holding
    // the tone confirmed, the board names it again.
    void ampReportedChange();
    // A tone reply of the amp with its sequence byte, read or dropped by the
    // parser, once the board has taken it.
    void checkLateChange(std::optional<quint8> sequence, const ZozavParsedTone &parsed);
    // A tone reply of the amp, read or dropped by the parser, before
    // anything answers it, and whether it shows what the board shows: such
    // a reply (or one that confirms a send) is the amp's tone as known,
    // until an edit, a change the amp reports or a preset chosen on the amp
    // makes it unknown (`forgetAmpTone`); any other leaves it unknown.
    void noteAmpTone(const ZozavParsedTone &parsed, bool showsBoard);
    void forgetAmpTone();

    // --- The waiting send ---
    // Offers the waiting send, if the link and the line allow.
    DeferredDispatchResult offerDeferredSend();
    DeferredDispatchResult dispatchDeferredIfPossible(bool isConnected, bool transferInFlight);
    bool hasWaitingSend() const override { return m_deferredTonePayload.has_value(); }
    void offerWaitingSend() override { offerDeferredSend(); }

    // No upload under way, none waiting, and no amp followed after a
    // failed send.  An upload lasts until the amp is seen to hold its tone
    // (or it fails): past the transfer's own end, while the amp's tone is
    // read back.
    bool isIdle() const;
    // The end of a link: the upload and the waiting send are dropped.
    void reset();

signals:
    void currentToneChanged();
    // The current tone was stored, changed or not (its name or picture may
    // differ under the same id).
    void currentToneStored();
    // A tone with a reference was sent.
    void toneSent(const ToneReference &reference);
    // The next tone loaded into the live model becomes its undo baseline.
    void nextToneIsBaseline();
    void desynced();
    void cleanOperation();
    // isIdle() changed.
    void idleChanged();

private:
    // Tells idleChanged when isIdle() differs from what it last told.
    void noteIdle();
    void armDeferredDispatchRetry(double delay);
    void offerNext(std::optional<double> readAfter);
    // An upload goes out again after its end: as for a new send, the
    // pending edits and reads give way and the tone that follows becomes
    // the undo baseline.
    void prepareResend();
    // A send failed: the board no longer names it, and the amp's tone is
    // read, whole, to show what the amp holds.
    void showAmpToneAfterFailedSend(const QString &errorText);
    // A send ended, confirming `tone` or none: changes reported soon after
    // are checked by a read.
    void noteSendEnded(
        const std::optional<ZozavTonePayload> &tone, const std::optional<ToneReference> &reference);
    // A new send or the end of the link: the last send's end is past.
    void forgetEndedSend();
    // The amp's replies agree after a failed send: where they show the tone
    // sent, the amp took it late, and the send is reported done after all.
    void settleFollowing();
    // The next read while the amp is followed, taken whole by the board.
    void scheduleFollowRead(double delay);
    void stopFollowingAmp();
    void noteToneRequest(quint8 sequence);
    // The amp's tone is read before an upload's preset switch.
    void readAmpBeforeSwitch();
    // How many attempts of an upload of `payload` must be confirmed (see
    // Zozav2ToneUploader::startUpload).
    int confirmingAttempts(const ZozavTonePayload &payload) const;

    Clock &m_clock;
    ManagerStatus &m_status;
    const ZozavConnectedAmp &m_amp;
    ZozavNoiseGate &m_noiseGate;
    ZozavToneReader &m_reader;
    ZozavBoardEdits &m_edits;
    ZozavEventLog &m_log;
    std::unique_ptr<Zozav2ToneUploader> m_toneUploader;
    ZozavSingleShotScheduler m_deferredToneDispatchRetryScheduler;
    std::optional<ZozavTonePayload> m_deferredTonePayload;
    std::optional<ToneReference> m_deferredToneReference;
    std::optional<ToneReference> m_currentTone;
    double m_toneSendStart = 0;
    // The sequence byte of the read that is to show whether the amp holds
    // the tone just sent.
    std::optional<quint8> m_readBackSequence;
    // The same for the read before the preset switch.
    std::optional<quint8> m_beforeSwitchSequence;
    bool m_idle = true;
    // Following the amp after a failed send: the replies still to come, how
    // many in a row agreed, and the tone they reported.
    int m_followRepliesLeft = 0;
    int m_followAgreeing = 0;
    std::optional<AmpHeldTone> m_followLast;
    // The sequence byte of the read the following waits for: only its reply
    // counts, once (a copy of a reply, or the reply to another read, is no
    // new look at the amp).
    std::optional<quint8> m_followSequence;
    // The amp's tone as last read, while nothing is known to have changed
    // it since.
    std::optional<AmpHeldTone> m_ampToneAsRead;
    // The tone of the send under way or last sent, its reference, and the
    // error its failure reported.
    std::optional<ZozavTonePayload> m_sentTone;
    std::optional<ToneReference> m_sentReference;
    std::optional<QString> m_failureText;
    ZozavSingleShotScheduler m_followDeadline;
    // When the last send ended, in clock seconds, and the tone it confirmed
    // (as written to the amp) with its reference.
    std::optional<double> m_lastSendEndedAt;
    std::optional<ZozavTonePayload> m_confirmedTone;
    std::optional<ToneReference> m_confirmedReference;
    // A read is due to check a change reported just after a send; the
    // sequence byte of that read.
    bool m_lateChangeCheckDue = false;
    std::optional<quint8> m_lateChangeCheckSequence;
};
