// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavBLEManagerEvent.h"

#include "ToneTransferState.h"

#include <charconv>
#include <cmath>

namespace {

// Lowercase "true" or "false", as used by the descriptions.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Only this kind sets the connection event, and description reads it only for this kind.
ZozavBLEManagerEvent ZozavBLEManagerEvent::connection(ZozavBLEConnectionEvent event)
{
    ZozavBLEManagerEvent result(Kind::connection);
    result.m_connection = std::move(event);
    return result;
}

// The tone identifier may be empty; description renders it through ToneTransferState::toneIDText.
ZozavBLEManagerEvent ZozavBLEManagerEvent::toneSendStarted(std::optional<QUuid> toneID)
{
    ZozavBLEManagerEvent result(Kind::toneSendStarted);
    result.m_toneID = toneID;
    return result;
}

ZozavBLEManagerEvent ZozavBLEManagerEvent::appParamChangeSent(
    QString effectDspId, int paramIndex, float value)
{
    ZozavBLEManagerEvent result(Kind::appParamChangeSent);
    result.m_effectDspId = std::move(effectDspId);
    result.m_paramIndex = paramIndex;
    result.m_value = value;
    return result;
}

ZozavBLEManagerEvent ZozavBLEManagerEvent::appEffectToggled(QString effectDspId, bool active)
{
    ZozavBLEManagerEvent result(Kind::appEffectToggled);
    result.m_effectDspId = std::move(effectDspId);
    result.m_flag = active;
    return result;
}

// Built as appParamChangeSent and then relabelled, so both kinds carry the same fields and share
// one description branch.
ZozavBLEManagerEvent ZozavBLEManagerEvent::hardwareParamChangeReceived(
    QString effectDspId, int paramIndex, float value)
{
    ZozavBLEManagerEvent result = appParamChangeSent(std::move(effectDspId), paramIndex, value);
    result.m_kind = Kind::hardwareParamChangeReceived;
    return result;
}

// Built as appEffectToggled and then relabelled, with the active state kept in m_flag.
ZozavBLEManagerEvent ZozavBLEManagerEvent::hardwareEffectToggledReceived(QString effectDspId, bool active)
{
    ZozavBLEManagerEvent result = appEffectToggled(std::move(effectDspId), active);
    result.m_kind = Kind::hardwareEffectToggledReceived;
    return result;
}

// The old identifier goes in the shared effect field and the new one in its own field.
ZozavBLEManagerEvent ZozavBLEManagerEvent::hardwareEffectSwappedReceived(QString oldDspId, QString newDspId)
{
    ZozavBLEManagerEvent result(Kind::hardwareEffectSwappedReceived);
    result.m_effectDspId = std::move(oldDspId);
    result.m_newDspId = std::move(newDspId);
    return result;
}

// The shared flag field holds whether the snapshot parsed.
ZozavBLEManagerEvent ZozavBLEManagerEvent::ampSnapshotReceived(bool parsed)
{
    ZozavBLEManagerEvent result(Kind::ampSnapshotReceived);
    result.m_flag = parsed;
    return result;
}

ZozavBLEManagerEvent ZozavBLEManagerEvent::tonePayloadReceived(bool parsed)
{
    ZozavBLEManagerEvent result(Kind::tonePayloadReceived);
    result.m_flag = parsed;
    return result;
}

// NaN and the infinities are named first. The shortest round-trip text follows, so 0.1f gives
// "0.1", not the "0.100000001" that widening to double would show. If to_chars fails,
// QString::number gives six significant digits.
QString ZozavBLEManagerEvent::floatText(float value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString::number(double(value));
    return QString::fromLatin1(buffer, end - buffer);
}

// Each kind prints its name and, where it has fields, "field: value" pairs in parentheses. For
// example, appEffectToggled("Twin", true) gives "appEffectToggled(effectDspId: Twin, active:
// true)".
QString ZozavBLEManagerEvent::description() const
{
    switch (m_kind) {
    case Kind::connection:
        return QStringLiteral("connection(") + m_connection->description() + u')';
    case Kind::toneSendStarted:
        return QStringLiteral("toneSendStarted(toneID: ") + ToneTransferState::toneIDText(m_toneID) + u')';
    case Kind::appParamChangeSent:
    case Kind::hardwareParamChangeReceived:
        return (m_kind == Kind::appParamChangeSent ? QStringLiteral("appParamChangeSent")
                                                   : QStringLiteral("hardwareParamChangeReceived"))
            + QStringLiteral("(effectDspId: ") + m_effectDspId + QStringLiteral(", paramIndex: ")
            + QString::number(m_paramIndex) + QStringLiteral(", value: ") + floatText(m_value) + u')';
    case Kind::appEffectToggled:
    case Kind::hardwareEffectToggledReceived:
        return (m_kind == Kind::appEffectToggled ? QStringLiteral("appEffectToggled")
                                                 : QStringLiteral("hardwareEffectToggledReceived"))
            + QStringLiteral("(effectDspId: ") + m_effectDspId + QStringLiteral(", active: ")
            + boolText(m_flag) + u')';
    case Kind::hardwareEffectSwappedReceived:
        return QStringLiteral("hardwareEffectSwappedReceived(oldDspId: ") + m_effectDspId
            + QStringLiteral(", newDspId: ") + m_newDspId + u')';
    case Kind::ampSnapshotReceived:
        return QStringLiteral("ampSnapshotReceived(parsed: ") + boolText(m_flag) + u')';
    case Kind::tonePayloadReceived:
        return QStringLiteral("tonePayloadReceived(parsed: ") + boolText(m_flag) + u')';
    case Kind::toneSendDispatched:
        return QStringLiteral("toneSendDispatched");
    case Kind::toneSendPresetAckReceived:
        return QStringLiteral("toneSendPresetAckReceived");
    case Kind::toneSendFinished:
        return QStringLiteral("toneSendFinished");
    case Kind::ampFirstDataReceived:
        return QStringLiteral("ampFirstDataReceived");
    case Kind::toneRefreshScheduled:
        return QStringLiteral("toneRefreshScheduled");
    case Kind::toneSendTimedOut:
        return QStringLiteral("toneSendTimedOut");
    case Kind::reset:
        return QStringLiteral("reset");
    }
    // Only a value outside the declared kinds reaches here, and it yields an empty string.
    return {};
}
