// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// The error of a credential store's writes and deletes.  `status` is the
// secret store's own error code; `message` its text, when it gave one.
class CredentialStoreError final : public std::exception
{
public:
    static CredentialStoreError unhandled(int status, QString message = {})
    {
        return CredentialStoreError(status, std::move(message));
    }

    int status() const { return m_status; }
    QString message() const { return m_message; }
    // "Keyring error: " and the store's text, or "code " and the status.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    CredentialStoreError(int status, QString message);

    int m_status;
    QString m_message;
    QByteArray m_what;
};

// A store of secret strings by key.  The sign-in keeps its three tokens here
// under the keys below.  Reads never fail (a failure reads as nothing);
// writes and deletes throw CredentialStoreError.  Main thread only.
class CredentialStore
{
public:
    static constexpr auto pgTokenKey = "pg_token";
    static constexpr auto accessTokenKey = "access_token";
    static constexpr auto refreshTokenKey = "refresh_token";
    // Every key a store of the sign-in holds.
    static QStringList knownKeys();

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<std::optional<QString>> get(QString key) = 0;
    // Replaces any value stored under the key.
    virtual QCoro::Task<void> set(QString value, QString key) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
    virtual QCoro::Task<void> deleteAll() = 0;
};
