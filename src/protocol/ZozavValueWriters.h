// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writers of the value encodings inside a message body; each appends to `out`.
// A string writer that is asked for more than its form can hold writes nothing
// and returns false, so a caller never sends a shortened identifier by accident.

// Longest string of each form, in UTF-8 bytes.
inline constexpr qsizetype zozavShortStringMax = 95;
inline constexpr qsizetype zozavStr8Max = 255;

// Short-message string: L, 0xA0 + L, the bytes.
[[nodiscard]] bool zozavWriteString(QByteArray &out, const QString &text);
// str8: 0xD9, L, the bytes.
[[nodiscard]] bool zozavWriteStr8(QByteArray &out, const QString &text);
// fixstr (0xA0 | L) below 32 bytes, else str8.
[[nodiscard]] bool zozavWriteStringAuto(QByteArray &out, const QString &text);
// 0xCA and the float's bits, most significant byte first.
void zozavWriteFloat(QByteArray &out, float value);

// The longest prefix of `utf8` of at most `maxBytes` bytes that ends on a
// character boundary.
QByteArray zozavTruncateUtf8(const QByteArray &utf8, qsizetype maxBytes);
