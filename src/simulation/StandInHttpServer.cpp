// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StandInHttpServer.h"

#include "LowDelayTcpServer.h"

#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

// Scans the headers in order and returns the value of the first name that matches; a missing
// header and an empty value both give an empty array, and hasHeader is how the two are told apart.
QByteArray StandInRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool StandInRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Unlike header names, query names match exactly and with case; the items come from formDecode, so
// "a+b" in the query is found under the name "a b".
std::optional<QString> StandInRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// "a=1+2&b&&=x&c=%41" gives ("a", "1 2"), ("b", ""), ("", "x"), ("c", "A"): the empty piece
// between "&&" is dropped, a piece without "=" gets an empty value, and only the first "=" splits,
// so "k=a=b" gives ("k", "a=b").
QList<QPair<QString, QString>> formDecode(const QByteArray &encoded)
{
    const auto decode = [](QByteArray part) {
        // "+" is replaced before percent decoding, so an escaped "%2B" still comes out as a
        // literal "+" rather than a space.
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    QList<QPair<QString, QString>> items;
    if (encoded.isEmpty())
        return items;
    const QList<QByteArray> pairs = encoded.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            items.append({ decode(pair), QString() });
        else
            items.append({ decode(pair.left(equals)), decode(pair.mid(equals + 1)) });
    }
    return items;
}

StandInReply::StandInReply(QHttpServerResponder &&responder, QTcpSocket *socket)
    : m_responder(std::move(responder))
    , m_socket(socket)
{
}

bool StandInReply::isConnected() const
{
    // m_socket is a QPointer, so it reads null once the socket object is destroyed; a socket that
    // still exists but is no longer connected counts as gone too.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void StandInReply::write(int status, const QByteArray &body, const QByteArray &contentType,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // The responder refers to the connection's socket and request, both gone
    // once the client has hung up.
    if (m_written || !isConnected())
        return;
    // Marking the reply before writing makes any later call, such as a delayed answer after an
    // immediate one, return early instead of putting a second response on the connection.
    m_written = true;
    m_responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    if (!contentType.isEmpty())
        m_responder.writeHeader("Content-Type", contentType);
    for (const auto &[name, value] : headers)
        m_responder.writeHeader(name, value);
    // Content-Length always follows the caller's headers and is taken from the body, so an empty
    // body sends "0".
    m_responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    m_responder.writeBody(body);
}

StandInHttpServer::StandInHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{
}

// Port 0 lets the system pick a free port; the listener is parented to this server, so once bound
// it lives as long as the server does.
quint16 StandInHttpServer::listenOnLoopback()
{
    // Our own listener, so that every connection it serves sends at once.
    auto *server = new LowDelayTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        // On failure the unused listener is deleted at once rather than kept as a child, and
        // m_port reads 0 afterwards too.
        delete server;
        m_port = 0;
        return m_port;
    }
    bind(server);
    m_port = server->serverPort();
    return m_port;
}

bool StandInHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    StandInRequest received;
    received.method = methodName(request.method());
    const QUrl url = request.url();
    // QHttpServerRequest keeps the path of the request line as it came, as
    // literal text (so "%2F" reads back as those three characters), and the
    // query in its encoded form.
    const QByteArray rawPath = url.path(QUrl::FullyDecoded).toUtf8();
    received.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    received.target = rawPath;
    // "?" is added whenever the URL has a query, even an empty one, so "/p?" keeps its "?" in
    // target while rawQuery stays empty.
    if (url.hasQuery())
        received.target += '?' + received.rawQuery;
    // The whole path is percent-decoded for path, but segments are split first and decoded one by
    // one: "/tones/a%2Fb" gives path "/tones/a/b" but segments "tones" and "a/b".
    received.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    const QList<QByteArray> rawSegments = rawPath.split('/');
    for (const QByteArray &segment : rawSegments) {
        // Empty pieces from leading, trailing or doubled slashes are dropped, so "//x/" yields the
        // single segment "x".
        if (!segment.isEmpty())
            received.segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
    }
    received.query = formDecode(received.rawQuery);
    received.headers = request.headers();
    received.body = request.body();
    // The reply is shared so that a handler may keep it and answer later; returning true reports
    // every request as handled to QAbstractHttpServer, so its missingHandler fallback is not used
    // for them.
    m_handler(received, std::make_shared<StandInReply>(makeResponder(request, socket), socket));
    return true;
}

void StandInHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The reply is a temporary, so the 404 is written at once and the reply goes away at the end
    // of the statement.
    StandInReply(makeResponder(request, socket), socket).write(404, "Not found", "text/plain");
}
