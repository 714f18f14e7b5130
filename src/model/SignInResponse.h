// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The data of the three sign-in step replies of the user service.  They
// decode strictly; the token fields hold credentials and are never logged.

// The reply to the e-mail and password sign-in.
struct SignInResponse
{
    std::optional<QString> token; // not used
    QString redirect; // carries the authorization code

    static Result<SignInResponse> fromJson(const QJsonValue &json, const JsonPath &path);
};

// The reply to the authorization-code exchange.
struct OAuthAuthorizationResponse
{
    QString accessToken; // "access_token"
    QString tokenType; // "token_type", not used
    QString refreshToken; // "refresh_token"

    static Result<OAuthAuthorizationResponse> fromJson(const QJsonValue &json, const JsonPath &path);
};

// The reply to the PG-token exchange and refresh.
struct PGTokenResponse
{
    QString token;

    static Result<PGTokenResponse> fromJson(const QJsonValue &json, const JsonPath &path);
};
