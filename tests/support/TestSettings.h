// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// Points QSettings and QStandardPaths at throw-away locations for the life of
// a test process, so no test reads or writes the user's own settings.  Every
// instance shares one folder per process, so a settings object made earlier
// (a service's) and one made later read the same file; each new instance
// starts it empty again.  The data and cache folders are the process's own
// too (test programs run side by side and would otherwise share the saved
// tones' database); they are removed when the process ends.
class TestSettings
{
public:
    TestSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("AmpwrightTests"));
        QCoreApplication::setApplicationName(
            QStringLiteral("AmpwrightTests-%1").arg(QCoreApplication::applicationPid()));
        ownFolders();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder().path());
        clear();
    }
    void clear() { QSettings().clear(); }
    QString path() const { return folder().path(); }

private:
    // Removes the process's data and cache folders at its end.
    static void ownFolders()
    {
        struct Folders
        {
            QStringList paths;
            ~Folders()
            {
                for (const QString &path : paths)
                    QDir(path).removeRecursively();
            }
        };
        static Folders folders { { QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) } };
    }

    static QTemporaryDir &folder()
    {
        static QTemporaryDir dir;
        return dir;
    }
};
