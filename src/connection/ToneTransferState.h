// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What a tone send or tone read is doing.  `toneID` belongs to `sending`
// only (absent when the sent tone has no identity) and is absent otherwise.
class ToneTransferState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)

public:
    enum class Kind { Sending, Idle, AwaitingPresetAck, AwaitingTonePayload, Refreshing };
    Q_ENUM(Kind)

    // A default-built value is `idle`.
    ToneTransferState() = default;

    static ToneTransferState sending(std::optional<QUuid> toneID) { return { Kind::Sending, toneID }; }
    static ToneTransferState idle() { return { Kind::Idle, std::nullopt }; }
    static ToneTransferState awaitingPresetAck() { return { Kind::AwaitingPresetAck, std::nullopt }; }
    static ToneTransferState awaitingTonePayload() { return { Kind::AwaitingTonePayload, std::nullopt }; }
    static ToneTransferState refreshing() { return { Kind::Refreshing, std::nullopt }; }

    Kind kind() const { return m_kind; }
    const std::optional<QUuid> &toneID() const { return m_toneID; }

    bool isSending() const { return m_kind == Kind::Sending; }
    bool isIdle() const { return m_kind == Kind::Idle; }
    bool isAwaitingPresetAck() const { return m_kind == Kind::AwaitingPresetAck; }
    bool isAwaitingTonePayload() const { return m_kind == Kind::AwaitingTonePayload; }
    bool isRefreshing() const { return m_kind == Kind::Refreshing; }
    // A tone upload is under way: sending, awaitingPresetAck or awaitingTonePayload.
    bool isTransferInFlight() const
    {
        return m_kind == Kind::Sending || m_kind == Kind::AwaitingPresetAck
            || m_kind == Kind::AwaitingTonePayload;
    }

    // For example "sending(toneID: nil)" or "refreshing".
    QString description() const;

    friend bool operator==(const ToneTransferState &, const ToneTransferState &) = default;

    // The canonical upper-case text of a tone identifier, or "nil".
    static QString toneIDText(const std::optional<QUuid> &toneID);

private:
    ToneTransferState(Kind kind, std::optional<QUuid> toneID)
        : m_kind(kind)
        , m_toneID(toneID)
    {
    }

    Kind m_kind = Kind::Idle;
    std::optional<QUuid> m_toneID;
};

Q_DECLARE_METATYPE(ToneTransferState)
