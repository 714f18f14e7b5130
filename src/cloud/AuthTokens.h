// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The three tokens of a signed-in user.  Credentials: never logged, never
// given a debug-stream operator.
struct AuthTokens
{
    QString pgToken; // the "PG token", a JWT that authorises both services
    QString accessToken; // the OAuth access token, exchanged again on refresh
    QString refreshToken; // the OAuth refresh token, only kept

    friend bool operator==(const AuthTokens &, const AuthTokens &) = default;
};
