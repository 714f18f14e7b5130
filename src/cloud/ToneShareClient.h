// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "APIResponse.h"
#include "AuthTokens.h"
#include "CancellationToken.h"
#include "CloudTone.h"
#include "CloudToneLikeResponse.h"
#include "NetworkReplyWait.h"
#include "SignInResponse.h"
#include "ToneShareConfig.h"
#include "ToneShareDecoding.h"
#include "ToneShareError.h"
#include "ToneShareRequest.h"
#include "User.h"
#include "WebRequestLogging.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <optional>

class Clock;
class QNetworkAccessManager;

// The web client of the amp maker's user service (account) and content
// service (ToneShare).  It builds every request, sends it once over the one
// QNetworkAccessManager of the application with a time-out on the clock
// seam, maps the reply by its HTTP status, writes one line per request to the
// web-request log when the caller gives a log context, and decodes the reply.
//
// Errors reach the caller as exceptions: ToneShareError (the client's own),
// TransportError (no connection, time-out, ...) or CancelledError.  Nothing
// is retried.  Main thread only; several requests may be in flight at once,
// each built from the tokens current when it starts.  A request still out
// when the client is destroyed, or when the network manager goes first,
// ends with CancelledError on a later turn of the event loop (or at
// PostedWorkDrain::drain()), logging nothing.
class ToneShareClient final : public QObject
{
    Q_OBJECT

public:
    enum class BaseAPI { User, Content };

    // A reply whose body is larger is abandoned (a transport error).
    static constexpr qint64 maximumReplyBytes = 16 * 1024 * 1024;

    // A reply that passed the status check (2xx or 304).
    struct LoggedResponse
    {
        ToneShareRequest request;
        QByteArray data;
        int statusCode = 0;
        std::optional<QByteArray> contentType;
        QDateTime startedAt;
        qint64 durationMs = 0;
    };

    // `network`, `clock` and `log` must outlive the client; `log` may be null
    // (nothing is then logged).
    ToneShareClient(QNetworkAccessManager &network, Clock &clock, ToneShareEndpoints endpoints,
        WebRequestLogging *log = nullptr, QObject *parent = nullptr);
    ~ToneShareClient() override;

    QUrl userAPI() const { return m_endpoints.userAPI; }
    QUrl contentAPI() const { return m_endpoints.contentAPI; }
    const std::optional<AuthTokens> &tokens() const { return m_tokens; }
    void setTokens(std::optional<AuthTokens> tokens) { m_tokens = std::move(tokens); }
    void setLog(WebRequestLogging *log) { m_log = log; }

    // --- Building requests ---------------------------------------------------

    // A request without authorisation on one of the two services: the path
    // appended to the base address, the query (none when empty), the 60 s
    // time-out; GET until the caller sets another method.
    ToneShareRequest makeRequest(BaseAPI base, const QString &path, const ToneShareQuery &query = {}) const;
    // The same with "Authorization" = `authPrefix` + the PG token; throws
    // ToneShareError::unauthorized() when there are no tokens.
    ToneShareRequest makeAuthorizedRequest(
        const QString &path, const ToneShareQuery &query, BaseAPI base, const QByteArray &authPrefix) const;
    // An authorised GET on the content service with the prefix "JWT ".
    ToneShareRequest makeContentRequest(const QString &path, const ToneShareQuery &query = {}) const;
    // GET "/v2/preset/<id>" with the id as one path segment.  Throws
    // unauthorized() without tokens and invalidResponse() for an id that
    // cannot be a segment ("", ".", "..").
    ToneShareRequest makeToneDetailRequest(const QString &toneId) const;

    static QString toneDetailPath(const QString &toneId);
    static QString toneLikePath(const QString &toneId);

    // --- Sending ---------------------------------------------------------------

    // Sends the request once and returns the reply when its status is 2xx or
    // 304 (nothing is logged then: the sender that reads the body logs).
    // Every failure is logged under `context`, when given, and thrown:
    // unauthorized() for 401, apiError(status, body text) for any other
    // status, invalidResponse() when no HTTP reply came, a TransportError for
    // a failure of the network, the time-out or a body past
    // maximumReplyBytes, CancelledError when `cancel` fired.
    QCoro::Task<LoggedResponse> send(
        ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel = {});

    // Sends and decodes a reply that is the record itself (the content
    // service's replies); logs "success", or "malformed_response" and throws
    // invalidResponse() when the body does not decode, or holds more than a
    // web reply may (JsonBudget::webReply).  A large body is decoded on a
    // worker thread while the task waits, so the main thread goes on meanwhile.
    template <typename T>
    QCoro::Task<T> sendDecoded(
        ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel = {});

    // Sends and decodes a reply wrapped in the user service's envelope
    // (fields `status`, `error`, `data`).  An envelope whose status is not 1
    // and that carries an error text is logged "api_error" and thrown as
    // apiError(envelope status, error text); any other envelope counts as
    // success and is returned whole.  Decoded as sendDecoded() decodes.
    template <typename Envelope>
    QCoro::Task<Envelope> sendEnvelope(
        ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel = {});

    // sendEnvelope of the user service's APIResponse of T.
    template <typename T>
    QCoro::Task<APIResponse<T>> sendEnveloped(
        ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel = {})
    {
        return sendEnvelope<APIResponse<T>>(std::move(request), std::move(context), std::move(cancel));
    }

    // Sends and returns the body without reading it; logs "success".
    QCoro::Task<QByteArray> sendLogged(
        ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel = {});

    // --- Requests of the client itself ---------------------------------------

    // A JSON POST on the user service without authorisation: the query,
    // "Content-Type" "application/json" and the body as one JSON object of
    // texts; sent enveloped, it returns the envelope's SignInResponse, or
    // throws noData() when the envelope has none.  The sign-in step.
    QCoro::Task<SignInResponse> postJSON(QString path, ToneShareQuery query, QMap<QString, QString> body,
        std::optional<WebRequestLogContext> context);

    // GET "/user/me" with "Bearer " and the PG token: the signed-in user.
    // Throws unauthorized() without tokens and noData() for an envelope
    // without data.
    QCoro::Task<User> fetchCurrentUser(std::optional<WebRequestLogContext> context);

    // POST "/oauth/pg_token" with "Bearer " and the given access token and the
    // body "{}": a new PG token.  Leaves the client's tokens alone.
    QCoro::Task<QString> exchangePGToken(QString accessToken, std::optional<WebRequestLogContext> context);

    // POST and DELETE "/v2/preset_like/<id>" ("JWT "), logged as
    // ("toneshare", "like_tone" / "unlike_tone", `authState`).
    QCoro::Task<CloudToneLikeResponse> likeTone(QString presetId, std::optional<QString> authState);
    QCoro::Task<CloudToneLikeResponse> unlikeTone(QString presetId, std::optional<QString> authState);

    // POST "/logout" on the user service without authorisation, logged as
    // ("auth", "logout.logout").  Clears the tokens when it succeeds; a
    // failure leaves them and is thrown.
    QCoro::Task<void> logout();

    // The content service's details of one tone (GET "/v2/preset/<id>", the
    // id as one path segment), decoded as one bare CloudTone and logged as
    // ("toneshare", "get_tone_detail", `authState`).
    QCoro::Task<CloudTone> fetchToneDetails(
        QString toneId, std::optional<QString> authState, CancellationToken cancel = {});

    // The text a log line may carry of a reply's body or an error text: its
    // first 256 characters (then "…"), with every white-space or control
    // character written as "_".
    static QString logSafeText(const QString &text);

private:
    // The shared body of likeTone and unlikeTone.
    QCoro::Task<CloudToneLikeResponse> sendLikeChange(
        QString presetId, QByteArray method, QString operation, std::optional<QString> authState);
    QCoro::Task<void> writeLog(std::optional<WebRequestLogContext> context, WebRequestLogEntry entry);
    // Decodes a T from the body on a worker thread, summarising the body's
    // shape too when the log will write it; the result comes back queued.
    template <typename T>
    QFuture<ToneShareDecoding::DecodedReply<T>> decodeOffThread(
        const QByteArray &body, const std::optional<WebRequestLogContext> &context);
    WebRequestLogEntry makeEntry(const WebRequestLogContext &context, const ToneShareRequest &request,
        const QDateTime &startedAt, qint64 durationMs, const QString &outcome) const;
    // Logs the outcome of a reply whose body was read by a sender.
    // `shape`: the body's shape when the caller summarised it already.
    QCoro::Task<void> logReply(std::optional<WebRequestLogContext> context, const LoggedResponse &response,
        QString outcome, std::optional<QString> errorDescription,
        std::optional<QString> shape = std::nullopt);

    QNetworkAccessManager &m_network;
    Clock &m_clock;
    ToneShareEndpoints m_endpoints;
    WebRequestLogging *m_log;
    std::optional<AuthTokens> m_tokens;
    // The replies of the requests still out.
    NetworkReplyWaits m_replies;
    // Bodies up to this size are decoded on the main thread, at once.
    static constexpr qsizetype inlineDecodeBytes = 64 * 1024;
    // Where larger reply bodies are decoded, off the main thread.  Its tasks hold
    // nothing of the client; going, it waits for those still running.
    QThreadPool m_decoding;
};

template <typename T>
QFuture<ToneShareDecoding::DecodedReply<T>> ToneShareClient::decodeOffThread(
    const QByteArray &body, const std::optional<WebRequestLogContext> &context)
{
    const bool summarise = context && m_log && m_log->isWriting();
    // A small body is decoded where it arrived: the hop to a worker and back
    // would cost more than the decoding (a page of tones is a few KiB).
    if (body.size() <= inlineDecodeBytes)
        return QtFuture::makeReadyFuture(ToneShareDecoding::decodeReply<T>(body, summarise));
    return QtConcurrent::run(
        &m_decoding, [body, summarise] { return ToneShareDecoding::decodeReply<T>(body, summarise); });
}

template <typename T>
QCoro::Task<T> ToneShareClient::sendDecoded(
    ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel)
{
    QPointer<ToneShareClient> self(this);
    LoggedResponse response = co_await send(std::move(request), context, std::move(cancel));
    if (!self)
        throw CancelledError();
    QFuture<ToneShareDecoding::DecodedReply<T>> decoding = decodeOffThread<T>(response.data, context);
    ToneShareDecoding::DecodedReply<T> decoded = co_await decoding;
    if (!self)
        throw CancelledError();
    if (!decoded.value) {
        const QString error = decoded.value.error();
        co_await logReply(context, response, QStringLiteral("malformed_response"), error, decoded.shape);
        throw ToneShareError::invalidResponse();
    }
    co_await logReply(context, response, QStringLiteral("success"), std::nullopt, decoded.shape);
    co_return std::move(decoded.value).value();
}

template <typename Envelope>
QCoro::Task<Envelope> ToneShareClient::sendEnvelope(
    ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel)
{
    QPointer<ToneShareClient> self(this);
    LoggedResponse response = co_await send(std::move(request), context, std::move(cancel));
    if (!self)
        throw CancelledError();
    QFuture<ToneShareDecoding::DecodedReply<Envelope>> decoding
        = decodeOffThread<Envelope>(response.data, context);
    ToneShareDecoding::DecodedReply<Envelope> decoded = co_await decoding;
    if (!self)
        throw CancelledError();
    const Result<Envelope> &envelope = decoded.value;
    if (!envelope) {
        const QString error = envelope.error();
        co_await logReply(context, response, QStringLiteral("malformed_response"), error, decoded.shape);
        throw ToneShareError::invalidResponse();
    }
    if (envelope->status != 1 && envelope->error) {
        const QString message = *envelope->error;
        // Clamped, so a status beyond int stays on its side of 400.
        const int status = int(std::clamp(qint64(envelope->status), qint64(std::numeric_limits<int>::min()),
            qint64(std::numeric_limits<int>::max())));
        // The envelope's text is the server's: withheld where it may echo a secret.
        std::optional<QString> logged = response.request.carriesCredentials
            ? ToneShareError::apiError(status, message).errorDescription()
            : logSafeText(message);
        co_await logReply(context, response, QStringLiteral("api_error"), std::move(logged), decoded.shape);
        throw ToneShareError::apiError(status, message);
    }
    co_await logReply(context, response, QStringLiteral("success"), std::nullopt, decoded.shape);
    co_return std::move(decoded.value).value();
}
