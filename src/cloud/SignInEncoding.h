// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Pure helpers of the sign-in: reading a PG token's expiry, the form body of
// the code exchange and the code carried by the sign-in's redirect.

// How long a token whose expiry cannot be read counts as valid.
inline constexpr qint64 jwtFallbackLifetimeSeconds = 30 * 24 * 60 * 60;

// When the JSON Web Token `token` expires: its "exp" claim (seconds since the
// epoch, a fraction kept to the millisecond).  `now` plus 30 days when the
// token has not exactly three non-empty pieces, its payload does not decode
// as base64url or JSON, or "exp" is missing, not a number or out of range.
// The signature is never checked.
QDateTime jwtExpiry(const QString &token, const QDateTime &now);

// The fields of a form body, in key order, each as key "=" value with the
// value percent-encoded outside the unreserved characters A-Z a-z 0-9 - . _ ~
// (a space becomes %20; "&", "=", "+" are encoded too, so a value arrives
// intact).  Keys are written as they are.  The caller joins with "&".
QStringList formURLEncode(const QMap<QString, QString> &fields);

// The authorization code of a sign-in redirect: the value, fully
// percent-decoded, of the first query item named exactly "code".  Nothing
// when the redirect is not a valid URL, has no query, no "code" item, or that
// item has no value.
std::optional<QString> authorizationCode(const QString &redirect);
