// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// Ampwright runs once per user and data folder.  Two copies on one folder
// would undo each other's changes (each refreshes its lists only on its own
// writes) and both reach for the one amp; so a further start hands over to
// the running copy, which brings its main window to the front, and ends
// before it builds anything.
//
// The running copy holds a lock file in the data folder and listens on a
// local socket named after that folder, in the user's runtime folder.  A
// further start finds the lock held, connects, sends its activation token
// (XDG_ACTIVATION_TOKEN: a Wayland compositor lets a window come forward
// only with one) and waits for the copy to answer.  A lock left by a copy
// that was killed, or by one of an earlier boot, is taken over (QLockFile
// checks that its process still runs).  Another data folder (another
// XDG_DATA_HOME) is another copy's, and runs beside.
//
//     SingleInstance instance(SingleInstance::applicationDataFolder());
//     if (instance.start(token) != SingleInstance::Start::First)
//         return …;    // handed over, or nobody answered
//     connect(&instance, &SingleInstance::activationRequested, …);
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        // This process is the copy of the data folder: it runs.
        First,
        // The running copy took the request: this start ends.
        HandedOver,
        // A copy holds the folder but did not answer in time.
        Unanswered,
    };

    // How long a further start waits for the running copy, which answers
    // once its event loop runs (a copy still starting takes a moment).
    static constexpr std::chrono::milliseconds defaultPatience { 10000 };
    // The largest request a running copy reads.
    static constexpr qint64 maxRequestSize = 4096;

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The folder the application keeps its data in (call after the
    // application's identity is set).
    static QString applicationDataFolder();

    // Takes the data folder for this process, or hands `activationToken`
    // over to the copy that holds it.  The first copy listens from here on,
    // until the event loop ends.
    Start start(const QString &activationToken, std::chrono::milliseconds patience = defaultPatience);

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    // A further start handed over (on the running copy, from its event loop).
    void activationRequested(const QString &activationToken);

private:
    void listen();
    void acceptStarts();
    void readRequest(QLocalSocket *socket);
    bool handOver(const QString &activationToken, const QDeadlineTimer &deadline) const;
    qint64 holder() const;

    QString m_dataFolder;
    QString m_lockPath;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
