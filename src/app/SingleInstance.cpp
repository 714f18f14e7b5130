// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SingleInstance.h"

#include "AppLogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto tokenKey = "activation_token";
constexpr char answer[] = "ok";
// Between two looks at a lock whose copy did not answer: it may be quitting.
constexpr std::chrono::milliseconds retryWait = 100ms;

// The user's own runtime folder (private to the user, emptied at logout),
// else the temporary folder.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

// One name per user and data folder, short enough for a socket address
// whatever the folder's length.
QString socketName(const QString &dataFolder)
{
    const QByteArray digest = QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("ampwright-%1-%2.socket")
        .arg(::getuid())
        .arg(QString::fromLatin1(digest.toHex().left(16)));
}

// The folder as one name, however it was reached (through a link, with a
// trailing slash); made first, since only an existing folder has one.
QString canonicalFolder(const QString &folder)
{
    QDir().mkpath(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(canonicalFolder(dataFolder))
    , m_lockPath(QDir(m_dataFolder).filePath(QStringLiteral("Ampwright.lock")))
    , m_socketPath(QDir(socketFolder()).filePath(socketName(m_dataFolder)))
    , m_lock(m_lockPath)
{
    // The lock is held for as long as its copy runs, however long that is;
    // only a copy that is gone leaves a lock to take over.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::applicationDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

SingleInstance::Start SingleInstance::start(
    const QString &activationToken, std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    std::chrono::milliseconds wait = 0ms;
    for (;;) {
        if (m_lock.tryLock(wait)) {
            listen();
            return Start::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // Better a second copy than none at all.
            qCWarning(lcApp).noquote()
                << "the lock" << m_lockPath << "cannot be made: this start does not check for a running copy";
            return Start::First;
        }
        if (handOver(activationToken, deadline)) {
            qCInfo(lcApp,
                "Ampwright already runs on this data folder (process %lld): handed over to it, its "
                "window comes to the front",
                holder());
            return Start::HandedOver;
        }
        // The copy is still starting (it answers once its event loop runs) or
        // quitting (its lock goes with it): look again until the time is up.
        if (deadline.hasExpired()) {
            qCWarning(lcApp,
                "Ampwright already runs on this data folder (process %lld) but did not answer within "
                "%.1f s; this start ends.  If no Ampwright window shows, end that process.",
                holder(), double(patience.count()) / 1000);
            return Start::Unanswered;
        }
        wait = std::min<std::chrono::milliseconds>(
            retryWait, std::chrono::milliseconds(remainingMs(deadline)));
    }
}

void SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed: the lock says it is gone.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcApp).noquote() << "further starts cannot reach this one:" << m_server->errorString();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptStarts);
    // Once the event loop has ended nobody would answer: a further start
    // then waits for the lock instead.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, m_server.get(), &QLocalServer::close);
}

void SingleInstance::acceptStarts()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestSize) {
            qCWarning(lcApp) << "a request of a further start was too long: dropped";
            socket->abort();
        }
        return;
    }
    QJsonParseError error;
    const QJsonDocument request = QJsonDocument::fromJson(socket->readLine(maxRequestSize).trimmed(), &error);
    const QJsonValue token = request.object().value(QLatin1String(tokenKey));
    if (error.error != QJsonParseError::NoError || !request.isObject()
        || !(token.isString() || token.isUndefined())) {
        qCWarning(lcApp) << "a request of a further start was not understood: dropped";
        socket->abort();
        return;
    }
    qCInfo(lcApp) << "a further start on this data folder handed over: the main window comes to the front";
    emit activationRequested(token.toString());
    socket->write(QByteArray(answer) + '\n');
    socket->disconnectFromServer();
}

bool SingleInstance::handOver(const QString &activationToken, const QDeadlineTimer &deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    const QJsonObject request { { QLatin1String(tokenKey), activationToken } };
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    return socket.readLine().trimmed() == QByteArray(answer);
}

qint64 SingleInstance::holder() const
{
    qint64 pid = 0;
    QString hostName;
    QString application;
    return m_lock.getLockInfo(&pid, &hostName, &application) ? pid : 0;
}
