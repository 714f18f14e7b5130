// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Where the Bluetooth link to the amp stands.  A tagged value: `name` is
// meaningful only for the three cases that carry it and is empty otherwise.
class ZozavConnectionState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString name READ name)

public:
    enum class Kind { WaitingForAmp, Connecting, Connected, Disconnected, Scanning };
    Q_ENUM(Kind)

    // A default-built value is `disconnected`.
    ZozavConnectionState() = default;

    static ZozavConnectionState waitingForAmp(QString name)
    {
        return { Kind::WaitingForAmp, std::move(name) };
    }
    static ZozavConnectionState connecting(QString name) { return { Kind::Connecting, std::move(name) }; }
    static ZozavConnectionState connected(QString name) { return { Kind::Connected, std::move(name) }; }
    static ZozavConnectionState disconnected() { return { Kind::Disconnected, {} }; }
    static ZozavConnectionState scanning() { return { Kind::Scanning, {} }; }

    Kind kind() const { return m_kind; }
    // The amp's name for waitingForAmp, connecting and connected; else empty.
    const QString &name() const { return m_name; }

    bool isWaitingForAmp() const { return m_kind == Kind::WaitingForAmp; }
    bool isConnecting() const { return m_kind == Kind::Connecting; }
    bool isConnected() const { return m_kind == Kind::Connected; }
    bool isDisconnected() const { return m_kind == Kind::Disconnected; }
    bool isScanning() const { return m_kind == Kind::Scanning; }

    // For example "connected(Zozav 2)" or "scanning".
    QString description() const;

    friend bool operator==(const ZozavConnectionState &, const ZozavConnectionState &) = default;

private:
    ZozavConnectionState(Kind kind, QString name)
        : m_kind(kind)
        , m_name(std::move(name))
    {
    }

    Kind m_kind = Kind::Disconnected;
    QString m_name;
};

Q_DECLARE_METATYPE(ZozavConnectionState)
