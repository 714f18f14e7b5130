// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The routes of ToneShareStandIn: what each request of the two services
// gets when no fault is set.
#include "Clock.h"
#include "ToneShareStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

#include <algorithm>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The success envelope of the user service: status 1 with the data.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject { { "status", 1 }, { "data", data } }).toJson(QJsonDocument::Compact);
}

// The failure envelope of the user service: status 0 with an error text. Callers often send it
// with HTTP 200.
QByteArray envelopeError(const QString &error)
{
    return json(QJsonObject { { "status", 0 }, { "error", error } });
}

QByteArray detail(const QString &text)
{
    return json(QJsonObject { { "detail", text } });
}

// Gives nothing when the parameter is absent or not a whole number: "2" gives 2, while "2.5" and
// "" give nothing. listing() rejects both kinds as an invalid query.
std::optional<qint64> integer(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Checks in turn the query of a PKCE web code request, the client and redirect, the content type,
// the JSON body, and the credentials. Wrong credentials still get HTTP 200 with an error envelope.
// The e-mail is compared without case and the password exactly.
ToneShareStandIn::Reply ToneShareStandIn::signIn(const StandInRequest &request)
{
    const auto q = [&](const char *name) { return request.queryValue(QLatin1String(name)); };
    // An absent parameter is an empty optional, which never equals the expected text, so a missing
    // parameter fails here as well.
    if (q("auth_type") != u"web" || q("oauth") != u"1" || q("response_type") != u"code"
        || q("code_challenge_method") != u"S256" || q("code_challenge").value_or(QString()).isEmpty()
        || q("state").value_or(QString()).isEmpty() || q("scope").value_or(QString()).isEmpty())
        return { 400, envelopeError(QStringLiteral("invalid_request")) };
    if (q("client_id") != m_clientId || q("redirect_uri") != m_redirectUri)
        return { 400, envelopeError(QStringLiteral("unauthorized_client")) };
    if (!request.header("Content-Type").startsWith("application/json"))
        return { 415, envelopeError(QStringLiteral("unsupported media type")) };

    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !body.isObject())
        return { 400, envelopeError(QStringLiteral("invalid_request")) };
    const QJsonObject credentials = body.object();
    if (credentials.value("email").toString().compare(m_account.email, Qt::CaseInsensitive) != 0
        || credentials.value("password").toString() != m_account.password)
        return { 200, envelopeError(QStringLiteral("Invalid email or password")) };

    // The code records the challenge, client and redirect checked above. The redirect returns it
    // together with the caller's own state, and the token field is null.
    const QString code = m_authority.issueCode({ *q("code_challenge"), m_clientId, m_redirectUri });
    QUrl redirect(m_redirectUri);
    QUrlQuery redirectQuery;
    redirectQuery.addQueryItem(QStringLiteral("code"), code);
    redirectQuery.addQueryItem(QStringLiteral("state"), *q("state"));
    redirect.setQuery(redirectQuery);
    return { 200,
        envelope(QJsonObject { { "token", QJsonValue::Null }, { "redirect", redirect.toString() } }) };
}

ToneShareStandIn::Reply ToneShareStandIn::authorizeCode(const StandInRequest &request)
{
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return { 415, envelopeError(QStringLiteral("unsupported media type")) };
    // field() returns the first value with the name, or an empty string when the name is missing.
    const auto fields = formDecode(request.body);
    const auto field = [&](const char *name) -> QString {
        for (const auto &[key, value] : fields) {
            if (key == QLatin1String(name))
                return value;
        }
        return {};
    };
    if (field("grant_type") != u"authorization_code")
        return { 200, envelopeError(QStringLiteral("unsupported_grant_type")) };
    // A code is used up by any attempt, right or wrong.
    const auto pending = m_authority.takeCode(field("code"));
    // The client and redirect must be the ones recorded with the code, and the challenge derived
    // from the verifier must equal the challenge sent at sign-in. An unknown or reused code gives
    // no pending entry and fails the same way.
    if (!pending || pending->clientId != field("client_id") || pending->redirectUri != field("redirect_uri")
        || StandInAuthority::challengeFor(field("code_verifier")) != pending->challenge)
        return { 200, envelopeError(QStringLiteral("invalid_grant")) };
    const auto [access, refresh] = m_authority.issueAccessTokens();
    return { 200,
        envelope(QJsonObject {
            { "access_token", access }, { "token_type", "Bearer" }, { "refresh_token", refresh } }) };
}

ToneShareStandIn::Reply ToneShareStandIn::exchangePgToken(const StandInRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    // 7 is the length of "Bearer ". Only an access token is accepted here, not a PG token.
    if (!authorization.startsWith("Bearer ")
        || !m_authority.isAccessToken(QString::fromUtf8(authorization.mid(7))))
        return { 401, envelopeError(QStringLiteral("invalid access token")) };
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
    // Any JSON object is accepted; its fields are never read.
    if (error.error != QJsonParseError::NoError || !body.isObject())
        return { 400, envelopeError(QStringLiteral("invalid_request")) };
    // The PG token is bound to the account and to the current clock time, with the lifetime set by
    // setPgTokenLifetime().
    const QString token
        = m_authority.issuePgToken(m_account.userId, m_clock.currentDateTime(), m_pgTokenLifetime);
    return { 200, envelope(QJsonObject { { "token", token } }) };
}

QJsonObject ToneShareStandIn::userJson() const
{
    // The name is split at spaces: "A B C" gives first name "A" and last name "B C", and a single
    // word leaves the last name empty. The username is the part of the e-mail before the '@'.
    const QStringList names = m_account.fullName.split(u' ');
    return QJsonObject {
        { "_id", m_account.userId },
        { "email", m_account.email },
        { "username", m_account.email.section(u'@', 0, 0) },
        { "auth", QJsonObject {} },
        { "metadata", QJsonObject { { "gdpr", true } } },
        { "user_role", "user" },
        { "last_login", "2025-12-01T12:00:00Z" },
        { "date_joined", "2024-03-14T09:26:53Z" },
        { "first_name", names.value(0) },
        { "last_name", names.mid(1).join(u' ') },
        { "full_name", m_account.fullName },
        { "is_email_verified", true },
        { "followSummary",
            QJsonObject { { "zozav",
                QJsonObject { { "following", 3 }, { "follower", 12 }, { "followed", false } } } } },
        { "avatar", QJsonObject { { "image", QJsonValue::Null }, { "thumbnail", QJsonValue::Null } } },
    };
}

// Takes a PG token with the "Bearer " prefix, not "JWT ".
ToneShareStandIn::Reply ToneShareStandIn::currentUser(const StandInRequest &request)
{
    if (!isAuthorized(request, "Bearer "))
        return { 401, envelopeError(QStringLiteral("invalid token")) };
    return { 200, envelope(userJson()) };
}

// The like count and liked flag come from the current likes, so they change right after a like or
// unlike.
QJsonObject ToneShareStandIn::toneJson(const StandInTone &tone, bool withPresetData) const
{
    return m_library.toJson(
        tone, likeCount(tone.id), m_liked.contains(tone.id), withPresetData, contentBaseUrl());
}

// A query is rejected unless page and page_size are integers with page_size from 1 to 100 and both
// fixed filters are present. "order" is required on every listing except the created one, where it
// must be absent. "keyword" must appear on search and nowhere else.
ToneShareStandIn::Reply ToneShareStandIn::listing(Route route, const StandInRequest &request)
{
    if (!isAuthorized(request, "JWT "))
        return { 401, detail(QStringLiteral("Authentication credentials were not provided.")) };
    const auto page = integer(request.queryValue(QStringLiteral("page")));
    const auto pageSize = integer(request.queryValue(QStringLiteral("page_size")));
    if (!page || !pageSize || *pageSize < 1 || *pageSize > 100
        || request.queryValue(QStringLiteral("preset_for")) != u"zozav"
        || request.queryValue(QStringLiteral("signal_chain_type")) != u"in1")
        return { 400, detail(QStringLiteral("Invalid query.")) };
    const bool takesOrder = route != Route::CreatedTones;
    const std::optional<QString> order = request.queryValue(QStringLiteral("order"));
    if (takesOrder != order.has_value())
        return { 400, detail(QStringLiteral("Invalid query.")) };
    const std::optional<QString> keyword = request.queryValue(QStringLiteral("keyword"));
    if ((route == Route::SearchTones) != keyword.has_value())
        return { 400, detail(QStringLiteral("Invalid query.")) };

    QList<const StandInTone *> tones;
    for (const StandInTone &tone : m_library.tones()) {
        if (route == Route::LikedTones && !m_liked.contains(tone.id))
            continue;
        if (route == Route::CreatedTones && tone.creator.id != m_account.userId)
            continue;
        // A keyword that is blank after trimming keeps every tone.
        if (route == Route::SearchTones && !keyword->trimmed().isEmpty()) {
            const QString k = keyword->trimmed();
            const bool matches = tone.name.contains(k, Qt::CaseInsensitive)
                || tone.description.contains(k, Qt::CaseInsensitive)
                || tone.creator.fullName.contains(k, Qt::CaseInsensitive)
                || tone.tags.contains(k, Qt::CaseInsensitive);
            if (!matches)
                continue;
        }
        tones.append(&tone);
    }
    // "newest" (the default), "oldest", "popular" (most likes), "downloads".
    const QString sort = order.value_or(QStringLiteral("newest"));
    const auto likes = [this](const StandInTone *t) { return likeCount(t->id); };
    // The stable sort keeps library order among ties. "most_liked" and "most_downloaded" are also
    // accepted, and any other value sorts newest first.
    std::stable_sort(tones.begin(), tones.end(), [&](const StandInTone *a, const StandInTone *b) {
        if (sort == u"oldest")
            return a->createdOn < b->createdOn;
        if (sort == u"popular" || sort == u"most_liked")
            return likes(a) > likes(b);
        if (sort == u"downloads" || sort == u"most_downloaded")
            return a->downloads > b->downloads;
        return a->createdOn > b->createdOn;
    });

    QJsonArray result;
    // With page_size 10, page 3 starts at index 20 and takes indexes 20 to 29 where they exist. A
    // page below 1 gives an empty array. With paging ignored, page 1 holds every match and later
    // pages start past the end; the size stays at least 1 when nothing matches.
    const qint64 size = m_pageSizeIgnored ? qMax<qint64>(tones.size(), 1) : *pageSize;
    const qint64 first = (*page - 1) * size;
    for (qint64 i = qMax<qint64>(first, 0); *page >= 1 && i < first + size && i < tones.size(); ++i) {
        const StandInTone *tone = tones.at(i);
        // Each tone decides whether its listing entry carries preset data, while toneDetail()
        // always includes it.
        result.append(toneJson(*tone, tone->listingCarriesPresetData));
    }
    return { 200, QJsonDocument(result).toJson(QJsonDocument::Compact) };
}

ToneShareStandIn::Reply ToneShareStandIn::toneDetail(const StandInRequest &request)
{
    if (!isAuthorized(request, "JWT "))
        return { 401, detail(QStringLiteral("Authentication credentials were not provided.")) };
    // routeOf() only gives this route for three segments, so the id is always the third one.
    const StandInTone *tone = m_library.find(request.segments.value(2));
    if (!tone)
        return { 404, detail(QStringLiteral("Not found.")) };
    return { 200, json(toneJson(*tone, true)) };
}

// Liking or unliking is idempotent because the likes are a set. With baseLikes 7, POST gives 8, a
// second POST still gives 8 and DELETE gives 7; the reply carries the new count.
ToneShareStandIn::Reply ToneShareStandIn::like(const StandInRequest &request, bool liked)
{
    if (!isAuthorized(request, "JWT "))
        return { 401, detail(QStringLiteral("Authentication credentials were not provided.")) };
    const QString id = request.segments.value(2);
    if (!m_library.find(id))
        return { 404, detail(QStringLiteral("Not found.")) };
    if (liked)
        m_liked.insert(id);
    else
        m_liked.remove(id);
    return { 200, json(QJsonObject { { "success", true }, { "num_likes", likeCount(id) } }) };
}

ToneShareStandIn::Reply ToneShareStandIn::image(const StandInRequest &request)
{
    // Images need no token. An empty result for the file name answers 404 as plain text.
    const QByteArray png = m_library.image(request.segments.value(1));
    if (png.isEmpty())
        return { 404, "Not found", "text/plain" };
    return { 200, png, "image/png" };
}
