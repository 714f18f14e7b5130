// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one running copy per user and data folder, within one process: each
// data folder has a copy of its own however it is spelled, a further start
// that gets no answer ends all the same (and its request still arrives), and
// a request that is not understood is dropped without harm.  Starts in real
// processes: tests/journey/tst_journey_secondstart.cpp.
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What a further start's socket hears back, the request written raw.
QByteArray answerTo(const QString &socketPath, const QByteArray &request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(request);
    // The running copy answers from this thread's event loop, or drops it.
    const bool heard = QTest::qWaitFor(
        [&socket] { return socket.canReadLine() || socket.state() != QLocalSocket::ConnectedState; }, 10000);
    return heard ? socket.readAll() : QByteArray("no answer");
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void eachDataFolderHasACopyOfItsOwn()
    {
        QTemporaryDir homes;
        const QString first = homes.filePath(u"first/data"_s);
        const QString second = homes.filePath(u"second/data"_s);
        SingleInstance a(first);
        SingleInstance b(second);
        QCOMPARE(a.start({}), SingleInstance::Start::First);
        QCOMPARE(b.start({}), SingleInstance::Start::First);
        QVERIFY(a.socketPath() != b.socketPath());
        QVERIFY(QFile::exists(a.lockPath()));
        QVERIFY(QFile::exists(b.lockPath()));

        // One folder however it is reached: through a link, with a slash.
        const QString link = homes.filePath(u"link"_s);
        QVERIFY(QFile::link(first, link));
        for (const QString &spelling : { link, first + u"/"_s, homes.filePath(u"first/./data/../data"_s) }) {
            const SingleInstance again(spelling);
            QCOMPARE(again.lockPath(), a.lockPath());
            QCOMPARE(again.socketPath(), a.socketPath());
        }
    }

    void aStartThatGetsNoAnswerEndsAndItsRequestStillArrives()
    {
        QTemporaryDir home;
        SingleInstance running(home.path());
        QCOMPARE(running.start({}), SingleInstance::Start::First);
        QSignalSpy requested(&running, &SingleInstance::activationRequested);

        // The running copy's event loop is this thread's, busy with the
        // further start: nobody answers it.
        SingleInstance further(home.path());
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                u"^Ampwright already runs on this data folder "
                u"\\(process %1\\) but did not answer"_s.arg(QCoreApplication::applicationPid())));
        QCOMPARE(further.start(u"token-1"_s, 300ms), SingleInstance::Start::Unanswered);
        QVERIFY(QFile::exists(running.lockPath()));

        // Once its loop turns, the copy comes forward for it all the same.
        QTest::ignoreMessage(QtInfoMsg,
            "a further start on this data folder handed over: the main window comes "
            "to the front");
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), u"token-1"_s);
    }

    void aRequestThatIsNotUnderstoodIsDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("warning");
        const QString notUnderstood = u"a request of a further start was not understood: dropped"_s;
        QTest::newRow("not JSON") << QByteArray("activate\n") << notUnderstood;
        QTest::newRow("not an object") << QByteArray("[\"token\"]\n") << notUnderstood;
        QTest::newRow("a token that is no text") << QByteArray("{\"activation_token\":7}\n") << notUnderstood;
        QTest::newRow("no end of line in sight") << QByteArray(SingleInstance::maxRequestSize + 1, 'x')
                                                 << u"a request of a further start was too long: dropped"_s;
    }

    void aRequestThatIsNotUnderstoodIsDropped()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, warning);
        QTemporaryDir home;
        SingleInstance running(home.path());
        QCOMPARE(running.start({}), SingleInstance::Start::First);
        QSignalSpy requested(&running, &SingleInstance::activationRequested);

        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
        QCOMPARE(answerTo(running.socketPath(), request), QByteArray());
        QCOMPARE(requested.count(), 0);

        // The copy carries on: the next start is answered.
        QTest::ignoreMessage(QtInfoMsg,
            "a further start on this data folder handed over: the main window comes "
            "to the front");
        QCOMPARE(answerTo(running.socketPath(), "{\"activation_token\":\"token-2\"}\n"), QByteArray("ok\n"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), u"token-2"_s);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
