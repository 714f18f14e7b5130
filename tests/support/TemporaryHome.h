// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A home of the application's own for the life of a test: settings, data and
// caches under one folder (config/, data/, cache/), as a new user's home would
// have them empty.  While it lives, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_CACHE_HOME point into it (so a child process started from the test
// finds the same home) and QSettings writes there; the variables come back as
// they were when it goes.
//
//     TemporaryHome home;                      // a fresh folder, removed at the end
//     TemporaryHome again(home.root());        // the same folder, kept (a second start)
class TemporaryHome
{
public:
    TemporaryHome()
        : m_folder(std::make_unique<QTemporaryDir>())
    {
        m_root = m_folder->path();
        enter();
    }

    // An existing home (made by an earlier TemporaryHome or an earlier
    // process); left in place at the end.
    explicit TemporaryHome(QString root)
        : m_root(std::move(root))
    {
        enter();
    }

    ~TemporaryHome()
    {
        for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        }
    }

    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    bool isValid() const { return !m_root.isEmpty() && QDir(m_root).exists(); }
    QString root() const { return m_root; }
    QString configHome() const { return m_root + QStringLiteral("/config"); }
    QString dataHome() const { return m_root + QStringLiteral("/data"); }
    QString cacheHome() const { return m_root + QStringLiteral("/cache"); }

    // The variables a child process needs to run on this home.
    QHash<QString, QString> variables() const
    {
        return {
            { QStringLiteral("XDG_CONFIG_HOME"), configHome() },
            { QStringLiteral("XDG_DATA_HOME"), dataHome() },
            { QStringLiteral("XDG_CACHE_HOME"), cacheHome() },
        };
    }

private:
    void enter()
    {
        QStandardPaths::setTestModeEnabled(false);
        const QHash<QString, QString> wanted = variables();
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const QByteArray name = it.key().toLatin1();
            m_previous.insert(
                name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
            QDir().mkpath(it.value());
            qputenv(name.constData(), it.value().toUtf8());
        }
        // QSettings reads its folder once per process: point it here again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome());
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_root;
    QHash<QByteArray, QByteArray> m_previous;
};
