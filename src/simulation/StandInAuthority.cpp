// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StandInAuthority.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

QString StandInAuthority::base64Url(const QByteArray &bytes)
{
    // Base64url with the trailing '=' padding left out.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString StandInAuthority::challengeFor(const QString &verifier)
{
    // The challenge is base64url of the SHA-256 of the verifier's UTF-8, for matching against
    // PendingCode::challenge.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString StandInAuthority::randomToken(int bytes)
{
    // The bytes come from the system generator, not from the seeded soak generator. The sizes used
    // below, 18, 24 and 9 bytes, give 24, 32 and 12 characters.
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return base64Url(random);
}

QString StandInAuthority::issueCode(const PendingCode &pending)
{
    const QString code = randomToken(18);
    // Codes are keyed by their text.
    m_codes.insert(code, pending);
    return code;
}

std::optional<StandInAuthority::PendingCode> StandInAuthority::takeCode(const QString &code)
{
    const auto it = m_codes.find(code);
    if (it == m_codes.end())
        return std::nullopt;
    PendingCode pending = *it;
    // Erasing the code makes a second take of the same code return nothing.
    m_codes.erase(it);
    return pending;
}

std::pair<QString, QString> StandInAuthority::issueAccessTokens()
{
    const QString access = QStringLiteral("at-") + randomToken(24);
    // Only the access token is recorded as live, so isAccessToken rejects a refresh token.
    m_accessTokens.insert(access);
    const QString refresh = QStringLiteral("rt-") + randomToken(24);
    m_issued << access << refresh;
    return { access, refresh };
}

bool StandInAuthority::isAccessToken(const QString &token) const
{
    return m_accessTokens.contains(token);
}

QString StandInAuthority::issuePgToken(const QString &subject, const QDateTime &now, double lifetimeSeconds)
{
    // A negative lifetime gives an expiry before now.
    const QDateTime expiry = now.addMSecs(qint64(lifetimeSeconds * 1000.0));
    const QByteArray header
        = QJsonDocument(QJsonObject { { "alg", "HS256" }, { "typ", "JWT" } }).toJson(QJsonDocument::Compact);
    // iat is in whole seconds, while exp keeps a millisecond fraction.
    const QByteArray payload = QJsonDocument(
        QJsonObject { { "sub", subject }, { "iat", double(now.toSecsSinceEpoch()) },
            { "exp", double(expiry.toMSecsSinceEpoch()) / 1000.0 },
            { "jti",
                randomToken(9) } }).toJson(QJsonDocument::Compact);
    // The signature is HMAC-SHA256 over "header.payload" with a fixed key.
    const QString signingInput = base64Url(header) + u'.' + base64Url(payload);
    const QByteArray signature = QMessageAuthenticationCode::hash(
        signingInput.toLatin1(), QByteArrayLiteral("stand-in secret"), QCryptographicHash::Sha256);
    const QString token = signingInput + u'.' + base64Url(signature);
    // The expiry is kept with the token, so pgTokenState never parses the token.
    m_pgTokens.insert(token, expiry);
    m_issued << token;
    return token;
}

StandInAuthority::TokenState StandInAuthority::pgTokenState(const QString &token, const QDateTime &now) const
{
    const auto it = m_pgTokens.constFind(token);
    if (it == m_pgTokens.cend())
        return TokenState::Unknown;
    // An expiry equal to now counts as expired.
    return *it > now ? TokenState::Valid : TokenState::Expired;
}

void StandInAuthority::revokeAll()
{
    m_codes.clear();
    m_accessTokens.clear();
    // m_issued is left intact, so tokens handed out earlier can still be presented and be refused.
    m_pgTokens.clear();
}
