// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavTransportError.h"

// Only connectionFailed carries a message; the other factories pass an empty one, so for them
// operator== compares the kind alone.
ZozavTransportError ZozavTransportError::connectionFailed(const QString &message)
{
    return ZozavTransportError(Kind::ConnectionFailed, message);
}

ZozavTransportError ZozavTransportError::bluetoothUnavailable()
{
    return ZozavTransportError(Kind::BluetoothUnavailable, {});
}

ZozavTransportError ZozavTransportError::connectionInProgress()
{
    return ZozavTransportError(Kind::ConnectionInProgress, {});
}

ZozavTransportError ZozavTransportError::notConnected()
{
    return ZozavTransportError(Kind::NotConnected, {});
}

QString ZozavTransportError::errorDescription() const
{
    // The switch covers every Kind; the final return is reached only for a value outside the enum.
    switch (m_kind) {
    case Kind::ConnectionFailed:
        return m_message;
    case Kind::BluetoothUnavailable:
        return QStringLiteral("Bluetooth is not available");
    case Kind::ConnectionInProgress:
        return QStringLiteral("A Zozav connection is already in progress");
    case Kind::NotConnected:
        return QStringLiteral("Zozav transport is not connected");
    }
    return {};
}
