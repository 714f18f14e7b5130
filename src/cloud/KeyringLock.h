// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusObjectPath;

// Whether the desktop's secret store is locked right now.  qtkeychain cannot
// tell: through it a locked Secret Service answers a read with "no such
// item" and a deletion with "done" while it keeps the item.  The Keychain
// store asks this after such answers, so a locked keyring never reads as an
// empty one, and asks again when the lock may have changed.
class KeyringLock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the store is locked; false when it is open or cannot tell.
    // Never throws.
    virtual QCoro::Task<bool> isLocked() = 0;

Q_SIGNALS:
    // The store's lock may have changed (someone locked or unlocked it):
    // isLocked() tells how it stands now.
    void changed();
};

// The lock of the Secret Service's default collection (where qtkeychain
// keeps its items), read as its "Locked" property over D-Bus.  Where no
// Secret Service answers, it cannot tell.  The service announces a change
// of a collection (CollectionChanged, and PropertiesChanged of the
// collection itself); each announcement is a changed().
class SecretServiceLock final : public KeyringLock
{
    Q_OBJECT

public:
    static constexpr auto serviceName = "org.freedesktop.secrets";
    static constexpr auto servicePath = "/org/freedesktop/secrets";
    static constexpr auto defaultCollectionPath = "/org/freedesktop/secrets/aliases/default";

    explicit SecretServiceLock(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString service = QString::fromLatin1(serviceName), QObject *parent = nullptr);

    QCoro::Task<bool> isLocked() override;

private Q_SLOTS:
    void collectionChanged(const QDBusObjectPath &collection);
    void propertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    QDBusConnection m_bus;
    QString m_service;
};
