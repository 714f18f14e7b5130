// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutostartLoginItem.h"

#include "AppLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

AutostartLoginItem::AutostartLoginItem(QString appId, QString configFolder, QString executable)
    : m_appId(std::move(appId))
    , m_configFolder(std::move(configFolder))
    , m_executable(std::move(executable))
{
    if (m_configFolder.isEmpty())
        m_configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (m_executable.isEmpty())
        m_executable = QCoreApplication::applicationFilePath();
}

QString AutostartLoginItem::entryPath() const
{
    return m_configFolder + QStringLiteral("/autostart/") + m_appId + QStringLiteral(".desktop");
}

QString AutostartLoginItem::quotedExecArgument(const QString &argument)
{
    // Example: a"b%c$ becomes a\"b%c\$ in the loop, a\\"b%c\\$ once backslashes are doubled, then
    // a\\"b%%c\\$, and is returned in quotes. The doubling must follow the loop so the loop's own
    // backslashes are doubled too.
    QString quoted;
    quoted.reserve(argument.size() + 2);
    for (const QChar c : argument) {
        // Inside double quotes, these four take a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A string value escapes each backslash once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray AutostartLoginItem::entryText(const QString &appId, const QString &executable)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Ampwright\n");
    // The executable always goes through the quoting, so a path with spaces stays one argument.
    text += QStringLiteral("Exec=") + quotedExecArgument(executable) + QLatin1Char('\n');
    text += QStringLiteral("Icon=") + appId + QLatin1Char('\n');
    text += QStringLiteral("Categories=AudioVideo;Audio;\n");
    return text.toUtf8();
}

bool AutostartLoginItem::isEnabled() const
{
    const QString path = entryPath();
    // A missing entry, a folder in its place or an unreadable file all count as off.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "Hidden=true" in the main group switches an autostart entry off.
    bool inMainGroup = false;
    // Only keys inside the [Desktop Entry] group count, and the first Hidden key there decides:
    // "Hidden = true" is off, any other value, even "True", is on.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Hidden") && line.mid(6).trimmed().startsWith('='))
            return line.mid(line.indexOf('=') + 1).trimmed() != "true";
    }
    // A readable entry with no Hidden key in its main group is on.
    return true;
}

bool AutostartLoginItem::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        // Turning off an entry that is already gone succeeds without touching the disk.
        if (!QFileInfo::exists(path))
            return true;
        if (!QFile::remove(path)) {
            qCWarning(lcApp).noquote() << "the login item could not be removed:" << path;
            return false;
        }
        return true;
    }
    // A fresh home has no autostart folder yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcApp).noquote() << "the autostart folder could not be made for" << path;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcApp).noquote() << "the login item could not be written:" << file.errorString();
        return false;
    }
    // The whole entry is rewritten, so a Hidden=true in an earlier file is dropped and the login
    // item is on again.
    file.write(entryText(m_appId, m_executable));
    if (!file.commit()) {
        qCWarning(lcApp).noquote() << "the login item could not be written:" << file.errorString();
        return false;
    }
    return true;
}
