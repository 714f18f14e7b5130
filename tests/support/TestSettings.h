#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points QSettings and QStandardPaths at throw-away locations for the life of
// a test process, so no test reads or writes the user's own settings.
class TestSettings
{
public:
    TestSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("AmpwrightTests"));
        QCoreApplication::setApplicationName(QStringLiteral("AmpwrightTests"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        clear();
    }
    void clear() { QSettings().clear(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
