#pragma once

#include "SoakRandom.h"
#include "ToneReference.h"
#include "ZozavTonePayload.h"

#include <QString>

// Random tones for a soak run: one catalogue effect per chain position with
// random switches and values in each parameter's range, names of mixed
// one- to four-byte characters up to and past the length the format holds,
// and an optional tempo, loudness and gain.
class SoakToneMaker
{
public:
    explicit SoakToneMaker(SoakRandom &random)
        : m_random(random)
    {
    }

    ZozavTonePayload tone(int number);
    // A saved tone's reference to `payload`, or (now and then) none, as when
    // the board undoes its changes.
    std::optional<ToneReference> reference(const ZozavTonePayload &payload);
    // A random effect of the catalogue's category at `position` (0-6).
    QString effectAt(int position);
    // A value in the range of one parameter.
    float value(const QString &dspId, int index);

private:
    QString name();

    SoakRandom &m_random;
};
