// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points QSettings and QStandardPaths at throw-away locations for the life of
// a test process, so no test reads or writes the user's own settings.  Every
// instance shares one folder per process, so a settings object made earlier
// (a service's) and one made later read the same file; each new instance
// starts it empty again.
class TestSettings
{
public:
    TestSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("AmpwrightTests"));
        QCoreApplication::setApplicationName(QStringLiteral("AmpwrightTests"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder().path());
        clear();
    }
    void clear() { QSettings().clear(); }
    QString path() const { return folder().path(); }

private:
    static QTemporaryDir &folder()
    {
        static QTemporaryDir dir;
        return dir;
    }
};
