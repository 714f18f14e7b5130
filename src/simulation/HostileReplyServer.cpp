// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostileReplyServer.h"

#include "LowDelayTcpServer.h"

#include <QTcpSocket>

namespace {

// What the server keeps queued in a socket before it waits for the network:
// enough that the connection never runs dry.
constexpr qint64 queuedBytes = 1024 * 1024;
constexpr qint64 chunkBytes = 256 * 1024;

} // namespace

// Lives in the server's thread: the listener and its connections.
class HostileReplyServer::Worker final : public QObject
{
public:
    Worker(Behaviour behaviour, QByteArray body, QByteArray contentType, std::shared_ptr<Stats> stats)
        : m_behaviour(behaviour)
        , m_body(std::move(body))
        , m_contentType(std::move(contentType))
        , m_stats(std::move(stats))
        , m_chunk(chunkBytes, ' ')
    {
    }

    quint16 listen()
    {
        m_server = new LowDelayTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, answered] {
            *request += socket->readAll();
            if (*answered || !request->contains("\r\n\r\n"))
                return;
            *answered = true;
            m_stats->requests.fetch_add(1);
            answer(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\n";
        if (m_behaviour == Behaviour::Fixed)
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Counted as the operating system takes them, the head first.
        auto headLeft = std::make_shared<qint64>(head.size());
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, headLeft](qint64 written) {
            const qint64 head = qMin(*headLeft, written);
            *headLeft -= head;
            m_stats->bodyBytes.fetch_add(written - head);
            if (m_behaviour == Behaviour::Endless)
                topUp(socket);
            else if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        // The client hung up before the end: a reset, or a close while we wrote.
        const auto hungUp = [this, socket] {
            if (socket->property("hungUp").toBool()
                || (m_behaviour == Behaviour::Fixed && socket->bytesToWrite() == 0))
                return;
            socket->setProperty("hungUp", true);
            m_stats->hangUps.fetch_add(1);
        };
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, hungUp);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, hungUp);
        if (m_behaviour == Behaviour::Endless)
            topUp(socket);
        else
            socket->write(m_body);
    }

    void topUp(QTcpSocket *socket)
    {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < queuedBytes)
            socket->write(m_chunk);
    }

    Behaviour m_behaviour;
    QByteArray m_body;
    QByteArray m_contentType;
    std::shared_ptr<Stats> m_stats;
    QByteArray m_chunk;
    LowDelayTcpServer *m_server = nullptr;
};

HostileReplyServer::HostileReplyServer(Behaviour behaviour, QByteArray body, QByteArray contentType)
    : m_stats(std::make_shared<Stats>())
{
    m_thread.setObjectName(QStringLiteral("HostileReplyServer"));
    m_worker = new Worker(behaviour, std::move(body), std::move(contentType), m_stats);
    m_worker->moveToThread(&m_thread);
    // Everything of the server goes in its own thread, once its loop has stopped.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

HostileReplyServer::~HostileReplyServer()
{
    m_thread.quit();
    m_thread.wait();
}

std::unique_ptr<HostileReplyServer> HostileReplyServer::endless(QByteArray contentType)
{
    return std::unique_ptr<HostileReplyServer>(
        new HostileReplyServer(Behaviour::Endless, QByteArray(), std::move(contentType)));
}

std::unique_ptr<HostileReplyServer> HostileReplyServer::fixed(QByteArray body, QByteArray contentType)
{
    return std::unique_ptr<HostileReplyServer>(
        new HostileReplyServer(Behaviour::Fixed, std::move(body), std::move(contentType)));
}

QByteArray HostileReplyServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray HostileReplyServer::manySmallContainers(qsizetype bytes)
{
    static constexpr QByteArrayView element("[[[]]],");
    const qsizetype count = qMax<qsizetype>(1, (bytes - 2) / element.size());
    QByteArray json;
    json.reserve(count * element.size() + 2);
    json += '[';
    for (qsizetype i = 0; i < count; ++i)
        json += element;
    json[json.size() - 1] = ']';
    return json;
}
