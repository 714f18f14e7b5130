// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

// How long one Bluetooth write to the amp may be.
namespace ZozavWriteLength {

// The ATT MTU every Bluetooth LE link starts with, and the longest value an
// attribute may hold.
inline constexpr int minimumAttMtu = 23;
inline constexpr int maximumAttributeLength = 512;

// The longest value one write without response may carry on a link with
// this ATT MTU: the MTU less the 3-byte ATT header, never more than an
// attribute may hold.  An MTU that is unknown (not positive) or below the
// Bluetooth minimum gives the minimum link's 20 bytes.
int withoutResponse(int attMtu);

// The length of one piece of a block written to the amp: the platform's
// maximum for one write without response (at least 1), capped by the amp
// model's own limit when it has one (100 bytes on a Zozav 2).
int pieceSize(int platformMaximum, std::optional<int> modelMaximum);

} // namespace ZozavWriteLength
