// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavPacking.h"

QByteArray zozavPack7Bit(QByteArrayView body)
{
    const qsizetype length = body.size();
    QByteArray out;
    // The reserve holds one mask byte for each group of up to seven bytes. (length + 6) / 7 counts
    // the groups, so 15 bytes give 3 groups and 18 bytes in all.
    out.reserve(length + (length + 6) / 7);
    for (qsizetype p = 0; p < length; p += 7) {
        const qsizetype n = std::min<qsizetype>(7, length - p);
        quint8 mask = 0;
        for (qsizetype j = 0; j < n; ++j) {
            // Bit j of the mask carries bit 7 of the j-th byte in the group. For example, the
            // group 0x81 0x02 packs to 0x01 0x01 0x02.
            if (quint8(body[p + j]) & 0x80)
                mask |= quint8(1u << j);
        }
        out.append(char(mask));
        for (qsizetype j = 0; j < n; ++j)
            out.append(char(quint8(body[p + j]) & 0x7F));
    }
    return out;
}

QByteArray zozavUnpack7Bit(QByteArrayView packed)
{
    const qsizetype length = packed.size();
    QByteArray out;
    // This is only a size estimate: it takes away one byte in eight. An 18-byte input reserves 16,
    // while the real output is 15.
    out.reserve(length - length / 8);
    qsizetype p = 0;
    while (p < length) {
        const quint8 mask = quint8(packed[p]);
        // The last group may hold fewer than seven bytes. A mask byte standing alone at the end
        // gives n = 0, so it adds nothing.
        const qsizetype n = std::min<qsizetype>(7, length - (p + 1));
        for (qsizetype j = 0; j < n; ++j) {
            quint8 b = quint8(packed[p + 1 + j]);
            // The mask only sets bit 7, so a packed byte whose bit 7 is already set keeps it.
            if (mask & (1u << j))
                b |= 0x80;
            out.append(char(b));
        }
        p += 1 + n;
    }
    return out;
}

QStringList hexByteStrings(QByteArrayView bytes)
{
    static const char digits[] = "0123456789abcdef";
    QStringList out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        const QChar pair[2] = { QLatin1Char(digits[b >> 4]), QLatin1Char(digits[b & 0x0F]) };
        out.append(QString(pair, 2));
    }
    return out;
}
