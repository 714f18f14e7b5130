#include "ZozavConnectionState.h"

QString ZozavConnectionState::description() const
{
    switch (m_kind) {
    case Kind::waitingForAmp:
        return QStringLiteral("waitingForAmp(") + m_name + u')';
    case Kind::connecting:
        return QStringLiteral("connecting(") + m_name + u')';
    case Kind::connected:
        return QStringLiteral("connected(") + m_name + u')';
    case Kind::disconnected:
        return QStringLiteral("disconnected");
    case Kind::scanning:
        return QStringLiteral("scanning");
    }
    return {};
}
