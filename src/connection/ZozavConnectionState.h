#pragma once

#include <QMetaType>
#include <QString>

// Where the Bluetooth link to the amp stands.  A tagged value: `name` is
// meaningful only for the three cases that carry it and is empty otherwise.
class ZozavConnectionState
{
public:
    enum class Kind { waitingForAmp, connecting, connected, disconnected, scanning };

    // A default-built value is `disconnected`.
    ZozavConnectionState() = default;

    static ZozavConnectionState waitingForAmp(QString name)
    {
        return { Kind::waitingForAmp, std::move(name) };
    }
    static ZozavConnectionState connecting(QString name) { return { Kind::connecting, std::move(name) }; }
    static ZozavConnectionState connected(QString name) { return { Kind::connected, std::move(name) }; }
    static ZozavConnectionState disconnected() { return { Kind::disconnected, {} }; }
    static ZozavConnectionState scanning() { return { Kind::scanning, {} }; }

    Kind kind() const { return m_kind; }
    // The amp's name for waitingForAmp, connecting and connected; else empty.
    const QString &name() const { return m_name; }

    bool isWaitingForAmp() const { return m_kind == Kind::waitingForAmp; }
    bool isConnecting() const { return m_kind == Kind::connecting; }
    bool isConnected() const { return m_kind == Kind::connected; }
    bool isDisconnected() const { return m_kind == Kind::disconnected; }
    bool isScanning() const { return m_kind == Kind::scanning; }

    // For example "connected(Zozav 2)" or "scanning".
    QString description() const;

    friend bool operator==(const ZozavConnectionState &, const ZozavConnectionState &) = default;

private:
    ZozavConnectionState(Kind kind, QString name)
        : m_kind(kind)
        , m_name(std::move(name))
    {
    }

    Kind m_kind = Kind::disconnected;
    QString m_name;
};

Q_DECLARE_METATYPE(ZozavConnectionState)
