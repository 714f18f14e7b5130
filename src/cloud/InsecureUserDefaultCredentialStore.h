// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CredentialStore.h"

class QSettings;

// Keeps the secrets in plain text in the application settings, each under
// "__kc__" + namespace + "__" + key.  It can stand in for the keychain store
// where no secret store exists; the application never picks it by itself.
class InsecureUserDefaultCredentialStore final : public CredentialStore
{
public:
    // `settings` outlives the store.
    InsecureUserDefaultCredentialStore(QSettings &settings, QString nameSpace);

    QString nameSpace() const { return m_namespace; }
    // The settings key of `key`.
    QString settingsKey(const QString &key) const;

    QCoro::Task<std::optional<QString>> get(QString key) override;
    QCoro::Task<void> set(QString value, QString key) override;
    QCoro::Task<void> remove(QString key) override;
    // Removes every key of this namespace and no other.
    QCoro::Task<void> deleteAll() override;

private:
    QSettings &m_settings;
    QString m_namespace;
};
