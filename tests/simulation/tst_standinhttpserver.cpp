// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stand-in's HTTP server sends every reply as soon as it is written.
#include "StandInHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

class TestStandInHttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A reply goes out in two writes (head, then body); with Nagle's
    // algorithm on, the body would wait for the client's delayed
    // acknowledgement of the head.
    void servedConnectionsSendWithoutDelay()
    {
        StandInHttpServer server([](const StandInRequest &, std::shared_ptr<StandInReply> reply) {
            reply->write(200, "served", "text/plain");
        });
        const quint16 port = server.listenOnLoopback();
        QVERIFY(port != 0);
        QCOMPARE(server.port(), port);

        QNetworkAccessManager network;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/listing").arg(port));
        // Two requests at once: two connections.
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        replies.emplace_back(network.get(QNetworkRequest(url)));
        replies.emplace_back(network.get(QNetworkRequest(url)));
        for (const auto &reply : replies) {
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray("served"));
        }

        const QList<QTcpServer *> listeners = server.servers();
        QCOMPARE(listeners.size(), 1);
        const QList<QTcpSocket *> connections = listeners.first()->findChildren<QTcpSocket *>();
        QVERIFY(!connections.isEmpty());
        for (QTcpSocket *connection : connections) {
            QCOMPARE(connection->state(), QAbstractSocket::ConnectedState);
            QCOMPARE(connection->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestStandInHttpServer)
#include "tst_standinhttpserver.moc"
