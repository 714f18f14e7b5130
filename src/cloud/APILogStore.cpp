// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "APILogStore.h"

#include "APILogStoreShapeSummary.h"
#include "AppSettings.h"
#include "Clock.h"
#include "CloudLogging.h"
#include "JsonBudget.h"
#include "LogLineText.h"
#include "LogsFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Writes one line per web request into a log file for each day in the logs folder. record reads
// the time on the caller's thread and queues the write on a private pool with one thread, so
// writes run one at a time in the order submitted; the destructor waits for that queue. Each write
// reads the whole day file, appends a formatted line, replaces the file through QSaveFile, then
// prunes old log files. format turns an Entry into space-separated key=value fields. It escapes
// free text and describes the response body by a summary, not its bytes.
QString orPlaceholder(const std::optional<QByteArray> &header, const QString &placeholder)
{
    // Header bytes are ISO 8859-1 on the wire.
    return header ? QString::fromLatin1(*header) : placeholder;
}

} // namespace

// An empty directory falls back to the default logs folder. The retention days, file cap and time
// zone later drive file naming and pruning.
APILogStore::APILogStore(Clock &clock, bool isEnabled, QString logsDirectory, int retentionDays,
    int maxLogFiles, QTimeZone timeZone)
    : m_clock(clock)
    , m_isEnabled(isEnabled)
    , m_logsDirectory(logsDirectory.isEmpty() ? LogsFolder::defaultLogsDirectory() : std::move(logsDirectory))
    , m_retentionDays(retentionDays)
    , m_maxLogFiles(maxLogFiles)
    , m_timeZone(std::move(timeZone))
{
    // One worker: lines are written one at a time, in the order recorded.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("APILogStore"));
}

APILogStore::~APILogStore()
{
    // Waits for queued writes, because each task captures this.
    waitForIdle();
}

std::unique_ptr<APILogStore> APILogStore::fromSettings(Clock &clock, const QSettings &settings)
{
    // Only the enabled flag comes from the settings; directory, limits and time zone keep the
    // constructor's defaults.
    return std::make_unique<APILogStore>(clock, AppSettings::persistentLoggingEnabled(settings));
}

void APILogStore::waitForIdle()
{
    m_worker.waitForDone();
}

QFuture<void> APILogStore::record(Entry entry)
{
    // When disabled, nothing is queued and a finished future is returned, so callers can wait
    // either way.
    if (!m_isEnabled)
        return QtFuture::makeReadyFuture();
    // The moment of recording decides the day file; the clock is read here,
    // on the caller's thread.
    const QDateTime now = m_clock.currentDateTime();
    return QtConcurrent::run(&m_worker, [this, entry = std::move(entry), now] { write(entry, now); });
}

void APILogStore::write(const Entry &entry, const QDateTime &now) const
{
    // Every failure in this method only logs a debug message and drops the line; the returned
    // future still finishes.
    if (!LogsFolder::createLogsDirectory(m_logsDirectory)) {
        qCDebug(lcCloudRequestLog) << "Logs folder could not be created; web-request line dropped";
        return;
    }
    // The day comes from the recording time, so a line queued just before midnight lands in that
    // day's file even when written after it.
    const QString path = fileURL(now, m_logsDirectory);

    QByteArray contents;
    QFile existing(path);
    // A missing file just means the line starts empty contents.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            // Rewriting without its old lines would lose them: drop this one instead.
            qCDebug(lcCloudRequestLog) << "Day file could not be read; web-request line dropped";
            return;
        }
        contents = existing.readAll();
        existing.close();
    }
    contents += format(entry).toUtf8();
    contents += '\n';

    // QSaveFile writes to a temporary file and replaces the day file only on commit, so a failed
    // write leaves the old lines intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        qCDebug(lcCloudRequestLog) << "Day file could not be written; web-request line dropped";
        return;
    }
    // Pruning runs after each successful write, judged by the same recording time.
    if (!prune(m_logsDirectory, now))
        qCDebug(lcCloudRequestLog) << "Logs folder could not be pruned";
}

QString APILogStore::format(const Entry &entry) const
{
    const Entry::Request &request = entry.request;
    const std::optional<Entry::Response> &response = entry.response;

    const QString requestContentType = orPlaceholder(request.contentType, QStringLiteral("none"));
    // A missing response and a missing header both give "none".
    const QString responseContentType
        = orPlaceholder(response ? response->contentType : std::nullopt, QStringLiteral("none"));
    // The size of the kept body, else the withheld byte count, else nothing, which is written as
    // 0.
    const std::optional<qint64> responseLength = entry.responseData
        ? std::optional<qint64>(entry.responseData->size())
        : entry.withheldResponseBytes;
    QString responseShape;
    // A withheld body is never summarised; next comes a precomputed shape, then a summary of the
    // kept body, which is "empty" when there is none.
    if (entry.withheldResponseBytes)
        responseShape = QStringLiteral("withheld[%1 bytes]").arg(*entry.withheldResponseBytes);
    else if (entry.responseShape)
        responseShape = *entry.responseShape;
    else
        responseShape = bodySummary(entry.responseData.value_or(QByteArray()));

    QString host = QStringLiteral("?");
    QString path = QStringLiteral("?");
    // An empty URL leaves host and path as "?"; a URL without a host keeps "?" for the host only.
    if (!request.url.isEmpty()) {
        if (!request.url.host().isEmpty())
            host = request.url.host(QUrl::FullyEncoded);
        // As sent: percent-encoded, so nothing in it can split or shift the line.
        path = request.url.path(QUrl::FullyEncoded);
    }

    QString line;
    line.reserve(512);
    const auto field = [&line](QLatin1String key, const QString &value) {
        line += QLatin1Char(' ') + key + QLatin1Char('=') + value;
    };
    // The start time is always written in UTC with milliseconds, while file names follow
    // m_timeZone.
    line += QLatin1Char('[') + entry.requestStartedAt.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char(']');
    field(QLatin1String("source"), entry.context.source);
    field(QLatin1String("operation"), entry.context.operation);
    field(QLatin1String("auth_state"), entry.context.authState.value_or(QStringLiteral("n/a")));
    // An empty method is logged as GET.
    field(QLatin1String("method"),
        request.method.isEmpty() ? QStringLiteral("GET") : QString::fromLatin1(request.method));
    field(QLatin1String("host"), host);
    field(QLatin1String("path"), path);
    field(QLatin1String("status"), response ? QString::number(response->statusCode) : QStringLiteral("-"));
    field(QLatin1String("outcome"), entry.outcome);
    field(QLatin1String("retries"), QString::number(entry.retries));
    field(QLatin1String("duration_ms"), QString::number(entry.durationMs));
    field(QLatin1String("request_bytes"), QString::number(request.bodyLength.value_or(0)));
    field(QLatin1String("response_bytes"), QString::number(responseLength.value_or(0)));
    field(QLatin1String("request_content_type"), escaped(requestContentType));
    field(QLatin1String("response_content_type"), escaped(responseContentType));
    // The body class is taken from the unescaped content type.
    field(QLatin1String("request_body"), contentTypeClass(requestContentType, request.bodyLength));
    field(QLatin1String("response_body"), contentTypeClass(responseContentType, responseLength));
    field(QLatin1String("response_shape"), escaped(responseShape));
    field(QLatin1String("error"), escaped(entry.errorDescription.value_or(QStringLiteral("none"))));
    return line;
}

QString APILogStore::fileURL(const QDateTime &dateTime, const QString &folder) const
{
    const QDate day = dateTime.toTimeZone(m_timeZone).date();
    // An invalid date gives api-0000-00-00.log rather than failing.
    const QString name = QString::asprintf("api-%04d-%02d-%02d.log", day.isValid() ? day.year() : 0,
        day.isValid() ? day.month() : 0, day.isValid() ? day.day() : 0);
    return QDir(folder).filePath(name);
}

QString APILogStore::escaped(QString value)
{
    return LogLineText::escapedValue(value);
}

QString APILogStore::contentTypeClass(const QString &contentType, std::optional<qint64> bodyLength)
{
    // The checks run in order. A missing length gives none and zero gives empty; after that,
    // substrings decide, so "application/json; charset=utf-8" gives json and "image/png" gives
    // binary.
    if (!bodyLength)
        return QStringLiteral("none");
    if (*bodyLength == 0)
        return QStringLiteral("empty");
    const QString lowered = contentType.toLower();
    if (lowered.contains(QLatin1String("json")))
        return QStringLiteral("json");
    if (lowered.contains(QLatin1String("x-www-form-urlencoded")))
        return QStringLiteral("form");
    if (lowered.contains(QLatin1String("text/")))
        return QStringLiteral("text");
    return QStringLiteral("binary");
}

QString APILogStore::bodySummary(const QByteArray &body)
{
    if (body.isEmpty())
        return QStringLiteral("empty");
    // Parsing would hold the log thread and several copies of the body, or
    // build millions of values; the budget's pass stops early.
    if (body.size() > maximumSummarisedBytes || !JsonBudget::webReply().admits(body))
        return QStringLiteral("unsummarised[%1 bytes]").arg(body.size());
    // QJsonDocument takes only an array or an object at the top level; inside
    // brackets any single value parses, and anything else still fails.
    QJsonParseError error;
    // The body 42 becomes [42], an array of one number. The body 1,2 parses as two values and
    // fails the size check; {"a":1}{"b":2} does not parse at all.
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return QStringLiteral("non-json[%1 bytes]").arg(body.size());
    return shapeSummary(document.array().first());
}

QString APILogStore::shapeSummary(const QJsonValue &parsed)
{
    return ShapeSummary(parsed).render();
}

bool APILogStore::prune(const QString &folder, const QDateTime &now) const
{
    // Every ".log" file of the folder counts, the Bluetooth log's included.
    LogsFolder::PruneRule rule;
    // The time is moved into the log time zone so that ages are judged by the same days as the
    // file names.
    rule.retentionDays = m_retentionDays;
    rule.maxLogFiles = m_maxLogFiles;
    return LogsFolder::pruneOldLogs(folder, now.toTimeZone(m_timeZone), rule);
}
