// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

QString LogsFolder::defaultLogsDirectory()
{
    // An empty AppDataLocation falls back to the temporary folder, so the result always has a
    // folder before "/Logs".
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/Ampwright");
    return base + QStringLiteral("/Logs");
}

bool LogsFolder::createLogsDirectory(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (info.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a folder").arg(folder);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 could not be created").arg(folder);
        return false;
    }
    return true;
}

bool LogsFolder::pruneOldLogs(const QString &folder, const QDateTime &now)
{
    return pruneOldLogs(folder, now, PruneRule());
}

bool LogsFolder::pruneOldLogs(const QString &folder, const QDateTime &now, const PruneRule &rule)
{
    const QFileInfo folderInfo(folder);
    // This is the only false result; an empty or fully filtered listing still returns true.
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return false;

    struct Dated
    {
        QString path;
        QString name;
        QDateTime date;
    };
    std::vector<Dated> logs;
    // Without QDir::Hidden, hidden entries are left out.
    const QFileInfoList listed
        = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : listed) {
        // The suffix is the part after the last dot and is compared case-sensitively: "a.b.log"
        // passes, while "a.LOG" and "a.log.gz" do not.
        if (info.suffix() != QLatin1String("log") || !info.fileName().startsWith(rule.namePrefix))
            continue;
        QDateTime date = info.lastModified();
        if (!date.isValid())
            date = info.birthTime();
        if (!date.isValid())
            date = now;
        logs.push_back({ info.absoluteFilePath(), info.fileName(), date });
    }
    if (logs.empty())
        return true;

    // An invalid cutoff (no calendar answer) makes nothing old.
    const QDateTime cutoff = now.addDays(-rule.retentionDays);
    // With 14 days and now at 10:00, the cutoff is 10:00 fourteen days earlier. A file dated 09:59
    // that day is removed and one dated 10:00 is kept. Files removed here do not count toward
    // maxLogFiles.
    std::vector<Dated> recent;
    for (Dated &log : logs) {
        if (cutoff.isValid() && log.date < cutoff)
            QFile::remove(log.path);
        else
            recent.push_back(std::move(log));
    }

    // Newest first; among equal dates the later name (the later day) first.
    std::sort(recent.begin(), recent.end(), [](const Dated &a, const Dated &b) {
        // Equal dates fall back to the names, so which files are kept does not depend on the
        // listing order.
        if (a.date != b.date)
            return a.date > b.date;
        return a.name > b.name;
    });
    // A negative maxLogFiles counts as 0 and removes every recent file. With 20 and 23 recent
    // files, indices 20 to 22 (the three oldest) are removed.
    for (size_t i = size_t(std::max(rule.maxLogFiles, 0)); i < recent.size(); ++i)
        QFile::remove(recent[i].path);
    return true;
}
