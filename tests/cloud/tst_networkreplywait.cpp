// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The wait for one network reply: how it ends when the reply finishes, when
// its owner gives it up as it goes, and when the network manager deletes the
// reply first; a wait given up never resumes its task inside the call that
// gave up, and always resumes it in the end.
#include "NetworkReplyWait.h"
#include "PostedWorkDrain.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// A loopback HTTP server that answers every request with "ok" or holds
// every request unanswered, keeping its connections open.
class LoopbackServer final : public QObject
{
public:
    explicit LoopbackServer(bool answers)
        : m_answers(answers)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++requests;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (m_answers)
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

    int requests = 0;

private:
    QTcpServer m_server;
    bool m_answers;
};

// One request on loopback: the server (answering or holding every request),
// a network manager and the request's reply, owned as a task owns it.
struct LoopbackRequest
{
    explicit LoopbackRequest(bool answers)
        : server(answers)
    {
    }

    // Starts the server and sends the request: false when the server
    // cannot listen.
    bool send()
    {
        if (!server.listen())
            return false;
        reply = std::make_unique<OwnedNetworkReply>(network->get(QNetworkRequest(server.url())));
        return true;
    }

    LoopbackServer server;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<OwnedNetworkReply> reply;
};

// What the waiting task saw.
struct Probe
{
    std::optional<ReplyWaitEnd> end;
    bool ended = false;
};

// Marks the task's end as its frame's locals go.
struct EndMark
{
    std::shared_ptr<Probe> probe;
    ~EndMark() { probe->ended = true; }
};

QCoro::Task<void> waitFor(NetworkReplyWait wait, std::shared_ptr<Probe> probe)
{
    EndMark mark { probe };
    probe->end = co_await wait;
}

QString endName(const std::optional<ReplyWaitEnd> &end)
{
    if (!end)
        return QStringLiteral("none");
    return *end == ReplyWaitEnd::Finished ? QStringLiteral("finished") : QStringLiteral("abandoned");
}

} // namespace

class TestNetworkReplyWait : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QVERIFY(PostedWorkDrain::drain());
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void finishedReplyResumesInsideItsSignal()
    {
        LoopbackRequest request(true);
        QVERIFY(request.send());
        QNetworkReply *reply = request.reply->get();
        NetworkReplyWaits owner;
        auto probe = std::make_shared<Probe>();
        QCoro::Task<void> task = waitFor(owner.track(reply), probe);
        QCOMPARE(owner.waiting(), 1);
        // Connected after the wait's own slot, so it runs right after it.
        bool endedInsideFinished = false;
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [&] { endedInsideFinished = probe->ended; },
            Qt::DirectConnection);

        QTRY_VERIFY(probe->ended);
        QCOMPARE(endName(probe->end), QStringLiteral("finished"));
        QCOMPARE(reply->readAll(), QByteArray("ok"));
        QCOMPARE(owner.waiting(), 0);
        // The task had ended by the time the signal's next slot ran.
        QVERIFY(endedInsideFinished);
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    // A task whose reply is given up resumes later, never inside the call
    // that gave up (an owner's destructor), and then always.
    void givenUpWaitsResumeLater_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("owner goes") << "owner goes";
        QTest::newRow("owner abandons all") << "owner abandons all";
        QTest::newRow("one wait abandoned") << "one wait abandoned";
        QTest::newRow("network manager goes") << "network manager goes";
        QTest::newRow("reply deleted") << "reply deleted";
    }

    void givenUpWaitsResumeLater()
    {
        QFETCH(QString, how);
        LoopbackRequest request(false);
        QVERIFY(request.send());
        auto owner = std::make_unique<NetworkReplyWaits>();
        const QPointer<QNetworkReply> watched(request.reply->get());
        auto probe = std::make_shared<Probe>();
        const NetworkReplyWait wait = owner->track(request.reply->get());
        QCoro::Task<void> task = waitFor(wait, probe);
        QTRY_COMPARE(request.server.requests, 1);
        QTest::qWait(20);
        QVERIFY2(!probe->ended, "the reply is held");
        QVERIFY(wait.isWaiting());

        if (how == QLatin1String("owner goes"))
            owner.reset();
        else if (how == QLatin1String("owner abandons all"))
            owner->abandonAll();
        else if (how == QLatin1String("one wait abandoned"))
            wait.abandon();
        else if (how == QLatin1String("network manager goes"))
            request.network.reset();
        else if (how == QLatin1String("reply deleted"))
            delete watched.data();

        QVERIFY2(!probe->ended, "not inside the call that gave up");
        QVERIFY(!wait.isWaiting());
        QCOMPARE(PostedWorkDrain::pending(), 1);
        if (watched) {
            // Given up by its owner: aborted, not left running.
            QVERIFY(watched->isFinished());
            QCOMPARE(watched->error(), QNetworkReply::OperationCanceledError);
        }

        QVERIFY(PostedWorkDrain::drain());
        QVERIFY(probe->ended);
        QCOMPARE(endName(probe->end), QStringLiteral("abandoned"));
        // The task's reply goes with it, whoever deleted it first.
        request.reply.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
    }

    void givenUpWaitResumesOnTheNextTurnWithoutADrain()
    {
        LoopbackRequest request(false);
        QVERIFY(request.send());
        auto owner = std::make_unique<NetworkReplyWaits>();
        auto probe = std::make_shared<Probe>();
        QCoro::Task<void> task = waitFor(owner->track(request.reply->get()), probe);
        owner.reset();
        QVERIFY(!probe->ended);
        QTRY_VERIFY(probe->ended);
        QCOMPARE(endName(probe->end), QStringLiteral("abandoned"));
    }

    void waitGivenUpBeforeItIsAwaitedEndsAtOnce()
    {
        LoopbackRequest request(false);
        QVERIFY(request.send());
        const NetworkReplyWait wait(request.reply->get());
        wait.abandon();
        QCOMPARE(request.reply->get()->error(), QNetworkReply::OperationCanceledError);
        auto probe = std::make_shared<Probe>();
        QCoro::Task<void> task = waitFor(wait, probe);
        QVERIFY(probe->ended);
        QCOMPARE(endName(probe->end), QStringLiteral("abandoned"));
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void endedWaitsAreNotAbandonedAgain()
    {
        LoopbackRequest request(true);
        QVERIFY(request.send());
        NetworkReplyWaits owner;
        auto probe = std::make_shared<Probe>();
        QCoro::Task<void> task = waitFor(owner.track(request.reply->get()), probe);
        QTRY_VERIFY(probe->ended);
        owner.abandonAll();
        QCOMPARE(endName(probe->end), QStringLiteral("finished"));
        QCOMPARE(request.reply->get()->error(), QNetworkReply::NoError);
        QCOMPARE(PostedWorkDrain::pending(), 0);
    }

    void ownedReplyIsAbortedAndDeletedWhenItGoes()
    {
        LoopbackRequest request(false);
        QVERIFY(request.send());
        const QPointer<QNetworkReply> watched(request.reply->get());
        QTRY_COMPARE(request.server.requests, 1);
        bool finishedSeen = false;
        QObject::connect(watched.data(), &QNetworkReply::finished, [&] { finishedSeen = true; });
        request.reply.reset();
        // Disconnected before the abort: nobody hears of a reply its task left.
        QVERIFY(!finishedSeen);
        QVERIFY(watched);
        QVERIFY(watched->isFinished());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);

        // One the network already deleted is only forgotten.
        auto orphan = std::make_unique<OwnedNetworkReply>(
            request.network->get(QNetworkRequest(request.server.url())));
        delete orphan->get();
        QVERIFY(!*orphan);
        orphan.reset();
    }
};

QTEST_GUILESS_MAIN(TestNetworkReplyWait)
#include "tst_networkreplywait.moc"
