// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedFrameReader.h"

#include <algorithm>

namespace {

// A block is this 16-byte header followed by a chunk of at least 7 bytes: F0 01, sequence,
// checksum, cmd, sub, payload, F7.
constexpr int headerLength = 16;
constexpr int minimumChunk = 7;

QString hex(quint8 byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
}

} // namespace

QByteArray SimulatedFrameReader::unpack7(QByteArrayView payload)
{
    QByteArray out;
    qsizetype p = 0;
    while (p < payload.size()) {
        // Each group is one mask byte then up to seven bytes; bit j of the mask restores bit 7 of
        // byte j, e.g. 03 10 20 gives 90 A0.
        const quint8 mask = quint8(payload[p]);
        const qsizetype n = std::min<qsizetype>(7, payload.size() - (p + 1));
        for (qsizetype j = 0; j < n; ++j) {
            quint8 byte = quint8(payload[p + 1 + j]);
            if (mask & (1u << j))
                byte |= 0x80;
            out.append(char(byte));
        }
        p += 1 + n;
    }
    return out;
}

QList<SimulatedFrame> SimulatedFrameReader::feed(QByteArrayView bytes, double now)
{
    // Bytes stay buffered across calls, so a block split between feeds is completed by a later
    // feed.
    m_buffer.append(bytes.data(), bytes.size());
    QList<SimulatedFrame> frames;
    for (;;) {
        const qsizetype header = m_buffer.indexOf(QByteArrayView("\x01\xFE", 2));
        if (header < 0) {
            // Keep a trailing 0x01 that may start the next header.
            const bool keepLast = !m_buffer.isEmpty() && m_buffer.back() == '\x01';
            // For a buffer AA 01, one junk byte is dropped and the 01 waits for an FE.
            const qsizetype junk = m_buffer.size() - (keepLast ? 1 : 0);
            if (junk > 0) {
                note(QStringLiteral("%1 junk byte(s) outside any block").arg(junk));
                m_buffer.remove(0, junk);
            }
            break;
        }
        if (header > 0) {
            note(QStringLiteral("%1 junk byte(s) before a block").arg(header));
            m_buffer.remove(0, header);
        }
        // The length byte sits at offset 6, so seven bytes are needed before it can be read.
        if (m_buffer.size() < 7)
            break;
        const int length = quint8(m_buffer[6]);
        // A length below 23 cannot hold header and chunk; only the two header bytes are dropped,
        // so a real header inside the rest is still found.
        if (length < headerLength + minimumChunk) {
            note(QStringLiteral("block length %1 is too short").arg(length));
            m_buffer.remove(0, 2);
            continue;
        }
        // An incomplete block waits in the buffer for more bytes.
        if (m_buffer.size() < length)
            break;
        const QByteArray block = m_buffer.left(length);
        m_buffer.remove(0, length);
        if (auto frame = readBlock(block, now))
            frames.append(*frame);
    }
    return frames;
}

std::optional<SimulatedFrame> SimulatedFrameReader::readBlock(const QByteArray &block, double now)
{
    static const QByteArray fixed = QByteArray::fromHex("0000"
                                                        "53fe");
    // A wrong fixed header is only noted; the block is still read.
    if (block.mid(2, 4) != fixed || block.mid(7, 9) != QByteArray(9, '\0'))
        note(QStringLiteral("block header is not 01 fe 00 00 53 fe LEN and nine zero bytes"));

    const QByteArray chunk = block.mid(headerLength);
    // The chunk has at least 7 bytes here, because feed() passes only blocks of 23 bytes or more.
    if (quint8(chunk[0]) != 0xF0 || quint8(chunk[1]) != 0x01 || quint8(chunk.back()) != 0xF7) {
        note(QStringLiteral("chunk framing is broken (begins %1 %2, ends %3)")
                 .arg(hex(quint8(chunk[0])), hex(quint8(chunk[1])), hex(quint8(chunk.back()))));
        return std::nullopt;
    }

    SimulatedFrame frame;
    frame.block = block;
    frame.at = now;
    frame.sequence = quint8(chunk[2]);
    frame.checksum = quint8(chunk[3]);
    frame.cmd = quint8(chunk[4]);
    frame.sub = quint8(chunk[5]);
    // The payload is everything between the sub byte and the closing F7.
    frame.payload = chunk.mid(6, chunk.size() - 7);
    // Command 02 sub 1A carries its body unpacked, so it skips the bit-7 check and unpack7.
    frame.raw = frame.cmd == 0x02 && frame.sub == 0x1A;

    if (frame.sequence < 0x01 || frame.sequence > 0x3E)
        note(QStringLiteral("sequence byte %1 is outside 01..3e").arg(hex(frame.sequence)));
    // The checksum is the XOR of the payload bytes as sent, e.g. 01 02 04 gives 07.
    quint8 sum = 0;
    for (char byte : frame.payload)
        sum ^= quint8(byte);
    // A mismatch is noted, but the frame is still returned with checksumOk false.
    frame.checksumOk = sum == frame.checksum;
    if (!frame.checksumOk)
        note(QStringLiteral("checksum %1 does not match %2 (cmd %3 sub %4)")
                 .arg(hex(frame.checksum), hex(sum), hex(frame.cmd), hex(frame.sub)));
    if (!frame.raw && std::any_of(frame.payload.begin(), frame.payload.end(), [](char byte) {
            return quint8(byte) & 0x80;
        })) {
        note(QStringLiteral("packed payload holds a byte with bit 7 set (cmd %1 sub %2)")
                 .arg(hex(frame.cmd), hex(frame.sub)));
    }
    frame.body = frame.raw ? frame.payload : unpack7(frame.payload);

    const bool multiChunk = (frame.cmd == 0x01 || frame.cmd == 0x03) && frame.sub == 0x01;
    if (multiChunk && frame.body.size() >= 3) {
        SimulatedChunkPart part;
        // The unpacked body starts with count, index and length, one byte each.
        part.count = quint8(frame.body[0]);
        part.index = quint8(frame.body[1]);
        part.length = quint8(frame.body[2]);
        // mid() stops at the body's end, so the slice is shorter than `length` when the chunk
        // carries fewer bytes.
        part.slice = frame.body.mid(3, part.length);
        if (part.count == 0 || part.index >= part.count)
            note(QStringLiteral("multi-chunk prefix %1/%2 is invalid").arg(part.index).arg(part.count));
        if (part.length != frame.body.size() - 3)
            note(QStringLiteral("multi-chunk prefix announces %1 bytes, the chunk carries %2")
                     .arg(part.length)
                     .arg(frame.body.size() - 3));
        frame.part = part;
    }
    // Frames with noted problems are still returned; only broken chunk framing drops a block.
    return frame;
}
