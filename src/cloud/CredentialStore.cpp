// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CredentialStore.h"

#include <QStringList>

// m_what is made once, from the two members initialised before it, so what() points into the error
// itself for as long as it lives.
CredentialStoreError::CredentialStoreError(int status, QString message)
    : m_status(status)
    , m_message(std::move(message))
    , m_what(errorDescription().toUtf8())
{
}

QString CredentialStoreError::errorDescription() const
{
    if (!m_message.isEmpty())
        return QStringLiteral("Keyring error: ") + m_message;
    return QStringLiteral("Keyring error: code %1").arg(m_status);
}

// Fixed order: the keychain store reads and deletes the keys in this order.
QStringList CredentialStore::knownKeys()
{
    return { QLatin1String(pgTokenKey), QLatin1String(accessTokenKey), QLatin1String(refreshTokenKey) };
}
