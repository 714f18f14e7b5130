// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// 7-bit packing of message bodies: every group of up to seven bytes is
// preceded by a mask byte holding their top bits (bit j for byte j), and the
// bytes are written with bit 7 cleared.
QByteArray zozavPack7Bit(QByteArrayView body);
// Reverses zozavPack7Bit.  A byte that already has bit 7 set stays as it is;
// a mask byte at the very end yields nothing.
QByteArray zozavUnpack7Bit(QByteArrayView packed);
// Each byte as two lowercase hexadecimal digits, one element per byte.
QStringList hexByteStrings(QByteArrayView bytes);
