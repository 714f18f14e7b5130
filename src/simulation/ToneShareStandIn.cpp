// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareStandIn.h"

#include "Clock.h"
#include "ToneShareConfig.h"
#include "ZozavSingleShotScheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <list>

// A reply held back by a delay fault, together with the timer that will write it. m_held owns each
// one from scheduling until a queued call after the write removes it, so the shared reply and the
// timer outlive the handle() call that made them.
struct ToneShareStandIn::Held
{
    std::shared_ptr<StandInReply> reply;
    std::unique_ptr<ZozavSingleShotScheduler> timer;
};

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The error body of the content service, {"detail": text}; respond() also uses it for the 404 of
// unknown routes on either service.
QByteArray detail(const QString &text)
{
    return json(QJsonObject { { "detail", text } });
}

} // namespace

// The status is always set, so handle() takes the replacement branch even when the body is empty;
// the body and content type replace the route's normal reply.
ToneShareStandIn::Fault ToneShareStandIn::Fault::withStatus(
    int status, QByteArray body, QByteArray contentType)
{
    Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    fault.contentType = std::move(contentType);
    return fault;
}

// Only the status and the echo mode are set; handle() checks echo before status or body, so an
// echo fault never sends the route's normal reply.
ToneShareStandIn::Fault ToneShareStandIn::Fault::echoing(int status, Echo echo)
{
    Fault fault;
    fault.status = status;
    fault.echo = echo;
    return fault;
}

// The body optional holds an empty array rather than nothing, so handle() sends status 200 with no
// body instead of the normal reply.
ToneShareStandIn::Fault ToneShareStandIn::Fault::emptyBody()
{
    Fault fault;
    fault.status = 200;
    fault.body = QByteArray();
    return fault;
}

// The JSON text breaks off inside an object, so a client gets status 200 but its parser fails.
ToneShareStandIn::Fault ToneShareStandIn::Fault::malformedJson()
{
    Fault fault;
    fault.status = 200;
    fault.body = QByteArray(R"({"status": 1, "data": [{"_id": )");
    return fault;
}

ToneShareStandIn::Fault ToneShareStandIn::Fault::delayed(double seconds)
{
    Fault fault;
    fault.delaySeconds = seconds;
    return fault;
}

// The accepted OAuth client starts as the one from ToneShareConfig::oauthConfig(), and the library
// is generated for the default account. Both servers call handle() and differ only in the service
// name, which routeOf() uses to choose between the user routes and the content routes.
ToneShareStandIn::ToneShareStandIn(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    const OAuthConfig oauth = ToneShareConfig::oauthConfig();
    m_clientId = oauth.clientId;
    m_redirectUri = oauth.redirectUri;
    m_library = StandInToneLibrary::generate({ m_account.userId, m_account.fullName });
    m_userServer = std::make_unique<StandInHttpServer>(
        [this](const StandInRequest &request, std::shared_ptr<StandInReply> reply) {
            handle(QStringLiteral("user"), request, std::move(reply));
        });
    m_contentServer = std::make_unique<StandInHttpServer>(
        [this](const StandInRequest &request, std::shared_ptr<StandInReply> reply) {
            handle(QStringLiteral("content"), request, std::move(reply));
        });
}

ToneShareStandIn::~ToneShareStandIn() = default;

// The && short-circuits: when the user server fails to listen, the content server is not started.
// A port of 0 counts as failure.
bool ToneShareStandIn::start()
{
    return m_userServer->listenOnLoopback() != 0 && m_contentServer->listenOnLoopback() != 0;
}

QUrl ToneShareStandIn::userBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_userServer->port()));
}

QUrl ToneShareStandIn::contentBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_contentServer->port()));
}

// The library is made again for the new user id so that created tones belong to the new account,
// and the likes are dropped because they named tones of the old library.
void ToneShareStandIn::setAccount(const Account &account)
{
    m_account = account;
    m_library = StandInToneLibrary::generate({ m_account.userId, m_account.fullName });
    m_liked.clear();
}

void ToneShareStandIn::setOAuthClient(const QString &clientId, const QString &redirectUri)
{
    m_clientId = clientId;
    m_redirectUri = redirectUri;
}

// Unlike a PG token from the route, this one takes its lifetime from the argument rather than
// m_pgTokenLifetime, so a test can hold a token that is about to expire.
QString ToneShareStandIn::issuePgToken(double lifetimeSeconds)
{
    return m_authority.issuePgToken(m_account.userId, m_clock.currentDateTime(), lifetimeSeconds);
}

// A new access and refresh pair is issued and only the access token is returned.
QString ToneShareStandIn::issueAccessToken()
{
    return m_authority.issueAccessTokens().first;
}

// Unknown ids give 0. The account's own like adds one to the library's base count: baseLikes 7
// plus a like gives 8.
qint64 ToneShareStandIn::likeCount(const QString &toneId) const
{
    const StandInTone *tone = m_library.find(toneId);
    if (!tone)
        return 0;
    return tone->baseLikes + (m_liked.contains(toneId) ? 1 : 0);
}

// Every request goes the same way: route, journal, fault lookup, answer, then an immediate or
// delayed write, then the signal. A fault takes effect in this order: echo, then a replaced status
// or body, otherwise the normal reply; a delay can apply to any of them.
void ToneShareStandIn::handle(
    const QString &service, const StandInRequest &request, std::shared_ptr<StandInReply> reply)
{
    const Route route = routeOf(service, request);
    // The journal entry is added before any fault is looked at, so faulted and unknown requests
    // are recorded as well.
    m_journal.append({ service, route, request });

    std::optional<Fault> fault;
    if (auto it = m_faults.find(route); it != m_faults.end()) {
        fault = *it;
        // Only a positive count is counted down. With times 2, the first request leaves 1 and the
        // second removes the fault after it has been used. A count of -1 or 0 is never decreased,
        // so such a fault stays until it is cleared.
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
    }

    Reply answer;
    if (fault && fault->echo != Fault::Echo::None) {
        QByteArray echo = request.body + "\n\n" + request.method + ' ' + request.target + '\n';
        for (const auto &[name, value] : request.headers)
            echo += name + ": " + value + '\n';
        // An echo fault without a status answers 400. The echo text is the request body, a blank
        // line, the request line, then one line per header.
        answer.status = fault->status.value_or(400);
        if (fault->echo == Fault::Echo::Body) {
            answer.body = echo;
            answer.contentType = "text/plain";
        } else {
            answer.body = QJsonDocument(QJsonObject { { "status", 0 }, { "error", QString::fromUtf8(echo) } })
                              .toJson(QJsonDocument::Compact);
            answer.contentType = "application/json";
        }
    } else if (fault && (fault->status || fault->body)) {
        answer.status = fault->status.value_or(200);
        answer.body = fault->body.value_or(QByteArray());
        answer.contentType = fault->contentType;
        answer.headers = fault->headers;
    } else {
        // Also reached by a fault that only carries a delay.
        answer = respond(route, request);
    }

    const double delay = fault ? fault->delaySeconds : 0;
    // No fault, or a delay of zero or below, writes the reply at once.
    if (delay <= 0) {
        reply->write(answer.status, answer.body, answer.contentType, answer.headers);
    } else {
        auto held = std::make_unique<Held>();
        held->reply = reply;
        held->timer = std::make_unique<ZozavSingleShotScheduler>(m_clock);
        // The raw pointer stays valid while the list node exists, and the answer is captured by
        // value because the local goes out of scope once handle() returns.
        Held *raw = held.get();
        m_held.push_back(std::move(held));
        raw->timer->schedule(delay, [this, raw, answer] {
            raw->reply->write(answer.status, answer.body, answer.contentType, answer.headers);
            // Released on the next turn: we are inside its timer.
            QMetaObject::invokeMethod(
                this,
                [this, raw] {
                    // Entries are removed by identity, so heldReplies() still counts this reply
                    // until the queued call runs one turn after the write.
                    m_held.remove_if([raw](const std::unique_ptr<Held> &h) { return h.get() == raw; });
                },
                Qt::QueuedConnection);
        });
    }
    // Emitted once the reply is written or scheduled, so for a delayed reply listeners see the
    // signal before the client gets the reply.
    Q_EMIT requestReceived(route);
}

// Routes need an exact match of path segments and method. The user service knows only its five
// routes, so a content path sent to it is Unknown. Images need exactly two segments, and tone
// detail and likes need exactly three.
ToneShareStandIn::Route ToneShareStandIn::routeOf(const QString &service, const StandInRequest &request) const
{
    const QStringList &s = request.segments;
    const QByteArray &m = request.method;
    if (service == u"user") {
        if (s == QStringList { "signin" } && m == "POST")
            return Route::SignIn;
        if (s == QStringList { "oauth", "authorization" } && m == "POST")
            return Route::OAuthAuthorization;
        if (s == QStringList { "oauth", "pg_token" } && m == "POST")
            return Route::PgToken;
        if (s == QStringList { "user", "me" } && m == "GET")
            return Route::UserMe;
        if (s == QStringList { "logout" } && m == "POST")
            return Route::Logout;
        return Route::Unknown;
    }
    if (s.size() == 2 && s.at(0) == u"images" && m == "GET")
        return Route::Image;
    if (s == QStringList { "v2", "preset" } && m == "GET")
        return Route::Tones;
    if (s == QStringList { "v2", "user_like" } && m == "GET")
        return Route::LikedTones;
    if (s == QStringList { "v2", "user_create" } && m == "GET")
        return Route::CreatedTones;
    if (s == QStringList { "v3", "presets" } && m == "GET")
        return Route::SearchTones;
    if (s.size() == 3 && s.at(0) == u"v2" && s.at(1) == u"preset" && m == "GET")
        return Route::ToneDetail;
    if (s.size() == 3 && s.at(0) == u"v2" && s.at(1) == u"preset_like")
        return m == "POST" ? Route::Like : m == "DELETE" ? Route::Unlike : Route::Unknown;
    return Route::Unknown;
}

// Logout always succeeds and checks no token. Unknown routes get the content service's detail
// body, even on the user service.
ToneShareStandIn::Reply ToneShareStandIn::respond(Route route, const StandInRequest &request)
{
    switch (route) {
    case Route::SignIn:
        return signIn(request);
    case Route::OAuthAuthorization:
        return authorizeCode(request);
    case Route::PgToken:
        return exchangePgToken(request);
    case Route::UserMe:
        return currentUser(request);
    case Route::Logout:
        return { 200, json(QJsonObject { { "status", 1 } }) };
    case Route::Tones:
    case Route::LikedTones:
    case Route::CreatedTones:
    case Route::SearchTones:
        return listing(route, request);
    case Route::ToneDetail:
        return toneDetail(request);
    case Route::Like:
        return like(request, true);
    case Route::Unlike:
        return like(request, false);
    case Route::Image:
        return image(request);
    case Route::Unknown:
        break;
    }
    return { 404, detail(QStringLiteral("Not found.")) };
}

// The prefix is "Bearer " for /user/me and "JWT " for the content routes. The rest of the header
// must be a token that the authority reports as Valid at the clock's current time.
bool ToneShareStandIn::isAuthorized(const StandInRequest &request, const QByteArray &prefix) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith(prefix))
        return false;
    const QString token = QString::fromUtf8(authorization.mid(prefix.size()));
    return m_authority.pgTokenState(token, m_clock.currentDateTime()) == StandInAuthority::TokenState::Valid;
}
