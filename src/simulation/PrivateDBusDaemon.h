// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>

// A dbus-daemon of our own (the session configuration: open to this user
// only), for a stand-in that must not meet the real system bus.  It lives as
// long as this object, and ends with this process should that die first.
class PrivateDBusDaemon
{
public:
    PrivateDBusDaemon() = default;
    ~PrivateDBusDaemon();
    PrivateDBusDaemon(const PrivateDBusDaemon &) = delete;
    PrivateDBusDaemon &operator=(const PrivateDBusDaemon &) = delete;

    // Starts the daemon and waits, at most `timeoutMs`, until it tells its
    // address.  False with errorString() set when it could not.
    bool start(int timeoutMs = 30000);
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Where to connect to it ("unix:path=…,guid=…").
    const QString &address() const { return m_address; }
    const QString &errorString() const { return m_error; }

    // Makes a child started through `process` end when this process ends.
    static void endWithThisProcess(QProcess &process);

private:
    QProcess m_process;
    QString m_address;
    QString m_error;
};
