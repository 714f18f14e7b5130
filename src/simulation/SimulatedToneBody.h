// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QByteArrayView>

// The tone body in the two shapes the simulated amps reply with, and the
// simulated amp's reading of the tone body that the application writes.
class SimulatedToneBody
{
public:
    enum class Layout {
        // 00 7F, id (str8), name, version, description, icon, bpm, 0x97,
        // seven effect records, loudness and extra gain when set, checksum:
        // the shape the application writes, and the Zozav 40 / GO reply.
        general,
        // 00 7F, id (str8), name, seven effect records, checksum: the
        // Zozav 2 reply.
        compact,
        // As compact, with a one-character string between the name and the
        // effects.
        compactWithShim,
    };

    // Effect records: the first seven effects (inactive "bias.noisegate"
    // records fill a shorter chain); each effect's parameters densely from
    // index 0 to its highest index, 0.0 where none is stored.
    static QByteArray compose(const ZozavTonePayload &tone, Layout layout);

    // Reads a body of the general layout strictly: every string, marker and
    // parameter index where the layout puts it, dense parameter indices, and
    // the trailing sum checksum.  The error text names the first problem.
    static Result<ZozavTonePayload> parseWritten(QByteArrayView body);

    // Sum of the bytes modulo 256.
    static quint8 sumChecksum(QByteArrayView bytes);
};
