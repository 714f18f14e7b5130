// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavConnectionState.h"

// Kinds that carry a name show it in brackets, as in "connected(Name)". Disconnected and scanning
// show a bare word.
QString ZozavConnectionState::description() const
{
    switch (m_kind) {
    case Kind::WaitingForAmp:
        return QStringLiteral("waitingForAmp(") + m_name + u')';
    case Kind::Connecting:
        return QStringLiteral("connecting(") + m_name + u')';
    case Kind::Connected:
        return QStringLiteral("connected(") + m_name + u')';
    case Kind::Disconnected:
        return QStringLiteral("disconnected");
    case Kind::Scanning:
        return QStringLiteral("scanning");
    }
    // Reached only when m_kind holds none of the listed kinds, and then it gives an empty string.
    return {};
}
