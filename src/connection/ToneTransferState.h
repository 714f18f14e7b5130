#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// What a tone send or tone read is doing.  `toneID` belongs to `sending`
// only (absent when the sent tone has no identity) and is absent otherwise.
class ToneTransferState
{
public:
    enum class Kind { sending, idle, awaitingPresetAck, awaitingTonePayload, refreshing };

    // A default-built value is `idle`.
    ToneTransferState() = default;

    static ToneTransferState sending(std::optional<QUuid> toneID) { return { Kind::sending, toneID }; }
    static ToneTransferState idle() { return { Kind::idle, std::nullopt }; }
    static ToneTransferState awaitingPresetAck() { return { Kind::awaitingPresetAck, std::nullopt }; }
    static ToneTransferState awaitingTonePayload() { return { Kind::awaitingTonePayload, std::nullopt }; }
    static ToneTransferState refreshing() { return { Kind::refreshing, std::nullopt }; }

    Kind kind() const { return m_kind; }
    const std::optional<QUuid> &toneID() const { return m_toneID; }

    bool isSending() const { return m_kind == Kind::sending; }
    bool isIdle() const { return m_kind == Kind::idle; }
    bool isAwaitingPresetAck() const { return m_kind == Kind::awaitingPresetAck; }
    bool isAwaitingTonePayload() const { return m_kind == Kind::awaitingTonePayload; }
    bool isRefreshing() const { return m_kind == Kind::refreshing; }
    // A tone upload is under way: sending, awaitingPresetAck or awaitingTonePayload.
    bool isTransferInFlight() const
    {
        return m_kind == Kind::sending || m_kind == Kind::awaitingPresetAck
            || m_kind == Kind::awaitingTonePayload;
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

    Kind m_kind = Kind::idle;
    std::optional<QUuid> m_toneID;
};

Q_DECLARE_METATYPE(ToneTransferState)
