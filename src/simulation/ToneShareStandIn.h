// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "StandInAuthority.h"
#include "StandInHttpServer.h"
#include "StandInToneLibrary.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <list>
#include <memory>
#include <optional>

class Clock;
class ZozavSingleShotScheduler;

// A stand-in of the amp maker's user service and content service for tests
// and the demo: two HTTP servers on 127.0.0.1 at free ports that follow the
// services' contract.
//
// User service: POST "/signin" (e-mail and password, PKCE S256 challenge)
// answers with a redirect carrying a one-time code; POST "/oauth/authorization"
// exchanges the code (form body, verifier checked) for access and refresh
// tokens; POST "/oauth/pg_token" exchanges an access token ("Bearer") for a
// PG token whose lifetime each test can set; GET "/user/me" ("Bearer" PG
// token); POST "/logout".  Replies are enveloped: {"status", "data", "error"}.
//
// Content service ("JWT" PG token): GET "/v2/preset", "/v2/user_like",
// "/v2/user_create" and "/v3/presets" (keyword search) page through the
// library; GET "/v2/preset/<id>" gives one tone with its tone JSON; POST and
// DELETE "/v2/preset_like/<id>" like and unlike; GET "/images/<file>" serves
// the pictures without authorisation.  Replies are bare.
//
// Every request is journalled as received, and each route can be given a
// fault: another status, an empty or malformed body, or a delay (on the
// stand-in's clock) before the reply.
class ToneShareStandIn final : public QObject
{
    Q_OBJECT

public:
    enum class Route {
        SignIn,
        OAuthAuthorization,
        PgToken,
        UserMe,
        Logout,
        Tones,
        LikedTones,
        CreatedTones,
        SearchTones,
        ToneDetail,
        Like,
        Unlike,
        Image,
        Unknown,
    };
    Q_ENUM(Route)

    // What to do instead of the route's normal reply.  With neither status
    // nor body set, the normal reply is sent (after the delay, if any).
    struct Fault
    {
        std::optional<int> status; // reply with this status
        std::optional<QByteArray> body; // reply with this body (default: empty)
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers; // more reply headers
        double delaySeconds = 0; // hold the reply this long
        int times = -1; // requests it applies to; -1: all
        // Reply with the request as received (body, blank line, request line,
        // headers) as the body, or as the error text of an envelope, as a
        // server that reflects its input in an error does.
        enum class Echo { None, Body, EnvelopeError };
        Echo echo = Echo::None;

        static Fault withStatus(int status, QByteArray body = {}, QByteArray contentType = "text/plain");
        static Fault echoing(int status, Echo echo);
        static Fault emptyBody();
        static Fault malformedJson();
        static Fault delayed(double seconds);
    };

    struct JournalEntry
    {
        QString service; // "user" or "content"
        Route route = Route::Unknown;
        StandInRequest request;
    };

    struct Account
    {
        QString email = QStringLiteral("player@example.com");
        QString password = QStringLiteral("correct horse battery staple");
        QString userId = QStringLiteral("5f1c0a7e9b2d4c3a1e00acc7");
        QString fullName = QStringLiteral("Pat Player");
    };

    explicit ToneShareStandIn(Clock &clock, QObject *parent = nullptr);
    ~ToneShareStandIn() override;

    // Starts both servers; false when either could not listen.
    bool start();
    QUrl userBaseUrl() const;
    QUrl contentBaseUrl() const;

    // --- Account and tokens ----------------------------------------------------
    Account account() const { return m_account; }
    void setAccount(const Account &account);
    // The OAuth client that may sign in (others are refused).
    void setOAuthClient(const QString &clientId, const QString &redirectUri);
    // Lifetime of the PG tokens issued from now on (default one hour).
    void setPgTokenLifetime(double seconds) { m_pgTokenLifetime = seconds; }
    // A PG token for the account, as if it had signed in.
    QString issuePgToken(double lifetimeSeconds);
    // A valid access token, as after a code exchange.
    QString issueAccessToken();
    // Every token issued so far is rejected from now on.
    void revokeTokens() { m_authority.revokeAll(); }
    // Every access, refresh and PG token issued so far, revoked ones included.
    const QStringList &issuedTokens() const { return m_authority.issuedTokens(); }

    // --- Library ----------------------------------------------------------------
    const StandInToneLibrary &library() const { return m_library; }
    // For hostile artwork (see StandInToneLibrary); setLibrarySize() and
    // setAccount() make a new library.
    StandInToneLibrary &library() { return m_library; }
    // A library of `count` generated tones instead of the default 40 (no
    // likes of the account).
    void setLibrarySize(int count)
    {
        m_library = StandInToneLibrary::generate({ m_account.userId, m_account.fullName }, count);
        m_liked.clear();
    }
    bool isLiked(const QString &toneId) const { return m_liked.contains(toneId); }
    qint64 likeCount(const QString &toneId) const;

    // Listings put every matching tone on page 1 (and none on the pages
    // after it), whatever "page_size" asks, as a server that ignores paging
    // does.
    void setPageSizeIgnored(bool ignored) { m_pageSizeIgnored = ignored; }

    // --- Faults and journal ------------------------------------------------------
    void setFault(Route route, const Fault &fault) { m_faults.insert(route, fault); }
    void clearFault(Route route) { m_faults.remove(route); }
    void clearFaults() { m_faults.clear(); }
    const QList<JournalEntry> &journal() const { return m_journal; }
    void clearJournal() { m_journal.clear(); }
    // Replies held back by a delay fault and not yet sent.
    int heldReplies() const { return int(m_held.size()); }

Q_SIGNALS:
    void requestReceived(ToneShareStandIn::Route route);

private:
    struct Reply
    {
        Reply(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
            : status(status)
            , body(std::move(body))
            , contentType(std::move(contentType))
        {
        }
        int status;
        QByteArray body;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Held;

    void handle(const QString &service, const StandInRequest &request, std::shared_ptr<StandInReply> reply);
    Route routeOf(const QString &service, const StandInRequest &request) const;
    Reply respond(Route route, const StandInRequest &request);

    // User service.
    Reply signIn(const StandInRequest &request);
    Reply authorizeCode(const StandInRequest &request);
    Reply exchangePgToken(const StandInRequest &request);
    Reply currentUser(const StandInRequest &request);
    // Content service.
    Reply listing(Route route, const StandInRequest &request);
    Reply toneDetail(const StandInRequest &request);
    Reply like(const StandInRequest &request, bool liked);
    Reply image(const StandInRequest &request);

    // The bearer of a content request's "JWT" header, when it is a valid PG token.
    bool isAuthorized(const StandInRequest &request, const QByteArray &prefix) const;
    QJsonObject toneJson(const StandInTone &tone, bool withPresetData) const;
    QJsonObject userJson() const;

    Clock &m_clock;
    std::unique_ptr<StandInHttpServer> m_userServer;
    std::unique_ptr<StandInHttpServer> m_contentServer;
    Account m_account;
    QString m_clientId;
    QString m_redirectUri;
    double m_pgTokenLifetime = 3600;
    StandInAuthority m_authority;
    StandInToneLibrary m_library;
    QSet<QString> m_liked;
    bool m_pageSizeIgnored = false;
    QHash<Route, Fault> m_faults;
    QList<JournalEntry> m_journal;
    std::list<std::unique_ptr<Held>> m_held;
};
