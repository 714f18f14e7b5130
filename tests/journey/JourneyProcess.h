// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TemporaryHome.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One part of a journey run as a process of its own, so that what happens
// between two starts of the application really happens: the event loop ends,
// the quit path runs, the process goes, and the next start finds only what
// was written to the home and the keyring.
//
// The test program starts itself again with "--journey-phase <name>"; its
// main() sees the option (JourneyPhase::fromArguments) and runs that phase's
// test object instead of its own tests.  The child runs on the home given
// (XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point into it), talks to
// the services given (AMPWRIGHT_USER_API_BASE, AMPWRIGHT_CONTENT_API_BASE; no
// ZOZAV_* variable reaches it) and inherits everything else: the session bus
// and its keyring above all.  It tells what it saw through its exit code
// (QtTest's count of failures), its output and a JSON report.
//
//     JourneyProcess first(u"firstStart"_s, home);
//     first.setServices(standIn.userBaseUrl(), standIn.contentBaseUrl());
//     const JourneyProcess::Outcome outcome = first.run();
//     QVERIFY2(outcome.passed(), qPrintable(outcome.describe()));
//
// run() turns the event loop while the child runs, so a stand-in served from
// this process goes on answering.
class JourneyProcess
{
public:
    struct Outcome
    {
        bool started = false;
        bool finished = false; // ended on its own before the time ran out
        bool crashed = false;
        int exitCode = -1;
        QString output; // standard output and error, interleaved
        QJsonObject report; // empty when the child wrote none
        bool passed() const { return started && finished && !crashed && exitCode == 0; }
        // How it ended and the child's failures with their places, short
        // enough for a failure message.
        QString describe() const;
    };

    JourneyProcess(QString phase, const TemporaryHome &home);

    void setServices(const QUrl &userApiBase, const QUrl &contentApiBase);
    // A program the child runs under, with its arguments up to the child's
    // own command ("dbus-run-session", "--config-file=…", "--").
    void setLauncher(QStringList launcher) { m_launcher = std::move(launcher); }

    // Runs the child to its end; what it printed goes to this process's
    // standard error as well when it failed.
    Outcome run(int timeoutMs = 240000);

private:
    QString m_phase;
    QString m_home;
    QHash<QString, QString> m_homeVariables;
    QUrl m_userApiBase;
    QUrl m_contentApiBase;
    QStringList m_launcher;
};

// The child's side: which phase to run, on which home, where to report.
struct JourneyPhase
{
    static constexpr auto phaseOption = "--journey-phase";
    static constexpr auto homeOption = "--journey-home";
    static constexpr auto reportOption = "--journey-report";

    QString name;
    QString home;
    QString reportPath;
    // The arguments for QTest::qExec(): the program's name and whatever
    // followed the phase's own options.
    QStringList testArguments;

    // The phase that the command line asks for; nothing for the test
    // program's normal run.
    static std::optional<JourneyPhase> fromArguments(const QStringList &arguments);

    // The services the parent named.
    static QUrl userApiBase();
    static QUrl contentApiBase();

    // Writes the report for the parent; false (with a warning) when it cannot.
    bool writeReport(const QJsonObject &report) const;
};
