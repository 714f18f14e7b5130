// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "WebRequestLogging.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QJsonValue>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>

#include <memory>
#include <optional>

class QSettings;
class Clock;

// The optional diagnostic log of web requests: one line per finished request,
// appended to a file per local day ("api-YYYY-MM-DD.log") in the logs folder
// that the Bluetooth log shares.  A line tells what was asked, how it ended
// and the shape of the JSON reply, never its values: no header other than the
// two Content-Types, no token, no password, no body content.
//
// Writes run on one worker thread of the store, one at a time and in the
// order recorded; callers may wait on the future that record() returns.
// Logging is best effort: nothing that fails in here reaches a caller.
class APILogStore : public WebRequestLogging
{
public:
    class ShapeSummary;

    // The record of one finished request and its caller's label.  The
    // entry holds nothing of a request's headers but its Content-Type and
    // nothing of its body but the length.
    using Context = WebRequestLogContext;
    using Entry = WebRequestLogEntry;

    // `logsDirectory` empty means the default logs folder.  Days are those of
    // `timeZone` (the local one unless a test says otherwise).
    APILogStore(Clock &clock, bool isEnabled, QString logsDirectory = {}, int retentionDays = 14,
        int maxLogFiles = 20, QTimeZone timeZone = QTimeZone::systemTimeZone());
    ~APILogStore() override;

    APILogStore(const APILogStore &) = delete;
    APILogStore &operator=(const APILogStore &) = delete;

    // The store the application uses: enabled by the setting
    // "persistentLoggingEnabled" as it stands now in `settings`, default
    // folder.
    static std::unique_ptr<APILogStore> fromSettings(Clock &clock, const QSettings &settings);

    bool isEnabled() const { return m_isEnabled; }
    QString logsDirectory() const { return m_logsDirectory; }
    int retentionDays() const { return m_retentionDays; }
    int maxLogFiles() const { return m_maxLogFiles; }

    // Appends the entry's line to the day file of the moment of recording and
    // prunes the folder.  Does nothing when disabled.  The future finishes
    // when the line is written or dropped; it never reports an error.
    // A subclass that overrides the operations below must call
    // waitForIdle() in its own destructor.
    QFuture<void> record(Entry entry) override;
    bool isWriting() const override { return m_isEnabled; }

    // The entry's line, without its line feed.
    virtual QString format(const Entry &entry) const;
    // The day file of `dateTime` (its day in the store's time zone) in `folder`.
    virtual QString fileURL(const QDateTime &dateTime, const QString &folder) const;
    // Removes log files older than the retention period and all but the
    // newest maxLogFiles; false when the folder could not be examined.
    virtual bool prune(const QString &folder, const QDateTime &now) const;

    // Blocks until every recorded entry has been written or dropped.
    void waitForIdle();

    // A longer body is not parsed: its shape reads "unsummarised[N bytes]",
    // as does one past the budget of a web reply (JsonBudget::webReply).
    static constexpr qsizetype maximumSummarisedBytes = 16 * 1024 * 1024;

    // Helpers of format(), public for their tests and for the web client,
    // which summarises the bodies it parses itself (Entry::responseShape).
    static QString bodySummary(const QByteArray &body);
    // The shape of a body already parsed, its one top-level value.
    static QString shapeSummary(const QJsonValue &parsed);
    static QString contentTypeClass(const QString &contentType, std::optional<qint64> bodyLength);
    static QString escaped(QString value);

private:
    void write(const Entry &entry, const QDateTime &now) const;

    Clock &m_clock;
    bool m_isEnabled;
    QString m_logsDirectory;
    int m_retentionDays;
    int m_maxLogFiles;
    QTimeZone m_timeZone;
    QThreadPool m_worker;
};
