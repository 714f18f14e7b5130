// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavCommand.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class Clock;
class DebugLogger;

// Turns the raw bytes of the amp's notifications, in pieces of any size, into
// ZozavCommand records: it cuts blocks, then chunks, checks framing and
// checksums, unpacks the payloads and joins multi-chunk messages.  Nothing is
// thrown: every rejected piece is reported once through the event handler and
// decoding goes on with the next byte.  Main thread only.
//
// The chunks of one reply of the amp carry either one sequence byte for all of
// them or one byte per chunk, counting on with the index (1..0x3E, then 1
// again).  A reply chunk that fits neither numbering of the reply being joined
// (nor the one its chunks so far have shown) belongs to another reply and
// restarts the joining, so two replies are never glued into one.
//
// The owner appends each notification and then takes the finished commands
// from pendingMessages().  Each command is also announced by messageDecoded(),
// on a later turn of the event loop, so no receiver ever runs in the middle of
// a pass.
class ZozavMessageDecoder : public QObject
{
    Q_OBJECT

public:
    using EventFields = QMap<QString, QString>;
    using EventHandler = std::function<void(const QString &event, const EventFields &fields)>;

    // Both byte buffers are flushed when they grow past this.
    static constexpr qsizetype maxBufferLength = 4096;

    explicit ZozavMessageDecoder(Clock &clock, QObject *parent = nullptr);
    ~ZozavMessageDecoder() override;

    // Runs the whole pipeline over the new bytes; every command they complete
    // is in pendingMessages() when this returns.
    void append(QByteArrayView bytes);

    // Whether the message being joined has received no slice for more than
    // `timeout` seconds; if so the joining is dropped (reported as
    // "reassembly_reset").
    bool isReassemblyStale(double timeout);
    // Forgets the message being joined; buffers and pending commands stay.
    void resetReassembly();
    // Whether a multi-chunk message is expected or partly held.
    bool isReassembling() const { return m_multiExpected > 0 || !m_multiChunks.empty(); }

    const QList<ZozavCommand> &pendingMessages() const { return m_pendingMessages; }
    // Removes and returns every pending command, oldest first.
    QList<ZozavCommand> takePendingMessages();
    void clearPendingMessages() { m_pendingMessages.clear(); }

    const QByteArray &buffer() const { return m_buffer; }
    const QByteArray &chunkBuffer() const { return m_chunkBuffer; }
    void clearBuffers();
    // What the owner does when the link ends: empties both buffers and the
    // pending commands, clears the corrupt-tone flag and the joining.
    void reset();

    // Set when a tone chunk failed its checksum; only the owner clears it.
    bool sawCorruptPresetChunk() const { return m_sawCorruptPresetChunk; }
    void clearSawCorruptPresetChunk() { m_sawCorruptPresetChunk = false; }

    quint8 multiCmd() const { return m_multiCmd; }
    quint8 multiSub() const { return m_multiSub; }
    int multiExpected() const { return m_multiExpected; }
    int multiChunksReceived() const { return int(m_multiChunks.size()); }
    std::optional<double> lastChunkReceivedAt() const { return m_lastChunkReceivedAt; }

    void setOnEvent(EventHandler handler);
    DebugLogger *debugLogger() const;
    void setDebugLogger(DebugLogger *logger);

signals:
    void messageDecoded(const ZozavCommand &command);

private:
    void runPasses();
    void extractBlocks();
    std::optional<qsizetype> findBlockHeader(qsizetype from) const;
    void extractChunks();
    void handleChunk(QByteArrayView chunk);
    // How the chunks of the message being joined are numbered: one sequence
    // byte for all, one per chunk, or not shown yet.
    enum class ChunkNumbering { Unknown, Shared, PerChunk };
    // The numbering the reply being joined shows once the chunk with this
    // index and sequence byte is taken, or nothing when the chunk cannot
    // belong to that reply.
    std::optional<ChunkNumbering> replyNumberingWith(int index, quint8 sequence) const;
    void emitCommand(ZozavCommand command);
    void report(const QString &event, const EventFields &fields = {});
    void scheduleSignals();
    void flushSignals();

    Clock &m_clock;
    QPointer<DebugLogger> m_debugLogger;
    QByteArray m_buffer;
    QByteArray m_chunkBuffer;
    QList<ZozavCommand> m_pendingMessages;
    QList<ZozavCommand> m_unannounced;
    quint8 m_multiCmd = 0;
    quint8 m_multiSub = 0;
    int m_multiExpected = 0;
    // The first chunk taken of the message being joined (any index), and the
    // numbering its chunks have shown since.
    quint8 m_multiFirstSequence = 0;
    int m_multiFirstIndex = 0;
    ChunkNumbering m_multiNumbering = ChunkNumbering::Unknown;
    std::map<int, QByteArray> m_multiChunks;
    std::optional<double> m_lastChunkReceivedAt;
    bool m_sawCorruptPresetChunk = false;
    EventHandler m_onEvent;
    // Guards against an event handler that appends or clears during a pass.
    bool m_inPass = false;
    bool m_inputWhilePassing = false;
    quint64 m_clearGeneration = 0;
    bool m_flushPosted = false;
};
