// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrivateDBusDaemon.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

PrivateDBusDaemon::~PrivateDBusDaemon()
{
    stop();
}

void PrivateDBusDaemon::endWithThisProcess(QProcess &process)
{
    // The lambda runs in the child between fork and exec. Linux then sends the child SIGTERM when
    // its parent dies.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool PrivateDBusDaemon::start(int timeoutMs)
{
    m_error.clear();
    m_address.clear();
    m_process.setProgram(QStringLiteral("dbus-daemon"));
    // --print-address=1 makes the daemon write its address on standard output, which is read
    // below; its error output is passed through to this process's.
    m_process.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1") });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(m_process);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: %1").arg(m_process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    // Waits for a whole line, since the address can come in pieces.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning
            || !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // The line can arrive together with the exit or with the deadline, so it is checked
            // once more before giving up.
            if (m_process.canReadLine())
                break;
            m_error = QStringLiteral("dbus-daemon did not tell its address");
            stop();
            return false;
        }
    }
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    return true;
}

void PrivateDBusDaemon::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Asks first with SIGTERM; after 10 s it kills the daemon and waits up to 10 s more.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}
