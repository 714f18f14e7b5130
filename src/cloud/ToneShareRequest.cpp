// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareRequest.h"

#include "ToneShareError.h"

// Returns the first case-insensitive match. An absent header and an empty value both give an empty
// array, so use hasHeader() to tell them apart.
QByteArray ToneShareRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ToneShareRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// When replacing, the entry keeps its position and its original name spelling, and only the value
// changes.
void ToneShareRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

QNetworkRequest ToneShareRequest::toNetworkRequest() const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // With manual redirects, a 3xx reply comes back to the caller as is and is never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    return request;
}

QList<QPair<QString, QString>> queryItems(const ToneShareQuery &query)
{
    QList<QPair<QString, QString>> items;
    items.reserve(query.size());
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append({ it.key(), it.value() });
    return items;
}

QByteArray percentEncodeUnreserved(const QString &text)
{
    // QByteArray::toPercentEncoding leaves exactly the unreserved set alone.
    return text.toUtf8().toPercentEncoding();
}

// An empty list gives an empty array. For example, {("a b","x&y")} encodes to "a%20b=x%26y".
QByteArray encodeQuery(const QList<QPair<QString, QString>> &items)
{
    QByteArray encoded;
    for (const auto &[key, value] : items) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += percentEncodeUnreserved(key);
        encoded += '=';
        encoded += percentEncodeUnreserved(value);
    }
    return encoded;
}

QString pathSegment(const QString &identifier)
{
    // "." or ".." would be resolved as relative path steps rather than kept as a literal segment,
    // so they are refused along with the empty string.
    if (identifier.isEmpty() || identifier == u"." || identifier == u"..")
        throw ToneShareError::invalidResponse();
    // "a/b?c" becomes "a%2Fb%3Fc", one segment.
    return QString::fromLatin1(percentEncodeUnreserved(identifier));
}

QUrl serviceUrl(const QUrl &base, const QString &path, const ToneShareQuery &query)
{
    QByteArray encoded = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    QByteArray encodedPath = path.toUtf8();
    // Keep "/" and escapes that a path-segment helper already made; encode
    // everything else outside the unreserved set.
    encodedPath = encodedPath.toPercentEncoding("/%");
    // A path without a leading "/" still gets one, so "v2/preset" and "/v2/preset" give the same
    // URL.
    if (!encodedPath.startsWith('/'))
        encoded += '/';
    encoded += encodedPath;
    if (!query.isEmpty()) {
        encoded += '?';
        encoded += encodeQuery(queryItems(query));
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
