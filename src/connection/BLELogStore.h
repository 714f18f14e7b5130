// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThreadPool>

class QSettings;
class Clock;

// The optional, persistent Bluetooth diagnostic log: one line per event in a
// day file "ble-YYYY-MM-DD.log" of the logs folder, files older than 14 days
// or beyond the newest 20 pruned after each write.  Whether it writes at all
// is fixed when it is built.
//
// Appends are served one at a time, in the order they arrive, on a worker
// thread: the caller never waits for the disk.  Every failure of the disk is
// silent; the entry is lost and the rest of the application carries on.
class BLELogStore : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString category; // "connection", "gatt", "transfer" or "decoder"
        QString event; // lower snake case
        QMap<QString, QString> fields;
        QDateTime timestamp;

        // "[2026-03-05T14:07:21.503Z] category=connection event=ready amp=..."
        // without the line feed: the timestamp in UTC with milliseconds, the
        // fields in key order, and in each value line feeds, carriage returns
        // and spaces written as \n, \r and _.
        QString formattedLine() const;
    };

    static constexpr int retentionDays = 14;
    static constexpr int maxLogFiles = 20;

    // Reads "persistentLoggingEnabled" from `settings` once, here.  An empty
    // `logsDirectory` means the default logs folder.
    BLELogStore(
        Clock &clock, const QSettings &settings, QString logsDirectory = {}, QObject *parent = nullptr);
    BLELogStore(Clock &clock, QString logsDirectory, bool isEnabled, QObject *parent = nullptr);
    // Finishes the writes already queued.
    ~BLELogStore() override;

    bool isEnabled() const { return m_isEnabled; }
    const QString &logsDirectory() const { return m_logsDirectory; }

    // Queues the entry's line for its day file; returns at once.  Does
    // nothing when logging is off.
    virtual void append(const Entry &entry);

    // The day file for `date`, named by its local date.
    QString logFileURL(const QDateTime &date) const;

    // Deletes old "ble-*.log" day files (other files of the folder are never
    // touched).  False only when the folder cannot be listed.
    bool pruneOldLogs(const QDateTime &now) const;
    bool pruneOldLogs() const;

signals:
    // After each queued append has been served; `written` is false when the
    // line could not be stored.  Delivered on the store's own thread.
    void appendFinished(bool written);

private:
    bool write(const Entry &entry, const QDateTime &now) const;

    Clock &m_clock;
    const QString m_logsDirectory;
    const bool m_isEnabled;
    QThreadPool m_worker;
};
