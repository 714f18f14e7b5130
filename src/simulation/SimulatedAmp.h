// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SimulatedAmpBehaviour.h"
#include "SimulatedEventQueue.h"
#include "SimulatedFault.h"
#include "SimulatedFrame.h"
#include "SimulatedFrameReader.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <random>

// The amp's side of the protocol, without the Bluetooth around it: reads
// what the application writes to "FFC1" (with its own reader), keeps the
// amp's current tone, answers, acknowledges and applies messages as its
// model does, and sends its own change messages.  Every message it sends
// leaves through the output set by the peripheral that carries it, later
// than the write that caused it (after the behaviour's response delay).
// Everything received and sent is recorded for assertions.
class SimulatedAmp
{
public:
    SimulatedAmp(std::shared_ptr<SimulatedEventQueue> queue, SimulatedAmpBehaviour behaviour);
    ~SimulatedAmp();
    SimulatedAmp(const SimulatedAmp &) = delete;
    SimulatedAmp &operator=(const SimulatedAmp &) = delete;

    SimulatedAmpBehaviour &behaviour() { return m_behaviour; }
    const SimulatedAmpBehaviour &behaviour() const { return m_behaviour; }

    // The tone the amp plays; a default one per model at first.
    const ZozavTonePayload &currentTone() const { return m_tone; }
    // Replaces the tone without telling the application.
    void setCurrentTone(const ZozavTonePayload &tone) { m_tone = tone; }
    // A tone written by the application and not yet switched to.
    const std::optional<ZozavTonePayload> &writtenTone() const { return m_writtenTone; }
    const QString &serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &serial) { m_serialNumber = serial; }

    // The default tone of a model: seven effects of the catalogue with set
    // values, a three-chunk reply in either layout.
    static ZozavTonePayload defaultTone(ZozavAmpModel model);

    // --- The link (used by the peripheral) ---
    void setOutput(std::function<void(const SimulatedFrame &)> output) { m_output = std::move(output); }
    // Bytes of one write to "FFC1", as they reached the amp.
    void receiveWrite(const QByteArray &bytes);
    void linkOpened();
    // Drops half-read bytes, a half-written tone and pending replies.
    void linkClosed();
    // The application switched "FFC2" notifications on.
    void notificationsEnabled();

    // --- Changes made on the amp itself ---
    void turnKnob(const QString &dspId, int index, float value);
    void flipSwitch(const QString &dspId, bool active);
    void swapEffect(const QString &oldDspId, const QString &newDspId);
    // The player picks a stored preset: the tone changes and the amp says so.
    void choosePreset(const ZozavTonePayload &tone);
    void sendSerialNumber();
    // The current tone as a multi-chunk reply carrying `sequence`.
    void sendToneReply(quint8 sequence);
    // Any message, framed with the amp's own sequence counter.
    void sendMessage(quint8 cmd, quint8 sub, const QByteArray &body, bool raw = false);

    // Faults to inject, in both directions: toAmp faults act here, toApp
    // faults in the peripheral's link.
    SimulatedFaultPlan &faults() { return m_faults; }
    // Each reply to a tone request comes later still, by a share drawn at
    // random (from `seed`) of up to `spread` seconds beyond the behaviour's
    // response delay: as from an amp that answers late and not in turn, the
    // reply to a later request may come before the one to an earlier
    // request.  A spread of 0 answers in turn.
    void setReplySpread(double spread, quint32 seed);

    // --- Records ---
    // Every message that reached the amp, in order, checksum failures included.
    const QList<SimulatedFrame> &received() const { return m_received; }
    QList<SimulatedFrame> received(quint8 cmd, quint8 sub) const;
    // Every message the amp sent, before faults on the link.
    const QList<SimulatedFrame> &sent() const { return m_sent; }
    QList<SimulatedFrame> sent(quint8 cmd, quint8 sub) const;
    // Everything the amp found wrong in what the application sent.
    QStringList issues() const;
    void clearRecords();

private:
    // The tone being written: the chunks of one upload so far.
    struct ToneAssembly
    {
        int count = 0;
        quint8 upload = 0; // the upload's sequence byte (see uploadSequence)
        QMap<int, QByteArray> slices;
    };
    struct ChunkSeen
    {
        int index = 0;
        quint8 sequence = 0;
    };

    void accept(const SimulatedFrame &frame);
    void handle(const SimulatedFrame &frame);
    void handleToneChunk(const SimulatedFrame &frame);
    void checkToneChunkSequence(const SimulatedChunkPart &part, quint8 sequence);
    // The sequence byte that names the upload a tone chunk belongs to.
    quint8 uploadSequence(quint8 sequence, int index) const;
    void handlePresetSwitch(const SimulatedFrame &frame);
    void handleToneRequest(const SimulatedFrame &frame);
    void handleLiveSync(const SimulatedFrame &frame);
    void handleParameter(const SimulatedFrame &frame);
    void handleToggle(const SimulatedFrame &frame);
    void handleSwap(const SimulatedFrame &frame);
    // Checks the end of an edit body against the trailing-zero rule.
    void checkEditTail(const QByteArray &rest, const char *what);
    void acknowledge(const SimulatedFrame &frame, const QByteArray &body);
    ZozavTonePayload::Effect *findEffect(const QString &dspId);
    void emitFrame(quint8 sequence, quint8 cmd, quint8 sub, const QByteArray &body, bool raw, double delay);
    void emitBlock(const QByteArray &block, quint8 sequence, quint8 cmd, quint8 sub, const QByteArray &body,
        bool raw, double delay);
    quint8 takeSequence();
    void note(const QString &issue) { m_issues.append(issue); }

    std::shared_ptr<SimulatedEventQueue> m_queue;
    SimulatedAmpBehaviour m_behaviour;
    ZozavTonePayload m_tone;
    std::optional<ZozavTonePayload> m_writtenTone;
    QString m_serialNumber;
    std::function<void(const SimulatedFrame &)> m_output;
    SimulatedFrameReader m_reader;
    ToneAssembly m_assembly;
    std::optional<ChunkSeen> m_lastToneChunk;
    SimulatedFaultPlan m_faults;
    std::optional<SimulatedFrame> m_heldBack; // a reordered inbound message
    double m_replySpread = 0;
    std::mt19937 m_replySpreadDraws;
    quint8 m_sequence = 1;
    QList<SimulatedFrame> m_received;
    QList<SimulatedFrame> m_sent;
    QStringList m_issues;
};
