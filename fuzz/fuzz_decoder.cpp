// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// fuzz-libs: ampwright_protocol
//
// Feeds arbitrary bytes to the message decoder in pieces of arbitrary sizes,
// with stale checks in between, and reads every decoded body with the value
// readers.  Checks that both buffers stay bounded and that every event is one
// the decoder is meant to report.
#include "ManualClock.h"
#include "ZozavCommandCodes.h"
#include "ZozavMessageCursor.h"
#include "ZozavMessageDecoder.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void readValues(const ZozavCommand &command)
{
    ZozavMessageCursor cursor(command.data);
    // Walk the body with every reader in turn until it is used up.
    for (int round = 0; !cursor.atEnd() && round < 4096; ++round) {
        const qsizetype before = cursor.position;
        switch (round % 6) {
        case 0:
            (void)zozavReadPrefixedString(cursor);
            break;
        case 1:
            (void)zozavReadString(cursor);
            break;
        case 2:
            (void)zozavReadFloat(cursor);
            break;
        case 3:
            (void)zozavReadBool(cursor);
            break;
        case 4:
            (void)zozavPeekByte(cursor, round % 9);
            zozavCursorAdvance(cursor, round % 3);
            break;
        default:
            (void)zozavReadByte(cursor);
            break;
        }
        if (cursor.position < before || cursor.position > cursor.data.size())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QSet<QString> knownEvents = {
        QStringLiteral("dropped"),
        QStringLiteral("truncated"),
        QStringLiteral("checksum_mismatch"),
        QStringLiteral("reassembly_started"),
        QStringLiteral("reassembly_complete"),
        QStringLiteral("reassembly_reset"),
    };
    ManualClock clock;
    ZozavMessageDecoder decoder(clock);
    decoder.setOnEvent([](const QString &event, const ZozavMessageDecoder::EventFields &) {
        if (!knownEvents.contains(event))
            std::abort();
    });

    // The first byte of each piece says how long the piece is (1..64 bytes);
    // its top bit also runs a stale check after the piece.
    std::size_t p = 0;
    while (p < size) {
        const std::uint8_t control = data[p++];
        const std::size_t length = std::min<std::size_t>(std::size_t(control & 0x3F) + 1, size - p);
        decoder.append(QByteArrayView(reinterpret_cast<const char *>(data + p), qsizetype(length)));
        p += length;
        if (decoder.buffer().size() > ZozavMessageDecoder::maxBufferLength
            || decoder.chunkBuffer().size() > ZozavMessageDecoder::maxBufferLength)
            std::abort();
        if (control & 0x80) {
            clock.advance(3.0);
            (void)decoder.isReassemblyStale(5.0);
        }
        for (const ZozavCommand &command : decoder.takePendingMessages()) {
            if (!command.sequence)
                std::abort();
            readValues(command);
        }
    }
    return 0;
}
