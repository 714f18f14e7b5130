// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The stand-in account service's memory of what it issued: authorization
// codes (single use, bound to a PKCE challenge), OAuth access and refresh
// tokens, and PG tokens (JSON Web Tokens with an expiry).
class StandInAuthority
{
public:
    struct PendingCode
    {
        QString challenge; // base64url SHA-256 of the verifier (S256)
        QString clientId;
        QString redirectUri;
    };
    enum class TokenState { Valid, Expired, Unknown };

    QString issueCode(const PendingCode &pending);
    // The code's record, which is used up by taking it.
    std::optional<PendingCode> takeCode(const QString &code);

    // A new access and refresh token pair.
    std::pair<QString, QString> issueAccessTokens();
    bool isAccessToken(const QString &token) const;

    // A PG token for `subject` that expires `lifetimeSeconds` after `now`
    // (negative: already expired).
    QString issuePgToken(const QString &subject, const QDateTime &now, double lifetimeSeconds);
    TokenState pgTokenState(const QString &token, const QDateTime &now) const;

    // Every token issued so far is rejected from now on.
    void revokeAll();

    // Every access, refresh and PG token handed out, in order, revoked ones
    // included: what a client may have kept somewhere.
    const QStringList &issuedTokens() const { return m_issued; }

    // base64url without padding, as PKCE and JWT use it.
    static QString base64Url(const QByteArray &bytes);
    // The S256 challenge of a verifier.
    static QString challengeFor(const QString &verifier);

private:
    static QString randomToken(int bytes);

    QHash<QString, PendingCode> m_codes;
    QSet<QString> m_accessTokens;
    QHash<QString, QDateTime> m_pgTokens; // token -> expiry
    QStringList m_issued;
};
