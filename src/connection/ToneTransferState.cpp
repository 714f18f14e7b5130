#include "ToneTransferState.h"

QString ToneTransferState::toneIDText(const std::optional<QUuid> &toneID)
{
    if (!toneID)
        return QStringLiteral("nil");
    return toneID->toString(QUuid::WithoutBraces).toUpper();
}

QString ToneTransferState::description() const
{
    switch (m_kind) {
    case Kind::sending:
        return QStringLiteral("sending(toneID: ") + toneIDText(m_toneID) + u')';
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::awaitingPresetAck:
        return QStringLiteral("awaitingPresetAck");
    case Kind::awaitingTonePayload:
        return QStringLiteral("awaitingTonePayload");
    case Kind::refreshing:
        return QStringLiteral("refreshing");
    }
    return {};
}
