// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeyringLock.h"

#include "CloudLogging.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

constexpr auto collectionInterface = "org.freedesktop.Secret.Collection";

} // namespace

SecretServiceLock::SecretServiceLock(QDBusConnection bus, QString service, QObject *parent)
    : KeyringLock(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
    // Without a connected bus nothing is subscribed, so changed() is never emitted and isLocked()
    // answers false.
    if (!m_bus.isConnected())
        return;
    // The collection's own path, not the alias, is where a change is told.
    m_bus.connect(m_service, QString::fromLatin1(servicePath),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("CollectionChanged"), this,
        SLOT(collectionChanged(QDBusObjectPath)));
    // An empty path subscribes to PropertiesChanged from every object of the service;
    // propertiesChanged() keeps only those of a collection.
    m_bus.connect(m_service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void SecretServiceLock::collectionChanged(const QDBusObjectPath &)
{
    Q_EMIT changed();
}

void SecretServiceLock::propertiesChanged(const QString &interface, const QVariantMap &, const QStringList &)
{
    // A change of any property of a collection counts, not only "Locked"; changes of other
    // interfaces, such as items, are ignored.
    if (interface == QLatin1String(collectionInterface))
        Q_EMIT changed();
}

QCoro::Task<bool> SecretServiceLock::isLocked()
{
    if (!m_bus.isConnected())
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(defaultCollectionPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name first, then the property name.
    get << QString::fromLatin1(collectionInterface) << QStringLiteral("Locked");
    // Copies: the store may go while the call is out.
    QDBusConnection bus = m_bus;
    QDBusPendingReply<QDBusVariant> reply = bus.asyncCall(get);
    co_await reply;
    // No service, no such collection or any other error answers false, so an unknown state counts
    // as open.
    if (reply.isError()) {
        qCDebug(lcCloudKeychain) << "Keyring lock state unknown:" << reply.error().message();
        co_return false;
    }
    // The property arrives wrapped in a D-Bus variant, which is unwrapped before being read as a
    // boolean.
    co_return reply.value().variant().toBool();
}
