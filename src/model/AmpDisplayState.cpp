// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpDisplayState.h"

using namespace Qt::StringLiterals;

// Set before the sending check so a running send still shows a picture; a current tone's image is
// used even where the chain's amp would give one.
AmpDisplayState::AmpDisplayState(
    const std::optional<ToneReference> &currentTone, const AmpToneModel &toneModel, bool isSending)
{
    image = currentTone ? std::optional<ToneImage>(currentTone->image) : toneModel.ampImage();
    if (isSending) {
        name = u"Sending…"_s;
        return;
    }
    if (currentTone)
        name = currentTone->name;
    else
        name = toneModel.toneName().isEmpty() ? u"No tone"_s : toneModel.toneName();
    creatorName = currentTone ? currentTone->creatorName : std::nullopt;
    // Filled only when no creator is set, so at most one of creator and amp appears, and neither
    // while sending.
    if (!creatorName)
        ampInfo = toneModel.ampInfo();
}
