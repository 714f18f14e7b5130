#include "ZozavTransportError.h"

ZozavTransportError ZozavTransportError::connectionFailed(const QString &message)
{
    return ZozavTransportError(Kind::connectionFailed, message);
}

ZozavTransportError ZozavTransportError::bluetoothUnavailable()
{
    return ZozavTransportError(Kind::bluetoothUnavailable, {});
}

ZozavTransportError ZozavTransportError::connectionInProgress()
{
    return ZozavTransportError(Kind::connectionInProgress, {});
}

ZozavTransportError ZozavTransportError::notConnected()
{
    return ZozavTransportError(Kind::notConnected, {});
}

QString ZozavTransportError::errorDescription() const
{
    switch (m_kind) {
    case Kind::connectionFailed:
        return m_message;
    case Kind::bluetoothUnavailable:
        return QStringLiteral("Bluetooth is not available");
    case Kind::connectionInProgress:
        return QStringLiteral("A Zozav connection is already in progress");
    case Kind::notConnected:
        return QStringLiteral("Zozav transport is not connected");
    }
    return {};
}
