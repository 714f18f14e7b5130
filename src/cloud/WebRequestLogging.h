// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

// The caller's label of a web request.  A request sent without one is not
// logged at all.
struct WebRequestLogContext
{
    QString source; // "auth" or "toneshare"
    QString operation; // for example "get_tone_detail"
    std::optional<QString> authState; // how the caller obtained its token, when it says

    bool operator==(const WebRequestLogContext &) const = default;
};

// One finished web request as the web client hands it to the log.  It holds
// what the log may write and nothing more: of the request its method, its
// address without query or user information, its Content-Type and the length
// of its body (never an Authorization header, a token or body bytes); of the
// reply its status and Content-Type, and the body, whose shape the log
// summarises without writing its values.  The body of a failed request that
// carried a secret is not handed over at all, only its length: a server that
// echoes its request would put the secret in it, in a key as well as in a
// value.
struct WebRequestLogEntry
{
    struct Request
    {
        QByteArray method; // "GET", "POST", ...
        QUrl url; // scheme, host, port and path only
        std::optional<QByteArray> contentType;
        std::optional<qint64> bodyLength; // absent: the request had no body
    };
    struct Response
    {
        int statusCode = 0;
        std::optional<QByteArray> contentType;
    };

    WebRequestLogContext context;
    Request request;
    QDateTime requestStartedAt;
    qint64 durationMs = 0;
    int retries = 0;
    QString outcome; // "success", "timeout", ... (snake_case)
    std::optional<Response> response; // absent when no HTTP reply arrived
    std::optional<QByteArray> responseData; // absent when no reply arrived or when withheld
    std::optional<qint64> withheldResponseBytes; // the length of a body withheld from the log
    // The body's shape as the client summarised it from its own parse of the
    // body (APILogStore::bodySummary of responseData); absent: the log
    // summarises the body itself.
    std::optional<QString> responseShape;
    std::optional<QString> errorDescription; // absent for "success"
};

// Where the web client writes its request log.  record() never fails; the
// client waits for the returned future before it returns or throws, so the
// line of a request is written before its caller sees the result.
class WebRequestLogging
{
public:
    virtual ~WebRequestLogging() = default;
    virtual QFuture<void> record(WebRequestLogEntry entry) = 0;
    // False when record() writes nothing: the client then spares itself the
    // work of summarising bodies for it.
    virtual bool isWriting() const { return true; }
};
