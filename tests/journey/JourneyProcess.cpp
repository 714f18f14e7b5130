// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JourneyProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

// Names of the variables that carry the service base URLs to the child, where
// JourneyPhase::userApiBase and contentApiBase read them back.
constexpr auto userApiVariable = "AMPWRIGHT_USER_API_BASE";
constexpr auto contentApiVariable = "AMPWRIGHT_CONTENT_API_BASE";

} // namespace

// The first matching case names how the child ended, checked in order: not started, not finished,
// crashed, then the exit code.
QString JourneyProcess::Outcome::describe() const
{
    QString how;
    if (!started)
        how = QStringLiteral("the child could not be started");
    else if (!finished)
        how = QStringLiteral("the child did not end in time and was stopped");
    else if (crashed)
        how = QStringLiteral("the child crashed");
    else
        how = QStringLiteral("the child ended with exit code %1").arg(exitCode);
    // QtTest cuts a long message: only the lines that say what failed where.
    QStringList failures;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("FAIL!")) || trimmed.startsWith(QLatin1String("Loc:")))
            failures.append(trimmed);
    }
    // Output without FAIL! or Loc: lines falls back to its last eight lines; with only three
    // lines, mid(0) keeps all three.
    if (failures.isEmpty())
        failures = lines.mid(std::max<qsizetype>(0, lines.size() - 8));
    return how + QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
}

JourneyProcess::JourneyProcess(QString phase, const TemporaryHome &home)
    : m_phase(std::move(phase))
    , m_home(home.root())
    , m_homeVariables(home.variables())
{
}

// A default, invalid URL leaves its variable out of the child's environment.
void JourneyProcess::setServices(const QUrl &userApiBase, const QUrl &contentApiBase)
{
    m_userApiBase = userApiBase;
    m_contentApiBase = contentApiBase;
}

JourneyProcess::Outcome JourneyProcess::run(int timeoutMs)
{
    Outcome outcome;
    // The report lives in a temporary directory that is removed when run returns, so it is read
    // before returning.
    QTemporaryDir reports;
    const QString reportPath = reports.filePath(QStringLiteral("report.json"));

    // The parent's own variables (the session bus, the test session's
    // markers, the platform plugin), the home's, the services'; nothing of
    // the automatic sign-in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() is a list taken before the loop, so removing entries does not disturb the iteration.
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("ZOZAV_")))
            environment.remove(name);
    }
    // Home variables go in after the parent's and replace any variable of the same name.
    for (auto it = m_homeVariables.cbegin(); it != m_homeVariables.cend(); ++it)
        environment.insert(it.key(), it.value());
    if (m_userApiBase.isValid())
        environment.insert(QLatin1String(userApiVariable), m_userApiBase.toString());
    if (m_contentApiBase.isValid())
        environment.insert(QLatin1String(contentApiVariable), m_contentApiBase.toString());

    // The command begins with m_launcher's entries; when it holds none, takeFirst below makes this
    // test binary the program.
    QStringList command = m_launcher;
    // The child runs this same executable, and JourneyPhase::fromArguments there takes back the
    // phase, home and report options and keeps the rest as test arguments.
    command << QCoreApplication::applicationFilePath() << QLatin1String(JourneyPhase::phaseOption) << m_phase
            << QLatin1String(JourneyPhase::homeOption) << m_home << QLatin1String(JourneyPhase::reportOption)
            << reportPath;

    QProcess process;
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setProcessEnvironment(environment);
    // Merged channels put stdout and stderr into the one output that describe and the failure dump
    // read.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A child left behind by a test that died would hold the amp's home.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start();
    // A child that fails to start returns at once, with the process error as its output and no
    // report.
    outcome.started = process.waitForStarted(30000);
    if (!outcome.started) {
        outcome.output = process.errorString();
        return outcome;
    }
    // The event loop turns while the child runs: the services it talks to
    // may be served from this process.
    outcome.finished
        = QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // Past the timeout the child gets SIGTERM and 10 seconds, then SIGKILL and up to 10 more.
    if (!outcome.finished) {
        process.terminate();
        if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    outcome.output = QString::fromLocal8Bit(process.readAll());

    // A failed phase prints its whole output to stderr, since describe keeps only part of it.
    if (!outcome.passed()) {
        const QByteArray heading = "---- journey phase " + m_phase.toUtf8() + " ----\n";
        std::fputs(heading.constData(), stderr);
        std::fputs(outcome.output.toLocal8Bit().constData(), stderr);
        std::fputs("\n---- end of the phase ----\n", stderr);
    }

    // With no readable report the outcome keeps an empty object, and malformed JSON also gives an
    // empty object.
    QFile report(reportPath);
    if (report.open(QIODevice::ReadOnly))
        outcome.report = QJsonDocument::fromJson(report.readAll()).object();
    return outcome;
}

// For example, the arguments prog, phaseOption, a, homeOption, /h, -v2 give the name a, the home
// /h and the test arguments prog, -v2.
std::optional<JourneyPhase> JourneyPhase::fromArguments(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QLatin1String(phaseOption));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    JourneyPhase phase;
    phase.name = arguments.at(at + 1);
    phase.testArguments << arguments.value(0);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool ownOption = argument == QLatin1String(phaseOption) || argument == QLatin1String(homeOption)
            || argument == QLatin1String(reportOption);
        // An own option given last has no value and passes on as a test argument.
        if (ownOption && i + 1 < arguments.size()) {
            if (argument == QLatin1String(homeOption))
                phase.home = arguments.at(i + 1);
            else if (argument == QLatin1String(reportOption))
                phase.reportPath = arguments.at(i + 1);
            ++i;
            continue;
        }
        phase.testArguments << argument;
    }
    return phase;
}

QUrl JourneyPhase::userApiBase()
{
    return QUrl(qEnvironmentVariable(userApiVariable));
}

QUrl JourneyPhase::contentApiBase()
{
    return QUrl(qEnvironmentVariable(contentApiVariable));
}

bool JourneyPhase::writeReport(const QJsonObject &report) const
{
    // Without a report path there is nothing to write, which counts as success.
    if (reportPath.isEmpty())
        return true;
    QFile file(reportPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(report).toJson()) < 0) {
        qWarning().noquote() << "the report could not be written to" << reportPath << file.errorString();
        return false;
    }
    return true;
}
