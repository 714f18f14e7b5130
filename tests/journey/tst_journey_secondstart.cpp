// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ampwright started twice on one data folder, each start the real program in
// a process of its own: the further start hands over to the running copy,
// which brings its window to the front, and ends at once with success,
// having built nothing; a copy killed outright leaves nothing that keeps the
// next start from running.
//
// The copies run on the simulated amps, against services that are not there
// and without a session bus, so nothing of theirs reaches the suite's
// keyring or the network.
#include "SingleInstance.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// Generous for a start under the sanitizers.
constexpr int startTimeoutMs = 120000;
// A further start ends long before this.
constexpr int endTimeoutMs = 60000;

const QString windowShown = u"first frame of the main window"_s;
const QString cameForward
    = u"a further start on this data folder handed over: the main window comes to the front"_s;

// The folder Ampwright keeps its data in, in `home`.
QString dataFolder(const TemporaryHome &home)
{
    return home.dataHome() + u"/Ampwright/Ampwright"_s;
}

// One start of the real program on `home`, its output gathered.
class Copy
{
public:
    explicit Copy(const TemporaryHome &home, const QString &activationToken = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (name.startsWith(u"ZOZAV_"_s))
                environment.remove(name);
        }
        environment.remove(u"XDG_ACTIVATION_TOKEN"_s);
        if (!activationToken.isEmpty())
            environment.insert(u"XDG_ACTIVATION_TOKEN"_s, activationToken);
        const QHash<QString, QString> homeVariables = home.variables();
        for (auto it = homeVariables.cbegin(); it != homeVariables.cend(); ++it)
            environment.insert(it.key(), it.value());
        // Nobody listens on the discard port.
        environment.insert(u"AMPWRIGHT_USER_API_BASE"_s, u"http://127.0.0.1:9"_s);
        environment.insert(u"AMPWRIGHT_CONTENT_API_BASE"_s, u"http://127.0.0.1:9"_s);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.root() + u"/no-bus"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

        m_process.setProgram(QStringLiteral(AMPWRIGHT_EXECUTABLE));
        m_process.setArguments({ u"--simulated-amp"_s });
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.start();
    }

    ~Copy()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString output() const { return QString::fromLocal8Bit(m_output); }

    // The event loop turns while it waits: a running copy served from this
    // process answers.
    bool waitForOutput(const QString &text, int timeoutMs = startTimeoutMs)
    {
        return QTest::qWaitFor([&] { return output().contains(text) || !running(); }, timeoutMs)
            && output().contains(text);
    }
    bool waitForEnd(int timeoutMs = endTimeoutMs)
    {
        return QTest::qWaitFor([&] { return !running(); }, timeoutMs);
    }
    bool endedWell() const
    {
        return !running() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // SIGTERM: the copy quits through its event loop.
    void terminate() { m_process.terminate(); }
    // SIGKILL: the copy is gone without a word, its lock left behind.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QString handedOverTo(const Copy &running)
{
    return u"Ampwright already runs on this data folder (process %1): handed over to it"_s.arg(running.pid());
}

} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void aFurtherStartBringsTheRunningCopyForward()
    {
        TemporaryHome home;
        Copy first(home);
        QVERIFY2(first.waitForOutput(windowShown), qPrintable(first.output()));

        Copy further(home, u"token-of-the-further-start"_s);
        QVERIFY2(further.waitForEnd(), qPrintable(further.output()));
        QVERIFY2(further.endedWell(), qPrintable(further.output()));
        QVERIFY2(further.output().contains(handedOverTo(first)), qPrintable(further.output()));
        QVERIFY(!further.output().contains(windowShown));

        QVERIFY2(first.waitForOutput(cameForward), qPrintable(first.output()));
        QVERIFY(first.running());
        first.terminate();
        QVERIFY(first.waitForEnd());
        QVERIFY2(first.endedWell(), qPrintable(first.output()));
        QVERIFY(!QFile::exists(dataFolder(home) + u"/Ampwright.lock"_s));
    }

    void aKilledCopyLeavesNothingThatBlocks()
    {
        TemporaryHome home;
        const QString lock = dataFolder(home) + u"/Ampwright.lock"_s;
        {
            Copy killed(home);
            QVERIFY2(killed.waitForOutput(windowShown), qPrintable(killed.output()));
            killed.kill();
        }
        QVERIFY(QFile::exists(lock));

        // The next start runs as if nothing were there...
        Copy next(home);
        QVERIFY2(next.waitForOutput(windowShown), qPrintable(next.output()));
        QVERIFY(!next.output().contains(u"already runs"_s));
        // ...and is the copy the start after it hands over to.
        Copy further(home);
        QVERIFY2(further.waitForEnd(), qPrintable(further.output()));
        QVERIFY2(further.endedWell(), qPrintable(further.output()));
        QVERIFY2(further.output().contains(handedOverTo(next)), qPrintable(further.output()));
        QVERIFY2(next.waitForOutput(cameForward), qPrintable(next.output()));

        next.terminate();
        QVERIFY(next.waitForEnd());
        QVERIFY2(next.endedWell(), qPrintable(next.output()));
        QVERIFY(!QFile::exists(lock));
    }

    // This process is the running copy: what the further start hands over,
    // and that it ends having made nothing in the home.
    void aFurtherStartHandsItsTokenOverAndBuildsNothing()
    {
        TemporaryHome home;
        SingleInstance running(dataFolder(home));
        QCOMPARE(running.start({}), SingleInstance::Start::First);
        QSignalSpy requested(&running, &SingleInstance::activationRequested);

        Copy further(home, u"token-42"_s);
        QVERIFY2(further.waitForEnd(), qPrintable(further.output()));
        QVERIFY2(further.endedWell(), qPrintable(further.output()));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), u"token-42"_s);

        // No saved tones opened, no logs, no settings, no caches (neither
        // pictures nor compiled QML).
        QCOMPARE(QDir(dataFolder(home)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { u"Ampwright.lock"_s });
        QVERIFY(!QFile::exists(home.configHome() + u"/Ampwright"_s));
        QVERIFY(!QFile::exists(home.cacheHome() + u"/Ampwright"_s));

        // A start without a token hands over an empty one.
        Copy plain(home);
        QVERIFY2(plain.waitForEnd(), qPrintable(plain.output()));
        QVERIFY2(plain.endedWell(), qPrintable(plain.output()));
        QCOMPARE(requested.count(), 2);
        QCOMPARE(requested.at(1).at(0).toString(), QString());
    }
};

QTEST_MAIN(TestSecondStart)
#include "tst_journey_secondstart.moc"
