// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// Whether a parsed amp tone has been taken into the live tone model.  The
// enum sits in a namespace of its own only so that the meta-object system,
// and with it QML, can read its keys; the code names it AmpViewState.
namespace AmpViewStateEnum {
Q_NAMESPACE

enum class AmpViewState { Empty, Loaded };
Q_ENUM_NS(AmpViewState)

} // namespace AmpViewStateEnum

using AmpViewState = AmpViewStateEnum::AmpViewState;

// "empty" or "loaded".
inline QString description(AmpViewState state)
{
    return state == AmpViewState::Loaded ? QStringLiteral("loaded") : QStringLiteral("empty");
}
