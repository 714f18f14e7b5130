// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavBLEConnectionEvent.h"

// The three named kinds append the name inside the parentheses; every other kind is its bare
// label, so the empty name those events carry never shows.
QString ZozavBLEConnectionEvent::description() const
{
    switch (m_kind) {
    case Kind::savedAmpAvailable:
        return QStringLiteral("savedAmpAvailable(name: ") + m_name + u')';
    case Kind::connectRequested:
        return QStringLiteral("connectRequested(name: ") + m_name + u')';
    case Kind::peripheralConnected:
        return QStringLiteral("peripheralConnected(name: ") + m_name + u')';
    case Kind::scanStarted:
        return QStringLiteral("scanStarted");
    case Kind::scanStopped:
        return QStringLiteral("scanStopped");
    case Kind::characteristicsReady:
        return QStringLiteral("characteristicsReady");
    case Kind::connectionFailed:
        return QStringLiteral("connectionFailed");
    case Kind::disconnected:
        return QStringLiteral("disconnected");
    case Kind::bluetoothUnavailable:
        return QStringLiteral("bluetoothUnavailable");
    }
    // This is reached only if m_kind holds a value outside the enumerators. The switch has no
    // default label, so a compiler that checks enum switches can warn when a kind is added without
    // a case here.
    return {};
}
