// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavMessageDecoder.h"

#include "Clock.h"
#include "DebugLogger.h"
#include "ZozavCommandCodes.h"
#include "ZozavMessageEncoder.h"
#include "ZozavPacking.h"

#include <QMetaMethod>

#include <cstring>

namespace {

// Together with chunkEnd, these bytes bound each chunk the chunk layer cuts from its buffer.
constexpr char chunkStart = char(0xF0);
constexpr char chunkEnd = char(0xF7);
// The seven framing bytes around the payload (start, 0x01, sequence, checksum, command,
// sub-command, end), so a chunk with an empty payload is exactly this long.
constexpr qsizetype minChunkLength = 7;

QString number(qsizetype value)
{
    return QString::number(value);
}

bool isCycleSequence(quint8 sequence)
{
    return sequence >= ZozavMessageEncoder::firstSequence && sequence <= ZozavMessageEncoder::lastSequence;
}

// `sequence` moved on by `steps` (back for a negative count) in the 1..0x3E
// cycle of sequence bytes.
quint8 advancedSequence(quint8 sequence, int steps)
{
    // The cycle holds 62 values; `steps % cycle + cycle` keeps the sum non-negative for any step
    // count, so advancedSequence(0x3E, 1) gives offset (61 + 1 + 62) % 62 = 0, i.e. 1, and
    // advancedSequence(1, -1) gives (0 - 1 + 62) % 62 = 61, i.e. 0x3E.
    constexpr int cycle = ZozavMessageEncoder::lastSequence - ZozavMessageEncoder::firstSequence + 1;
    const int offset = (int(sequence) - ZozavMessageEncoder::firstSequence + steps % cycle + cycle) % cycle;
    return quint8(ZozavMessageEncoder::firstSequence + offset);
}

} // namespace

ZozavMessageDecoder::ZozavMessageDecoder(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

ZozavMessageDecoder::~ZozavMessageDecoder() = default;

void ZozavMessageDecoder::append(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    // The size is checked after appending, so one oversized piece is dropped together with
    // everything held before it; the joining is forgotten too, since its next slices may have gone
    // with it.
    if (m_buffer.size() > maxBufferLength) {
        const qsizetype length = m_buffer.size();
        m_buffer.clear();
        resetReassembly();
        report(QStringLiteral("dropped"),
            { { QStringLiteral("reason"), QStringLiteral("buffer_overflow") },
                { QStringLiteral("bytes"), number(length) } });
    }
    if (m_inPass) {
        // An event handler appended while a pass runs: the running pass takes
        // these bytes once it is done with the current ones.
        m_inputWhilePassing = true;
        return;
    }
    runPasses();
}

void ZozavMessageDecoder::runPasses()
{
    // m_inPass makes a nested append only flag its bytes; the loop below runs again until a pass
    // finishes without new input.
    m_inPass = true;
    do {
        m_inputWhilePassing = false;
        extractBlocks();
    } while (m_inputWhilePassing);
    m_inPass = false;
    // Posted once after all passes, so receivers of messageDecoded never run inside a pass.
    scheduleSignals();
}

// Finds the next 0x01 directly followed by 0xFE at or after `from`; memchr searches only up to the
// second-to-last byte, so a hit always has a following byte to test. For 01 01 FE the first hit at
// 0 fails, the search resumes at 1 and returns 1.
std::optional<qsizetype> ZozavMessageDecoder::findBlockHeader(qsizetype from) const
{
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    for (qsizetype i = from; i + 1 < size;) {
        const void *hit = std::memchr(data + i, 0x01, size_t(size - 1 - i));
        if (!hit)
            return std::nullopt;
        i = static_cast<const char *>(hit) - data;
        if (quint8(data[i + 1]) == 0xFE)
            return i;
        ++i;
    }
    return std::nullopt;
}

void ZozavMessageDecoder::extractBlocks()
{
    const qsizetype size = m_buffer.size();
    qsizetype consumed = 0;
    bool tookBlock = false;
    // Each search resumes after the last block taken, so bytes between blocks are handed to the
    // chunk layer with the next block.
    for (auto header = findBlockHeader(0); header; header = findBlockHeader(consumed)) {
        const qsizetype h = *header;
        // The length byte sits at offset 6 of the header and counts the whole block, header
        // included.
        if (h + 6 >= size)
            break;
        const qsizetype length = quint8(m_buffer[h + 6]);
        // A length under the header size, or a block running past the end of the buffer, stops the
        // scan. Example: a header at 3 with length 28 takes bytes 3..30, passes bytes 19..30 on as
        // the chunk and sets consumed to 31.
        if (length < ZozavMessageEncoder::blockHeaderLength || h + length > size)
            break;
        // The bytes before the header may be the tail of a chunk whose block
        // began in an earlier notification (and went to the chunk layer raw);
        // the chunk layer finishes that chunk and drops whatever belongs to none.
        m_chunkBuffer.append(m_buffer.constData() + consumed, h - consumed);
        m_chunkBuffer.append(m_buffer.constData() + h + ZozavMessageEncoder::blockHeaderLength,
            length - ZozavMessageEncoder::blockHeaderLength);
        consumed = h + length;
        tookBlock = true;
    }
    if (tookBlock) {
        // What follows the last block (often the start of the next) waits for
        // more bytes.
        m_buffer.remove(0, consumed);
    } else if (!m_buffer.isEmpty()) {
        // An incomplete block, a bad length byte or bytes without block
        // headers: the chunk layer looks for chunks in them directly.
        m_chunkBuffer.append(m_buffer);
        m_buffer.clear();
    }
    // Runs even when no block was found, so chunk tails held from earlier passes are still looked
    // at.
    extractChunks();
}

void ZozavMessageDecoder::extractChunks()
{
    // A handler reached from report or handleChunk may call clearBuffers, which bumps the
    // generation. The loop then stops at once, because its indices point into a buffer that is now
    // empty.
    const quint64 generation = m_clearGeneration;
    qsizetype consumed = 0;
    for (;;) {
        const qsizetype s = m_chunkBuffer.indexOf(chunkStart, consumed);
        if (s < 0)
            break;
        const qsizetype e = m_chunkBuffer.indexOf(chunkEnd, s + 1);
        if (e < 0)
            break;
        qsizetype start = s;
        // An F0 later than s and before the end byte means the chunk begun at s never ended. For
        // F0 a b F0 c d F7, s = 0, e = 6, last = 3: three bytes are reported dropped and F0 c d F7
        // is handled.
        const qsizetype last = m_chunkBuffer.lastIndexOf(chunkStart, e);
        if (last > s) {
            report(QStringLiteral("dropped"),
                { { QStringLiteral("reason"), QStringLiteral("interrupted_partial_chunk") },
                    { QStringLiteral("bytes"), number(last - s) } });
            if (generation != m_clearGeneration)
                return;
            start = last;
        }
        handleChunk(QByteArrayView(m_chunkBuffer).sliced(start, e + 1 - start));
        if (generation != m_clearGeneration)
            return;
        consumed = e + 1;
    }
    // Only the handled chunks are removed; a start without its end stays for the next
    // notification.
    m_chunkBuffer.remove(0, consumed);
    // Checked after removal, so only unfinished bytes piling up past the limit are dropped.
    if (m_chunkBuffer.size() > maxBufferLength) {
        const qsizetype length = m_chunkBuffer.size();
        m_chunkBuffer.clear();
        resetReassembly();
        report(QStringLiteral("dropped"),
            { { QStringLiteral("reason"), QStringLiteral("chunk_buffer_overflow") },
                { QStringLiteral("bytes"), number(length) } });
    }
}

void ZozavMessageDecoder::handleChunk(QByteArrayView chunk)
{
    // `chunk` points into the chunk buffer: read it completely before
    // reporting anything, since a handler may clear the buffers.
    const qsizetype length = chunk.size();
    if (length < minChunkLength) {
        report(QStringLiteral("truncated"), { { QStringLiteral("bytes"), number(length) } });
        return;
    }
    // extractChunks always slices from an F0 to an F7, so from there byte 1 is the one test that
    // can fail.
    if (chunk[0] != chunkStart || quint8(chunk[1]) != 0x01 || chunk[length - 1] != chunkEnd) {
        report(
            QStringLiteral("dropped"), { { QStringLiteral("reason"), QStringLiteral("invalid_framing") } });
        return;
    }
    const quint8 sequence = quint8(chunk[2]);
    const quint8 checksum = quint8(chunk[3]);
    const quint8 cmd = quint8(chunk[4]);
    const quint8 sub = quint8(chunk[5]);
    const QByteArrayView payload = chunk.sliced(6, length - minChunkLength);
    const bool multiChunk = ZozavCommandCodes::isMultiChunk(cmd, sub);

    // The checksum covers the payload as sent (still 7-bit packed), matching
    // ZozavMessageEncoder::buildChunk.
    if (ZozavMessageEncoder::checksum(payload) != checksum) {
        // A corrupt slice leaves a hole in the tone being joined, so the joining is dropped and
        // the owner can see the flag.
        if (multiChunk) {
            m_sawCorruptPresetChunk = true;
            resetReassembly();
        }
        report(QStringLiteral("checksum_mismatch"), { { QStringLiteral("bytes"), number(length) } });
        return;
    }

    QByteArray body = zozavUnpack7Bit(payload);
    // Single-chunk commands, and multi-chunk bodies too short for the count/index/length header,
    // go out as they are.
    if (!multiChunk || body.size() < 3) {
        emitCommand({ cmd, sub, std::move(body), sequence });
        return;
    }

    // Same three leading bytes that encodeToneBlocks writes before each slice.
    const int count = quint8(body[0]);
    const int index = quint8(body[1]);
    const int sliceLength = quint8(body[2]);
    if (count == 0 || index >= count) {
        report(QStringLiteral("dropped"),
            { { QStringLiteral("reason"), QStringLiteral("invalid_reassembly_header") } });
        return;
    }
    // A chunk of the amp's reply that fits neither numbering of the reply being
    // joined comes from another reply (one answered out of turn, or one whose
    // first chunk was lost): joining the two would make a tone the amp never
    // held, so it starts the joining afresh.  The chunks of a written tone
    // are joined by command and count alone.
    const bool sameMessage = m_multiExpected != 0 && m_multiCmd == cmd
        && m_multiSub == ZozavCommandCodes::tone && m_multiExpected == count;
    // For other commands the numbering is carried over unchanged; it is never empty, so such a
    // chunk continues whenever sameMessage holds.
    std::optional<ChunkNumbering> numbering = m_multiNumbering;
    if (sameMessage && cmd == ZozavCommandCodes::ampMessage)
        numbering = replyNumberingWith(index, sequence);
    const bool continues = sameMessage && numbering.has_value();
    if (continues) {
        m_multiNumbering = *numbering;
    } else {
        // The joining restarts from this chunk, whatever its index; its sequence and index become
        // the reference for replyNumberingWith.
        resetReassembly();
        m_multiCmd = cmd;
        m_multiSub = ZozavCommandCodes::tone;
        m_multiExpected = count;
        m_multiFirstSequence = sequence;
        m_multiFirstIndex = index;
    }
    // A repeated index replaces the earlier slice, and mid gives fewer bytes when the body is
    // shorter than the stated slice length.
    m_multiChunks[index] = body.mid(3, sliceLength);
    // Read by isReassemblyStale.
    m_lastChunkReceivedAt = m_clock.elapsed();
    if (!continues)
        report(
            QStringLiteral("reassembly_started"), { { QStringLiteral("chunks_expected"), number(count) } });

    // Indices are below the count, so as many distinct keys as the count means every index
    // 0..count-1 is held.
    if (m_multiExpected <= 0 || int(m_multiChunks.size()) != m_multiExpected)
        return;
    QByteArray joined;
    // std::map walks its keys in ascending order, so slices join by index whatever order they
    // arrived in.
    for (const auto &[slot, slice] : m_multiChunks)
        joined.append(slice);
    const quint8 joinedCmd = m_multiCmd;
    const quint8 joinedSub = m_multiSub;
    const int expected = m_multiExpected;
    // The values are copied first because resetReassembly zeroes them; the joined command carries
    // the sequence byte of the chunk that completed it.
    resetReassembly();
    const qsizetype joinedLength = joined.size();
    emitCommand({ joinedCmd, joinedSub, std::move(joined), sequence });
    report(QStringLiteral("reassembly_complete"),
        { { QStringLiteral("chunks_received"), number(expected) },
            { QStringLiteral("chunks_expected"), number(expected) },
            { QStringLiteral("bytes"), number(joinedLength) } });
}

// Example with a first chunk of index 0 and sequence 5: index 1 with sequence 5 shows Shared,
// index 1 with sequence 6 shows PerChunk, and index 1 with sequence 9 fits neither, so nothing is
// returned. Once a numbering is shown, later chunks must keep to it.
std::optional<ZozavMessageDecoder::ChunkNumbering> ZozavMessageDecoder::replyNumberingWith(
    int index, quint8 sequence) const
{
    const bool shared = sequence == m_multiFirstSequence;
    // advancedSequence only yields 1..0x3E, so a first sequence outside the cycle is never taken
    // to count on.
    const bool perChunk = isCycleSequence(m_multiFirstSequence)
        && sequence == advancedSequence(m_multiFirstSequence, index - m_multiFirstIndex);
    switch (m_multiNumbering) {
    case ChunkNumbering::Shared:
        return shared ? std::optional(ChunkNumbering::Shared) : std::nullopt;
    case ChunkNumbering::PerChunk:
        return perChunk ? std::optional(ChunkNumbering::PerChunk) : std::nullopt;
    case ChunkNumbering::Unknown:
        break;
    }
    if (shared && perChunk) {
        // The first chunk's index again, or one a whole cycle away: it shows
        // neither numbering.
        return ChunkNumbering::Unknown;
    }
    if (shared)
        return ChunkNumbering::Shared;
    if (perChunk)
        return ChunkNumbering::PerChunk;
    return std::nullopt;
}

void ZozavMessageDecoder::emitCommand(ZozavCommand command)
{
    // Looked up once. A command is queued for the signal only when a receiver is connected at
    // decode time; every command still goes to the pending list.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ZozavMessageDecoder::messageDecoded);
    if (isSignalConnected(signal))
        m_unannounced.append(command);
    m_pendingMessages.append(std::move(command));
}

void ZozavMessageDecoder::scheduleSignals()
{
    // At most one flush is posted at a time; later commands join the list it will emit.
    if (m_unannounced.isEmpty() || m_flushPosted)
        return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(this, &ZozavMessageDecoder::flushSignals, Qt::QueuedConnection);
}

void ZozavMessageDecoder::flushSignals()
{
    // The flag is cleared and the list swapped out before emitting, so commands decoded by a
    // receiver's own append are announced by a fresh flush rather than this loop.
    m_flushPosted = false;
    const QList<ZozavCommand> commands = std::exchange(m_unannounced, {});
    for (const ZozavCommand &command : commands)
        emit messageDecoded(command);
}

void ZozavMessageDecoder::report(const QString &event, const EventFields &fields)
{
    // Without a handler, events are dropped without a trace.
    if (m_onEvent)
        m_onEvent(event, fields);
}

bool ZozavMessageDecoder::isReassemblyStale(double timeout)
{
    if (!isReassembling() || !m_lastChunkReceivedAt)
        return false;
    // Equal to the timeout is not yet stale. Example: last slice at 10.0, now 12.5, timeout 2
    // gives 2.5 > 2, so the joining is reset and true returned.
    if (m_clock.elapsed() - *m_lastChunkReceivedAt <= timeout)
        return false;
    const int received = int(m_multiChunks.size());
    const int expected = m_multiExpected;
    resetReassembly();
    report(QStringLiteral("reassembly_reset"),
        { { QStringLiteral("reason"), QStringLiteral("stale") },
            { QStringLiteral("chunks_received"), number(received) },
            { QStringLiteral("chunks_expected"), number(expected) } });
    return true;
}

void ZozavMessageDecoder::resetReassembly()
{
    m_multiCmd = 0;
    m_multiSub = 0;
    m_multiExpected = 0;
    m_multiFirstSequence = 0;
    m_multiFirstIndex = 0;
    m_multiNumbering = ChunkNumbering::Unknown;
    m_multiChunks.clear();
    // The corrupt-tone flag and both buffers are left as they are.
    m_lastChunkReceivedAt.reset();
}

QList<ZozavCommand> ZozavMessageDecoder::takePendingMessages()
{
    return std::exchange(m_pendingMessages, {});
}

void ZozavMessageDecoder::clearBuffers()
{
    m_buffer.clear();
    m_chunkBuffer.clear();
    // Tells a running extractChunks that its buffer was emptied under it.
    ++m_clearGeneration;
}

void ZozavMessageDecoder::reset()
{
    // clearBuffers runs first so the generation bump also stops any pass in progress.
    clearBuffers();
    m_pendingMessages.clear();
    m_sawCorruptPresetChunk = false;
    resetReassembly();
}

void ZozavMessageDecoder::setOnEvent(EventHandler handler)
{
    m_onEvent = std::move(handler);
}

DebugLogger *ZozavMessageDecoder::debugLogger() const
{
    return m_debugLogger;
}

void ZozavMessageDecoder::setDebugLogger(DebugLogger *logger)
{
    // m_debugLogger is a QPointer, so it reads as null once the logger object is destroyed.
    m_debugLogger = logger;
}
