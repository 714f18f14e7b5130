// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SignInEncoding.h"

#include "ToneShareRequest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

QDateTime jwtExpiry(const QString &token, const QDateTime &now)
{
    const QDateTime fallback = now.addSecs(jwtFallbackLifetimeSeconds);
    // A token is header.payload.claims split by dots; with empty parts skipped, "a..b" gives two
    // pieces and falls back.
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return fallback;

    QString payload = pieces.at(1);
    // Pads up to a multiple of four: a 22-character payload gets two "=" and becomes 24
    // characters.
    while (payload.size() % 4 != 0)
        payload += u'=';
    // Moves base64url onto the standard alphabet for the decoder; the signature is never checked.
    payload.replace(u'-', u'+').replace(u'_', u'/');
    const auto decoded
        = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any character outside the alphabet aborts decoding instead of being skipped.
    if (!decoded)
        return fallback;

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return fallback;
    const QJsonValue exp = json.object().value(QLatin1String("exp"));
    // "exp" must be a JSON number; a string such as "123" falls back.
    if (!exp.isDouble())
        return fallback;
    // A date far outside what a date can hold counts as unreadable.
    const double milliseconds = std::round(exp.toDouble() * 1000.0);
    constexpr double limit = 253402300799000.0; // 9999-12-31T23:59:59Z
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > limit)
        return fallback;
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
}

QStringList formURLEncode(const QMap<QString, QString> &fields)
{
    QStringList encoded;
    encoded.reserve(fields.size());
    // QMap iterates in key order, so the fields come out sorted by name; only values are encoded,
    // names are used as they stand.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        encoded.append(it.key() + u'=' + QString::fromLatin1(percentEncodeUnreserved(it.value())));
    return encoded;
}

std::optional<QString> authorizationCode(const QString &redirect)
{
    const QUrl url(redirect, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Items split at "&" and at the first "=" of each, as sent.
    const QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
    for (const QString &item : items) {
        const qsizetype equals = item.indexOf(u'=');
        // The name is decoded before comparing, so "co%64e" counts as "code".
        const QString name
            = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toLatin1());
        if (name != u"code")
            continue;
        // The first item named "code" decides: with no "=" or an empty value there is no code, and
        // later items are not looked at.
        if (equals < 0)
            return std::nullopt;
        const QString value = QUrl::fromPercentEncoding(item.mid(equals + 1).toLatin1());
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}
