// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// The error with which connecting to an amp fails; its description is the text
// that the connection screen shows.
class ZozavTransportError
{
    Q_GADGET

public:
    enum class Kind {
        ConnectionFailed,
        BluetoothUnavailable,
        ConnectionInProgress,
        NotConnected,
    };
    Q_ENUM(Kind)

    static ZozavTransportError connectionFailed(const QString &message);
    static ZozavTransportError bluetoothUnavailable();
    static ZozavTransportError connectionInProgress();
    static ZozavTransportError notConnected();

    Kind kind() const { return m_kind; }
    // The message of connectionFailed; empty for the other cases.
    QString message() const { return m_message; }
    // The user-facing text.
    QString errorDescription() const;

    friend bool operator==(const ZozavTransportError &, const ZozavTransportError &) = default;

private:
    ZozavTransportError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    QString m_message;
};
