// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneTransferState.h"

// "nil" for an absent identifier; otherwise braces are dropped and hex letters upper-cased, so one
// tone always prints the same text.
QString ToneTransferState::toneIDText(const std::optional<QUuid> &toneID)
{
    if (!toneID)
        return QStringLiteral("nil");
    return toneID->toString(QUuid::WithoutBraces).toUpper();
}

// Only Sending shows the identifier; every Kind is named, so the empty string after the switch is
// reached only for a value outside the enum.
QString ToneTransferState::description() const
{
    switch (m_kind) {
    case Kind::Sending:
        return QStringLiteral("sending(toneID: ") + toneIDText(m_toneID) + u')';
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::AwaitingPresetAck:
        return QStringLiteral("awaitingPresetAck");
    case Kind::AwaitingTonePayload:
        return QStringLiteral("awaitingTonePayload");
    case Kind::Refreshing:
        return QStringLiteral("refreshing");
    }
    return {};
}
