// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavWriteLength.h"

#include <algorithm>

namespace ZozavWriteLength {

// An MTU of 0 or 10 is raised to 23, giving 20 bytes; MTU 185 gives 182; MTU 600 is capped at 512.
int withoutResponse(int attMtu)
{
    const int mtu = std::max(attMtu, minimumAttMtu);
    return std::min(mtu - 3, maximumAttributeLength);
}

int pieceSize(int platformMaximum, std::optional<int> modelMaximum)
{
    // Never below 1, even when the platform reports 0 or the model's limit is 0.
    int size = std::max(platformMaximum, 1);
    if (modelMaximum)
        size = std::min(size, std::max(*modelMaximum, 1));
    return size;
}

} // namespace ZozavWriteLength
