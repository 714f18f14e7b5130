// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BLELogStore.h"

#include "AppSettings.h"
#include "Clock.h"
#include "LogLineText.h"
#include "LogsFolder.h"

#include <QFile>
#include <QSaveFile>

QString BLELogStore::Entry::formattedLine() const
{
    QString line = u'[' + timestamp.toUTC().toString(Qt::ISODateWithMs) + QStringLiteral("] category=")
        + category + QStringLiteral(" event=") + event;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        line += u' ' + it.key() + u'=' + LogLineText::escapedValue(it.value());
    return line;
}

BLELogStore::BLELogStore(Clock &clock, const QSettings &settings, QString logsDirectory, QObject *parent)
    : BLELogStore(clock, std::move(logsDirectory), AppSettings::persistentLoggingEnabled(settings), parent)
{
}

BLELogStore::BLELogStore(Clock &clock, QString logsDirectory, bool isEnabled, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_logsDirectory(logsDirectory.isEmpty() ? LogsFolder::defaultLogsDirectory() : std::move(logsDirectory))
    , m_isEnabled(isEnabled)
{
    // One request at a time, in arrival order.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("BLELogStore"));
}

BLELogStore::~BLELogStore()
{
    m_worker.waitForDone();
}

void BLELogStore::append(const Entry &entry)
{
    if (!m_isEnabled)
        return;
    // Time is read here, on the clock's own thread.
    const QDateTime now = m_clock.currentDateTime();
    m_worker.start([this, entry, now] {
        const bool written = write(entry, now);
        // Posted to the store's thread; dropped with the store if it is gone
        // by then (the destructor waits for this job first).
        QMetaObject::invokeMethod(
            this, [this, written] { emit appendFinished(written); }, Qt::QueuedConnection);
    });
}

QString BLELogStore::logFileURL(const QDateTime &date) const
{
    const QDate day = date.toLocalTime().date();
    return m_logsDirectory
        + QStringLiteral("/ble-%1-%2-%3.log")
              .arg(day.year(), 4, 10, QLatin1Char('0'))
              .arg(day.month(), 2, 10, QLatin1Char('0'))
              .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool BLELogStore::pruneOldLogs(const QDateTime &now) const
{
    LogsFolder::PruneRule rule;
    rule.namePrefix = QStringLiteral("ble-");
    rule.retentionDays = retentionDays;
    rule.maxLogFiles = maxLogFiles;
    return LogsFolder::pruneOldLogs(m_logsDirectory, now.toLocalTime(), rule);
}

bool BLELogStore::pruneOldLogs() const
{
    return pruneOldLogs(m_clock.currentDateTime());
}

bool BLELogStore::write(const Entry &entry, const QDateTime &now) const
{
    if (!LogsFolder::createLogsDirectory(m_logsDirectory))
        return false;
    const QByteArray line = entry.formattedLine().toUtf8() + '\n';
    const QString path = logFileURL(now);

    QByteArray content;
    QFile existing(path);
    if (existing.exists()) {
        // A day file that is there but cannot be read is left alone rather
        // than replaced by this one line.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        content = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return false;
        existing.close();
    }
    content += line;

    // The whole day file is replaced at once, so a crash mid-write never
    // leaves a half-written file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return false;

    pruneOldLogs(now);
    return true;
}
