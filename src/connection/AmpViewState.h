#pragma once

#include <QString>

// Whether a parsed amp tone has been taken into the live tone model.
enum class AmpViewState { empty, loaded };

// "empty" or "loaded".
inline QString description(AmpViewState state)
{
    return state == AmpViewState::loaded ? QStringLiteral("loaded") : QStringLiteral("empty");
}
