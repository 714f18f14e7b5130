// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareClient.h"

#include "BoundedReplyBody.h"
#include "CloudLogging.h"
#include "NetworkReplyWait.h"
#include "TransportError.h"
#include "ZozavSingleShotScheduler.h"

#include <QCoro/QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

namespace {

// Why the client itself abandoned a reply (a reply too large says so itself).
struct AbortReason
{
    // Set by the time-out callback just before it aborts the reply, and read after the wait to
    // tell that abort from one by cancellation, since both leave OperationCanceledError on the
    // reply.
    bool timedOut = false;
    // Set by the cancellation callback before it aborts. send() tests it before timedOut, so when
    // both flags are set the outcome is "cancelled".
    bool cancelled = false;
};

// The transport error for a body past maximumReplyBytes. The limit is shown in MiB by shifting
// right 20 bits, so 16 * 1024 * 1024 reads as 16.
TransportError replyTooLarge()
{
    return TransportError(QNetworkReply::UnknownContentError,
        QStringLiteral("The reply was larger than %1 MiB.").arg(ToneShareClient::maximumReplyBytes >> 20));
}

// Body text of an error reply: strict UTF-8, empty when it is not.
QString bodyText(const QByteArray &body)
{
    // Stateless, one-call decoding of the whole body, so hasError() reports any invalid sequence.
    // A body holding a stray 0xFF byte gives an empty text rather than one with replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

// send() uses this so that a status attribute present on a broken connection does not make the
// reply count as an HTTP reply.
bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    // Connection and proxy failures (codes below 200): whatever status may
    // have arrived, the reply is incomplete.
    return error != QNetworkReply::NoError && int(error) < 200;
}

// Returns nothing, not an empty array, when the header is absent, so a reply with an empty
// Content-Type stays distinct from one with none.
std::optional<QByteArray> replyContentType(const QNetworkReply &reply)
{
    if (!reply.hasRawHeader("Content-Type"))
        return std::nullopt;
    return reply.rawHeader("Content-Type");
}

// The reply's body for the entry, or only its length when the request
// carried a secret and failed: an error reply may echo the request.
void attachBody(WebRequestLogEntry &entry, const ToneShareRequest &request, const QByteArray &body)
{
    // Reads entry.outcome, so makeEntry must have set it first. A request without credentials logs
    // its body whatever the outcome.
    if (request.carriesCredentials && entry.outcome != u"success")
        entry.withheldResponseBytes = body.size();
    else
        entry.responseData = body;
}

} // namespace

// Only references to the network manager and the clock are kept; nothing is sent until send().
ToneShareClient::ToneShareClient(QNetworkAccessManager &network, Clock &clock, ToneShareEndpoints endpoints,
    WebRequestLogging *log, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
    , m_log(log)
{
    // At most two large bodies are decoded at once; further decodes wait in the pool's queue.
    m_decoding.setMaxThreadCount(2);
    m_decoding.setObjectName(QStringLiteral("ToneShareClient decoding"));
}

// After this body, m_decoding is destroyed first, being declared last, and waits for decodes still
// running on its threads.
ToneShareClient::~ToneShareClient()
{
    // The requests still out end as cancelled, on a later turn, once the
    // client is gone: none waits for ever on a reply nobody will deliver.
    m_replies.abandonAll();
}

// Picks the base address by the enum: User gives the user service, any other value the content
// service.
ToneShareRequest ToneShareClient::makeRequest(
    BaseAPI base, const QString &path, const ToneShareQuery &query) const
{
    ToneShareRequest request;
    request.url
        = serviceUrl(base == BaseAPI::User ? m_endpoints.userAPI : m_endpoints.contentAPI, path, query);
    return request;
}

ToneShareRequest ToneShareClient::makeAuthorizedRequest(
    const QString &path, const ToneShareQuery &query, BaseAPI base, const QByteArray &authPrefix) const
{
    // Checked before the request is built, so a signed-out caller gets unauthorized() and nothing
    // is built or sent.
    if (!m_tokens)
        throw ToneShareError::unauthorized();
    ToneShareRequest request = makeRequest(base, path, query);
    // The token is copied as UTF-8 when the request is built, so a later setTokens() leaves
    // requests already built unchanged. With "JWT " the header reads "JWT " followed by the token.
    request.setHeader("Authorization", authPrefix + m_tokens->pgToken.toUtf8());
    request.carriesCredentials = true; // the PG token
    return request;
}

ToneShareRequest ToneShareClient::makeContentRequest(const QString &path, const ToneShareQuery &query) const
{
    // The content service always takes the "JWT " prefix, while the user service's "/user/me"
    // takes "Bearer ".
    return makeAuthorizedRequest(path, query, BaseAPI::Content, "JWT ");
}

QString ToneShareClient::toneDetailPath(const QString &toneId)
{
    return QStringLiteral("/v2/preset/") + pathSegment(toneId);
}

QString ToneShareClient::toneLikePath(const QString &toneId)
{
    return QStringLiteral("/v2/preset_like/") + pathSegment(toneId);
}

ToneShareRequest ToneShareClient::makeToneDetailRequest(const QString &toneId) const
{
    // Arguments are evaluated before the call, so without this check toneDetailPath would run
    // first. Signed out, the caller thus gets unauthorized() whatever the id.
    if (!m_tokens)
        throw ToneShareError::unauthorized();
    return makeContentRequest(toneDetailPath(toneId));
}

// Counts code points, not UTF-16 units, so an emoji counts as one character toward the limit.
QString ToneShareClient::logSafeText(const QString &text)
{
    constexpr qsizetype limit = 256;
    QString safe;
    // At most 256 code points of up to two UTF-16 units each, plus one unit for the ellipsis.
    safe.reserve(qMin(text.size(), limit * 2) + 1);
    qsizetype characters = 0;
    // Converted to UCS-4 so that a surrogate pair is counted once and never split at the limit.
    const auto codePoints = text.toUcs4();
    for (const char32_t codePoint : codePoints) {
        // The ellipsis is added only when a code point remains past the 256th. A text of exactly
        // 256 comes back whole; one of 300 gives 256 characters and "…".
        if (characters == limit) {
            safe += QChar(0x2026);
            return safe;
        }
        // Newlines and tabs count as space too, so the result never breaks a log line.
        if (QChar::isSpace(codePoint) || QChar::category(codePoint) == QChar::Other_Control)
            safe += u'_';
        else
            safe += QString::fromUcs4(&codePoint, 1);
        ++characters;
    }
    return safe;
}

// Fills the request side only; the response and its body are added by logReply or by the failure
// path of send().
WebRequestLogEntry ToneShareClient::makeEntry(const WebRequestLogContext &context,
    const ToneShareRequest &request, const QDateTime &startedAt, qint64 durationMs,
    const QString &outcome) const
{
    WebRequestLogEntry entry;
    entry.context = context;
    entry.request.method = request.method;
    // Address only: the query (a search text, a sign-in's parameters) and any
    // user information stay out of the log.
    entry.request.url = request.url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (request.hasHeader("Content-Type"))
        entry.request.contentType = request.header("Content-Type");
    // Only the body's length is logged, never its bytes.
    if (request.body)
        entry.request.bodyLength = request.body->size();
    entry.requestStartedAt = startedAt;
    entry.durationMs = durationMs;
    // Always 0, as the client never retries.
    entry.retries = 0;
    entry.outcome = outcome;
    return entry;
}

QCoro::Task<void> ToneShareClient::writeLog(
    std::optional<WebRequestLogContext> context, WebRequestLogEntry entry)
{
    // Without a context or a log this returns at once, so callers may call it unconditionally.
    if (!context || !m_log)
        co_return;
    QFuture<void> written = m_log->record(std::move(entry));
    co_await written;
}

QCoro::Task<void> ToneShareClient::logReply(std::optional<WebRequestLogContext> context,
    const LoggedResponse &response, QString outcome, std::optional<QString> errorDescription,
    std::optional<QString> shape)
{
    if (!context || !m_log)
        co_return;
    WebRequestLogEntry entry
        = makeEntry(*context, response.request, response.startedAt, response.durationMs, outcome);
    entry.response = WebRequestLogEntry::Response { response.statusCode, response.contentType };
    attachBody(entry, response.request, response.data);
    // The shape is kept only with the body itself; a withheld body leaves no shape in the log
    // either.
    if (entry.responseData)
        entry.responseShape = std::move(shape);
    entry.errorDescription = std::move(errorDescription);
    co_await writeLog(std::move(context), std::move(entry));
}

QCoro::Task<ToneShareClient::LoggedResponse> ToneShareClient::send(
    ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel)
{
    // Tells, after each suspension, whether the client was destroyed meanwhile.
    QPointer<ToneShareClient> self(this);
    Clock &clock = m_clock;
    const QDateTime startedAt = clock.currentDateTime();
    const double started = clock.elapsed();
    // clock.elapsed() is in seconds: started at 2.5 and now 2.75 gives 250 ms.
    const auto elapsedMs = [&clock, started] { return qint64((clock.elapsed() - started) * 1000.0); };

    // What went wrong, for the common logging and throwing at the end
    // (a coroutine cannot wait inside a catch block).
    std::exception_ptr failure;
    std::optional<WebRequestLogEntry> failureEntry;
    // Records the exception and, when a context is given, builds the log entry with the duration
    // at the moment of failure.
    const auto fail
        = [&](std::exception_ptr error, const QString &outcome, std::optional<QString> description) {
              failure = std::move(error);
              if (context) {
                  failureEntry = makeEntry(*context, request, startedAt, elapsedMs(), outcome);
                  failureEntry->errorDescription = std::move(description);
              }
          };

    // Both checks run before anything is sent. An already cancelled token wins over a refused
    // address, and either way no request reaches the network.
    if (cancel.isCancelled()) {
        fail(std::make_exception_ptr(CancelledError()), QStringLiteral("cancelled"),
            QStringLiteral("cancelled"));
    } else if (!ToneShareConfig::isPermittedServiceUrl(request.url)) {
        const TransportError refused(QNetworkReply::ProtocolUnknownError,
            QStringLiteral("Refused to send to an address that is neither "
                           "https nor a loopback host."));
        // The outcome label is derived from the same error, as for every other transport failure.
        fail(std::make_exception_ptr(refused), transportErrorKind(std::make_exception_ptr(refused)),
            refused.localizedDescription());
    }

    if (!failure) {
        QNetworkRequest networkRequest = request.toNetworkRequest();
        BoundedReplyBody::prepare(networkRequest);
        // The reply is owned for the coroutine's lifetime; a body, when present, selects the
        // overload that uploads it.
        const OwnedNetworkReply reply(request.body
                ? m_network.sendCustomRequest(networkRequest, request.method, *request.body)
                : m_network.sendCustomRequest(networkRequest, request.method));
        // Lets the callbacks notice that the reply was deleted before they fire.
        const QPointer<QNetworkReply> watched(reply.get());
        // Shared by both callbacks and the coroutine, so the flags stay valid whichever of them
        // runs last.
        auto reason = std::make_shared<AbortReason>();
        // Registers the reply in m_replies so the destructor's abandonAll() can end this wait.
        NetworkReplyWait wait = m_replies.track(reply.get());
        // Read as it comes, and given up the moment it says or shows that it
        // runs past the limit, before it fills the memory.
        const BoundedReplyBody body(reply.get(), maximumReplyBytes, wait);

        // The abort is at once (the reply reads nothing more); the task
        // resumes on a later turn.
        ZozavSingleShotScheduler timeout(clock);
        // Returns when the reply is gone or already finished, so a late timer leaves timedOut
        // unset.
        timeout.schedule(request.timeoutSeconds, [watched, reason, wait] {
            if (!watched || watched->isFinished())
                return;
            reason->timedOut = true;
            wait.abortNow();
        });
        auto cancellation = cancel.onCancel([watched, reason, wait] {
            if (!watched || watched->isFinished())
                return;
            reason->cancelled = true;
            wait.abortNow();
        });

        // Resumes when the reply finishes, is aborted or is abandoned.
        const ReplyWaitEnd waited = co_await wait;

        // Both stopped at once, so neither can abort or set a flag while the reply is being read.
        timeout.cancel();
        cancellation.reset();
        // Given up as the client went, or gone with the network manager:
        // nobody is left to log to or to read the reply.
        if (!self || waited == ReplyWaitEnd::Abandoned || !reply)
            throw CancelledError();

        // Measured when the wait ended, so logging and decoding time are not counted.
        const qint64 durationMs = elapsedMs();
        const QNetworkReply::NetworkError networkError = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool abortedByUs = networkError == QNetworkReply::OperationCanceledError;

        // Checked first, so a body past the limit is reported as too large whatever error the
        // reply carries.
        if (body.isTooLarge()) {
            const TransportError refused = replyTooLarge();
            const auto error = std::make_exception_ptr(refused);
            fail(error, transportErrorKind(error), refused.localizedDescription());
        } else if (abortedByUs && reason->cancelled) {
            fail(std::make_exception_ptr(CancelledError()), QStringLiteral("cancelled"),
                QStringLiteral("cancelled"));
        } else if (abortedByUs && reason->timedOut) {
            const TransportError timedOut = TransportError::timedOut();
            fail(std::make_exception_ptr(timedOut), QStringLiteral("timeout"),
                timedOut.localizedDescription());
        } else if (status.isValid() && !isNetworkLayerError(networkError)) {
            // A reply with a status is an HTTP reply, whatever Qt flags.
            const int statusCode = status.toInt();
            const QByteArray data = body.take();
            // 304 counts as success along with the whole 2xx range; the body is returned as
            // received.
            if ((statusCode >= 200 && statusCode <= 299) || statusCode == 304) {
                co_return LoggedResponse { std::move(request), data, statusCode, replyContentType(*reply),
                    startedAt, durationMs };
            }
            QString outcome;
            std::exception_ptr error;
            QString description;
            // A 401 ignores the body, and the log gets the generic unauthorized text.
            if (statusCode == 401) {
                outcome = QStringLiteral("unauthorized");
                error = std::make_exception_ptr(ToneShareError::unauthorized());
                description = ToneShareError::unauthorized().errorDescription();
            } else {
                const QString text = bodyText(data);
                // Example: 429 gives "rate_limited", 503 "server_error", 404 "client_error", and a
                // 3xx other than 304 "http_error".
                if (statusCode == 429)
                    outcome = QStringLiteral("rate_limited");
                else if (statusCode >= 500 && statusCode <= 599)
                    outcome = QStringLiteral("server_error");
                else if (statusCode >= 400 && statusCode <= 499)
                    outcome = QStringLiteral("client_error");
                else
                    outcome = QStringLiteral("http_error");
                const ToneShareError apiError = ToneShareError::apiError(statusCode, text);
                error = std::make_exception_ptr(apiError);
                // For a request that carried a secret, the log gets the error's own description,
                // never the server's text.
                description = request.carriesCredentials ? apiError.errorDescription() : logSafeText(text);
            }
            fail(error, outcome, description);
            // fail() stamped the time of this moment; the entry takes the time the wait ended,
            // plus the status and body.
            if (failureEntry) {
                failureEntry->durationMs = durationMs;
                failureEntry->response
                    = WebRequestLogEntry::Response { statusCode, replyContentType(*reply) };
                attachBody(*failureEntry, request, data);
            }
        } else if (networkError != QNetworkReply::NoError) {
            // A failure below HTTP, or a network error without any status: Qt's own error text is
            // kept.
            const TransportError transport(networkError, reply->errorString());
            const auto error = std::make_exception_ptr(transport);
            fail(error, transportErrorKind(error), transport.localizedDescription());
        } else {
            // No error and no status means no HTTP reply came; the body is still logged for
            // inspection.
            const QByteArray data = body.take();
            fail(std::make_exception_ptr(ToneShareError::invalidResponse()),
                QStringLiteral("invalid_response"), ToneShareError::invalidResponse().errorDescription());
            if (failureEntry)
                attachBody(*failureEntry, request, data);
        }
    }

    // Every path reaching here has set failure: the success branch returned and the abandoned case
    // threw. The entry is written outside any catch block, then the stored exception is thrown.
    if (failureEntry)
        co_await writeLog(context, std::move(*failureEntry));
    std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> ToneShareClient::sendLogged(
    ToneShareRequest request, std::optional<WebRequestLogContext> context, CancellationToken cancel)
{
    QPointer<ToneShareClient> self(this);
    LoggedResponse response = co_await send(std::move(request), context, std::move(cancel));
    // The client may have gone during the send; there is then no log left to write to.
    if (!self)
        throw CancelledError();
    co_await logReply(context, response, QStringLiteral("success"), std::nullopt);
    co_return response.data;
}

QCoro::Task<void> ToneShareClient::logout()
{
    QPointer<ToneShareClient> self(this);
    // A sign-in that completes while the server call is out keeps its new
    // tokens: only the tokens this logout was started for are cleared.
    const std::optional<AuthTokens> loggingOut = m_tokens;
    ToneShareRequest request = makeRequest(BaseAPI::User, QStringLiteral("/logout"));
    request.method = "POST";
    // A failure thrown here skips the clearing below, so the tokens stay.
    co_await sendLogged(std::move(request),
        WebRequestLogContext { QStringLiteral("auth"), QStringLiteral("logout.logout"), std::nullopt });
    // Cleared only when the client still exists and the tokens are still those this logout began
    // with.
    if (self && m_tokens == loggingOut)
        m_tokens.reset();
}

QCoro::Task<CloudTone> ToneShareClient::fetchToneDetails(
    QString toneId, std::optional<QString> authState, CancellationToken cancel)
{
    // Throws before anything is sent, so a signed-out caller logs nothing.
    ToneShareRequest request = makeToneDetailRequest(toneId);
    // The context is named, not built inside the awaited call: GCC 12
    // destroys such a temporary of a co_await twice.
    std::optional<WebRequestLogContext> context = WebRequestLogContext { QStringLiteral("toneshare"),
        QStringLiteral("get_tone_detail"), std::move(authState) };
    CloudTone tone
        = co_await sendDecoded<CloudTone>(std::move(request), std::move(context), std::move(cancel));
    co_return tone;
}

QCoro::Task<SignInResponse> ToneShareClient::postJSON(QString path, ToneShareQuery query,
    QMap<QString, QString> body, std::optional<WebRequestLogContext> context)
{
    ToneShareRequest request = makeRequest(BaseAPI::User, path, query);
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.carriesCredentials = true; // the e-mail and password
    QJsonObject object;
    for (auto it = body.cbegin(); it != body.cend(); ++it)
        object.insert(it.key(), it.value());
    // Compact JSON of text values only, one key per map entry.
    request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    APIResponse<SignInResponse> envelope
        = co_await sendEnveloped<SignInResponse>(std::move(request), std::move(context));
    // A successful envelope without data becomes noData() rather than an empty response.
    if (!envelope.data)
        throw ToneShareError::noData();
    co_return std::move(*envelope.data);
}

QCoro::Task<User> ToneShareClient::fetchCurrentUser(std::optional<WebRequestLogContext> context)
{
    // The "Bearer " prefix with the PG token; throws unauthorized() before sending when there are
    // no tokens.
    ToneShareRequest request
        = makeAuthorizedRequest(QStringLiteral("/user/me"), {}, BaseAPI::User, "Bearer ");
    APIResponse<User> envelope = co_await sendEnveloped<User>(std::move(request), std::move(context));
    if (!envelope.data)
        throw ToneShareError::noData();
    co_return std::move(*envelope.data);
}

QCoro::Task<QString> ToneShareClient::exchangePGToken(
    QString accessToken, std::optional<WebRequestLogContext> context)
{
    ToneShareRequest request = makeRequest(BaseAPI::User, QStringLiteral("/oauth/pg_token"));
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    // Uses the access token given, not the stored tokens, which stay untouched.
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.carriesCredentials = true; // the access token
    // The body is an empty JSON object.
    request.body = QByteArrayLiteral("{}");
    APIResponse<PGTokenResponse> envelope
        = co_await sendEnveloped<PGTokenResponse>(std::move(request), std::move(context));
    if (!envelope.data)
        throw ToneShareError::noData();
    co_return envelope.data->token;
}

QCoro::Task<CloudToneLikeResponse> ToneShareClient::likeTone(
    QString presetId, std::optional<QString> authState)
{
    // Like and unlike share the path and differ only in method and log operation.
    return sendLikeChange(
        std::move(presetId), QByteArrayLiteral("POST"), QStringLiteral("like_tone"), std::move(authState));
}

QCoro::Task<CloudToneLikeResponse> ToneShareClient::unlikeTone(
    QString presetId, std::optional<QString> authState)
{
    return sendLikeChange(std::move(presetId), QByteArrayLiteral("DELETE"), QStringLiteral("unlike_tone"),
        std::move(authState));
}

QCoro::Task<CloudToneLikeResponse> ToneShareClient::sendLikeChange(
    QString presetId, QByteArray method, QString operation, std::optional<QString> authState)
{
    // Signed out is "Not authenticated" whatever the identifier.
    if (!m_tokens)
        throw ToneShareError::unauthorized();
    // The method set here replaces the GET that makeContentRequest sets.
    ToneShareRequest request = makeContentRequest(toneLikePath(presetId));
    request.method = method;
    std::optional<WebRequestLogContext> context
        = WebRequestLogContext { QStringLiteral("toneshare"), std::move(operation), std::move(authState) };
    // No cancellation token is passed, so the default one is used.
    CloudToneLikeResponse reply
        = co_await sendDecoded<CloudToneLikeResponse>(std::move(request), std::move(context));
    co_return reply;
}
