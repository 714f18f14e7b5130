#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

// Whether the desktop's secret store is locked right now.  qtkeychain cannot
// tell: through it a locked Secret Service answers a read with "no such
// item" and a deletion with "done" while it keeps the item.  The Keychain
// store asks this after such answers, so a locked keyring never reads as an
// empty one.
class KeyringLock
{
public:
    virtual ~KeyringLock() = default;

    // True when the store is locked; false when it is open or cannot tell.
    // Never throws.
    virtual QCoro::Task<bool> isLocked() = 0;
};

// The lock of the Secret Service's default collection (where qtkeychain
// keeps its items), read as its "Locked" property over D-Bus.  Where no
// Secret Service answers, it cannot tell.
class SecretServiceLock final : public KeyringLock
{
public:
    static constexpr auto serviceName = "org.freedesktop.secrets";
    static constexpr auto defaultCollectionPath = "/org/freedesktop/secrets/aliases/default";

    explicit SecretServiceLock(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString service = QString::fromLatin1(serviceName));

    QCoro::Task<bool> isLocked() override;

private:
    QDBusConnection m_bus;
    QString m_service;
};
