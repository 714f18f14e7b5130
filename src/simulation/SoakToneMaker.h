// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SoakRandom.h"
#include "ToneReference.h"
#include "ZozavTonePayload.h"

#include <QString>

// Random tones for a soak run: one catalogue effect per chain position with
// random switches and values in each parameter's range, names of mixed
// one- to four-byte characters up to and past the length the format holds,
// and an optional tempo, loudness and gain; or the amp's own tone with only
// those or its texts changed.
class SoakToneMaker
{
public:
    explicit SoakToneMaker(SoakRandom &random)
        : m_random(random)
    {
    }

    ZozavTonePayload tone(int number);
    // `held` (the tone the amp holds) with only its tempo, a level or its
    // texts changed: as when the user changes the tempo of a saved tone and
    // sends it again (same id), or sends a shared tone that differs from it
    // only in its texts.
    ZozavTonePayload variant(const ZozavTonePayload &held, int number);
    // A saved tone's reference to `payload`, or (now and then) none, as when
    // the board undoes its changes.
    std::optional<ToneReference> reference(const ZozavTonePayload &payload);
    // A random effect of the catalogue's category at `position` (0-6).
    QString effectAt(int position);
    // A value in the range of one parameter.
    float value(const QString &dspId, int index);

private:
    QString name();
    // `level` changed: set when absent, now and then dropped, else moved.
    void changeLevel(std::optional<float> &level);

    SoakRandom &m_random;
};
