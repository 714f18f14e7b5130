// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

// The folder that holds the application's diagnostic logs (the Bluetooth log
// and the web-request log write their day files side by side in it), and the
// pruning rule that both apply to it.
class LogsFolder
{
public:
    static constexpr int retentionDays = 14;
    static constexpr int maxLogFiles = 20;

    // Which files a prune considers: regular, visible files whose extension
    // is exactly "log" and whose name begins with `namePrefix` (any name
    // when it is empty).
    struct PruneRule
    {
        QString namePrefix;
        int retentionDays = LogsFolder::retentionDays;
        int maxLogFiles = LogsFolder::maxLogFiles;
    };

    // The application's data folder (or the temporary folder when the
    // platform gives none) followed by "Logs".  Creates nothing.
    static QString defaultLogsDirectory();

    // Creates `folder` with any missing parents.  An existing folder is no
    // failure; on failure `error` (when given) says why.
    static bool createLogsDirectory(const QString &folder, QString *error = nullptr);

    // Deletes the files of `rule` that are older than `rule.retentionDays`
    // days before `now` (calendar days in the time of `now`), then all but the
    // newest `rule.maxLogFiles` of the rest.  A file's date is its
    // modification time, else its creation time, else `now`.  Failed
    // deletions are ignored; returns false only when the folder cannot be
    // listed.
    static bool pruneOldLogs(const QString &folder, const QDateTime &now, const PruneRule &rule);
    // Every "*.log" file of the folder, 14 days, 20 files.
    static bool pruneOldLogs(const QString &folder, const QDateTime &now);
};
