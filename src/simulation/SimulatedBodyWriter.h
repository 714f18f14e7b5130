// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Value encodings inside the simulated amp's message bodies.
class SimulatedBodyWriter
{
public:
    // L, 0xA0 + L, the UTF-8 bytes (identifiers of change messages, serial).
    static void shortString(QByteArray &out, const QString &text);
    // 0xD9, L, the bytes.
    static void str8(QByteArray &out, const QString &text);
    // 0xA0 | L below 32 bytes, else str8.
    static void autoString(QByteArray &out, const QString &text);
    // 0xCA and the float's bits, most significant byte first.
    static void float32(QByteArray &out, float value);
    // 0xC3 or 0xC2.
    static void boolean(QByteArray &out, bool value);
};
