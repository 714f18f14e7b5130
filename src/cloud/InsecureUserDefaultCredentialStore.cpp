// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InsecureUserDefaultCredentialStore.h"

#include <QSettings>

InsecureUserDefaultCredentialStore::InsecureUserDefaultCredentialStore(QSettings &settings, QString nameSpace)
    : m_settings(settings)
    , m_namespace(std::move(nameSpace))
{
}

// For example, namespace "app" and key "pg_token" give "__kc__app__pg_token". An empty key gives
// the bare prefix "__kc__app__", which deleteAll() matches on.
QString InsecureUserDefaultCredentialStore::settingsKey(const QString &key) const
{
    return QStringLiteral("__kc__") + m_namespace + QStringLiteral("__") + key;
}

QCoro::Task<std::optional<QString>> InsecureUserDefaultCredentialStore::get(QString key)
{
    const QVariant value = m_settings.value(settingsKey(key));
    // A missing key gives an invalid QVariant, and a value of any type other than string reads as
    // nothing as well.
    if (value.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<void> InsecureUserDefaultCredentialStore::set(QString value, QString key)
{
    // Nothing here suspends, and a QCoro task runs eagerly, so the setting has changed by the time
    // the call returns.
    m_settings.setValue(settingsKey(key), value);
    co_return;
}

QCoro::Task<void> InsecureUserDefaultCredentialStore::remove(QString key)
{
    m_settings.remove(settingsKey(key));
    co_return;
}

QCoro::Task<void> InsecureUserDefaultCredentialStore::deleteAll()
{
    QSettings &settings = m_settings;
    // The prefix ends in "__", so namespace "a" does not match keys of namespace "ab".
    const QString prefix = settingsKey(QString());
    // The key list is copied first, so removing entries does not disturb the loop.
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix))
            settings.remove(key);
    }
    co_return;
}
