// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One slice of a multi-chunk message: the 3-byte prefix and what follows it.
struct SimulatedChunkPart
{
    int count = 0;
    int index = 0;
    int length = 0; // as announced by the prefix
    QByteArray slice; // the body bytes after the prefix, at most `length`

    friend bool operator==(const SimulatedChunkPart &, const SimulatedChunkPart &) = default;
};

// One framed message as the simulated amp read it (or wrote it).
struct SimulatedFrame
{
    quint8 cmd = 0;
    quint8 sub = 0;
    quint8 sequence = 0;
    quint8 checksum = 0;
    bool checksumOk = true;
    bool raw = false; // the body travelled unpacked (the live-sync request)
    QByteArray payload; // the chunk's payload as on the wire
    QByteArray body; // the payload unpacked (or the payload itself when raw)
    QByteArray block; // the whole block, header included
    std::optional<SimulatedChunkPart> part; // for cmd 0x01/0x03 sub 0x01 bodies of 3+ bytes
    double at = 0; // clock time at which it was read or written

    friend bool operator==(const SimulatedFrame &, const SimulatedFrame &) = default;
};
