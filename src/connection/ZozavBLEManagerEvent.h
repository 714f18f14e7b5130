// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavBLEConnectionEvent.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// Everything that can change ManagerState.  A tagged value; each accessor is
// meaningful only for the cases that carry it and holds its default otherwise.
class ZozavBLEManagerEvent
{
public:
    enum class Kind {
        connection,
        toneSendStarted,
        appParamChangeSent,
        appEffectToggled,
        hardwareParamChangeReceived,
        hardwareEffectToggledReceived,
        hardwareEffectSwappedReceived,
        ampSnapshotReceived,
        tonePayloadReceived,
        toneSendDispatched,
        toneSendPresetAckReceived,
        toneSendFinished,
        ampFirstDataReceived,
        toneRefreshScheduled,
        toneSendTimedOut,
        reset,
    };

    static ZozavBLEManagerEvent connection(ZozavBLEConnectionEvent event);
    static ZozavBLEManagerEvent toneSendStarted(std::optional<QUuid> toneID);
    static ZozavBLEManagerEvent appParamChangeSent(QString effectDspId, int paramIndex, float value);
    static ZozavBLEManagerEvent appEffectToggled(QString effectDspId, bool active);
    static ZozavBLEManagerEvent hardwareParamChangeReceived(QString effectDspId, int paramIndex, float value);
    static ZozavBLEManagerEvent hardwareEffectToggledReceived(QString effectDspId, bool active);
    static ZozavBLEManagerEvent hardwareEffectSwappedReceived(QString oldDspId, QString newDspId);
    static ZozavBLEManagerEvent ampSnapshotReceived(bool parsed);
    static ZozavBLEManagerEvent tonePayloadReceived(bool parsed);
    static ZozavBLEManagerEvent toneSendDispatched() { return Kind::toneSendDispatched; }
    static ZozavBLEManagerEvent toneSendPresetAckReceived() { return Kind::toneSendPresetAckReceived; }
    static ZozavBLEManagerEvent toneSendFinished() { return Kind::toneSendFinished; }
    static ZozavBLEManagerEvent ampFirstDataReceived() { return Kind::ampFirstDataReceived; }
    static ZozavBLEManagerEvent toneRefreshScheduled() { return Kind::toneRefreshScheduled; }
    static ZozavBLEManagerEvent toneSendTimedOut() { return Kind::toneSendTimedOut; }
    static ZozavBLEManagerEvent reset() { return Kind::reset; }

    Kind kind() const { return m_kind; }
    // The link event of a `connection` event; only valid for that case.
    const ZozavBLEConnectionEvent &connectionEvent() const { return *m_connection; }
    const std::optional<QUuid> &toneID() const { return m_toneID; }
    const QString &effectDspId() const { return m_effectDspId; }
    int paramIndex() const { return m_paramIndex; }
    float value() const { return m_value; }
    bool active() const { return m_flag; }
    const QString &oldDspId() const { return m_effectDspId; }
    const QString &newDspId() const { return m_newDspId; }
    bool parsed() const { return m_flag; }

    // For example "toneSendStarted(toneID: nil)" or
    // "connection(connectRequested(name: Zozav 2))".
    QString description() const;

    // A float in the shortest decimal form that reads back as the same value.
    static QString floatText(float value);

    friend bool operator==(const ZozavBLEManagerEvent &, const ZozavBLEManagerEvent &) = default;

private:
    ZozavBLEManagerEvent(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    std::optional<ZozavBLEConnectionEvent> m_connection;
    std::optional<QUuid> m_toneID;
    QString m_effectDspId; // also the old identifier of a swap
    QString m_newDspId;
    int m_paramIndex = 0;
    float m_value = 0;
    bool m_flag = false; // `active` or `parsed`
};

Q_DECLARE_METATYPE(ZozavBLEManagerEvent)
