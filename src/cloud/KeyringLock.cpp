#include "KeyringLock.h"

#include "CloudLogging.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>

SecretServiceLock::SecretServiceLock(QDBusConnection bus, QString service)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
{
}

QCoro::Task<bool> SecretServiceLock::isLocked()
{
    if (!m_bus.isConnected())
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(defaultCollectionPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Copies: the store may go while the call is out.
    QDBusConnection bus = m_bus;
    QDBusPendingReply<QDBusVariant> reply = bus.asyncCall(get);
    co_await reply;
    if (reply.isError()) {
        qCDebug(lcKeychain) << "Keyring lock state unknown:" << reply.error().message();
        co_return false;
    }
    co_return reply.value().variant().toBool();
}
