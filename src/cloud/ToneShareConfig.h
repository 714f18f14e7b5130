// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// The OAuth client registration that the sign-in presents.
struct OAuthConfig
{
    QString clientId;
    QString redirectUri;
    QString scope;

    bool operator==(const OAuthConfig &) const = default;
};

// The base addresses of the two web services.
struct ToneShareEndpoints
{
    QUrl userAPI; // account: sign-in, token exchange, current user, logout
    QUrl contentAPI; // ToneShare: listings, search, details, likes

    bool operator==(const ToneShareEndpoints &) const = default;
};

// The build's configuration of the web services.  The values are compiled
// in; an environment variable of the same name overrides each one (tests and
// the demo point them at the local stand-in):
//   AMPWRIGHT_USER_API_BASE, AMPWRIGHT_CONTENT_API_BASE,
//   AMPWRIGHT_OAUTH_CLIENT_ID, AMPWRIGHT_OAUTH_REDIRECT_URI, AMPWRIGHT_OAUTH_SCOPE.
namespace ToneShareConfig {

// An overriding base address that is not a permitted service address (see
// below) is ignored with a warning and the compiled-in one is used.
ToneShareEndpoints endpoints(const QHash<QString, QString> &environment);
ToneShareEndpoints endpoints();
OAuthConfig oauthConfig(const QHash<QString, QString> &environment);
OAuthConfig oauthConfig();

// https with a host, or plain http to a host of this machine
// (LoopbackHost).  The web client sends nothing to any other address.
bool isPermittedServiceUrl(const QUrl &url);

} // namespace ToneShareConfig
