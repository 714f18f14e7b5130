// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SignInResponse.h"

#include "JsonObjectReader.h"

// Every key is read before ok() is checked once. On failure, the reader's error is returned and
// the partly filled response is dropped. Only "redirect" must be present.
Result<SignInResponse> SignInResponse::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    SignInResponse response;
    reader.optional("token", response.token);
    reader.required("redirect", response.redirect);
    if (!reader.ok())
        return Failure(reader.error());
    return response;
}

// All three keys are required, so a reply missing any one of them is refused as a whole.
Result<OAuthAuthorizationResponse> OAuthAuthorizationResponse::fromJson(
    const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    OAuthAuthorizationResponse response;
    reader.required("access_token", response.accessToken);
    reader.required("token_type", response.tokenType);
    reader.required("refresh_token", response.refreshToken);
    if (!reader.ok())
        return Failure(reader.error());
    return response;
}

// The same single check after reading. "token" is the only key, and it is required.
Result<PGTokenResponse> PGTokenResponse::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    PGTokenResponse response;
    reader.required("token", response.token);
    if (!reader.ok())
        return Failure(reader.error());
    return response;
}
