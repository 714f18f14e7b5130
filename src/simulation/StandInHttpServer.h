// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// One request as a stand-in server received it.
struct StandInRequest
{
    QByteArray method; // "GET", "POST", ...
    QByteArray target; // path and query as sent (percent-encoded)
    QString path; // decoded path
    QStringList segments; // path segments, each decoded on its own
    QByteArray rawQuery; // query as sent, without "?"
    QList<QPair<QString, QString>> query; // decoded as a form server does
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header names match without regard to case.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The first query item of that name.
    std::optional<QString> queryValue(const QString &name) const;
};

// Splits a query or form body at "&" and "=", turns "+" into a space and
// then decodes %XX escapes, as a form-decoding server does.
QList<QPair<QString, QString>> formDecode(const QByteArray &encoded);

// The answer to one request, which may be written later (a delayed reply).
// Writing after the client has gone does nothing.
class StandInReply
{
public:
    StandInReply(QHttpServerResponder &&responder, QTcpSocket *socket);

    bool isConnected() const;
    void write(int status, const QByteArray &body, const QByteArray &contentType = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {});

private:
    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
    bool m_written = false;
};

// An HTTP server on a loopback port that hands every request to one
// handler, routing included.
class StandInHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<void(const StandInRequest &, std::shared_ptr<StandInReply>)>;

    explicit StandInHttpServer(Handler handler, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port, every connection sending without
    // delay (LowDelayTcpServer); 0 when that failed.
    quint16 listenOnLoopback();
    quint16 port() const { return m_port; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    quint16 m_port = 0;
};
