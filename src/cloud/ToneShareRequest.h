// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// The query of a request: one item per key.  Items go on the wire in key
// order; the services give the order no meaning.
using ToneShareQuery = QMap<QString, QString>;

// A request of the web client as it is built and sent: method, address,
// headers in the order they were set, optional body and time-out.
struct ToneShareRequest
{
    static constexpr double defaultTimeoutSeconds = 60;

    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    double timeoutSeconds = defaultTimeoutSeconds;
    // The request carries a secret: the user's password, an authorization
    // code, the OAuth access token or the PG token (the sign-in, its two
    // exchanges and every authorised request).  A server that echoes its
    // request would put that secret in the reply, so when such a request
    // fails the request log writes nothing of the reply's body, neither its
    // text nor its shape: only the status and the length.
    bool carriesCredentials = false;

    // Header names match without regard to case.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Replaces a header of the same name, else appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);

    // The request for QNetworkAccessManager: the headers, the protocol's
    // cache policy and no automatic redirects (a redirect is a reply like
    // any other).
    QNetworkRequest toNetworkRequest() const;
};

// Turns a query dictionary into its items, one per entry, in key order.
QList<QPair<QString, QString>> queryItems(const ToneShareQuery &query);

// Percent-encodes every byte of the UTF-8 text outside the unreserved
// characters A-Z a-z 0-9 - . _ ~, so "+", "&", "=" and "/" arrive as
// themselves at any server, form-decoding or not.
QByteArray percentEncodeUnreserved(const QString &text);

// "k=v&k2=v2" with keys and values encoded as above.
QByteArray encodeQuery(const QList<QPair<QString, QString>> &items);

// An identifier as one path segment: every byte outside the unreserved
// characters encoded, so "/" or "?" cannot leave the segment.  An empty
// identifier, "." or ".." cannot be a segment of its own: they throw
// ToneShareError::invalidResponse.
QString pathSegment(const QString &identifier);

// `base` with `path` appended to its path and `query` as its query (no "?"
// at all when the query is empty).  `path` begins with "/"; characters
// outside the unreserved set, "/" and existing %XX escapes are encoded.
QUrl serviceUrl(const QUrl &base, const QString &path, const ToneShareQuery &query = {});
