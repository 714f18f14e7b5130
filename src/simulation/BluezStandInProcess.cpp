// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BluezStandInProcess.h"

#include "BluezStandIn.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QUuid>

// The control connection's name carries a fresh UUID, so each instance has its own named
// connection.
BluezStandInProcess::BluezStandInProcess(QString program)
    : m_program(std::move(program))
    , m_connectionName(
          QStringLiteral("ampwright-bluez-standin-control-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

// The process and the bus are stopped before the named connection is dropped.
BluezStandInProcess::~BluezStandInProcess()
{
    stop();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool BluezStandInProcess::start(const QStringList &arguments, int timeoutMs)
{
    // One deadline covers starting the bus, starting the program and waiting for it to serve, so
    // timeoutMs bounds the whole start.
    const QDeadlineTimer deadline(timeoutMs);
    // The private bus comes first because the child's environment gets its address as the system
    // bus.
    if (!m_bus.start(timeoutMs)) {
        m_error = m_bus.errorString();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    PrivateDBusDaemon::endWithThisProcess(m_process);
    m_process.start();
    if (!m_process.waitForStarted(int(deadline.remainingTime()))) {
        m_error = QStringLiteral("%1 did not start: %2").arg(m_program, m_process.errorString());
        return false;
    }
    // It tells the variables once it serves; the last one ends the list.
    const QByteArray last = QByteArrayLiteral("BLUETOOTH_FORCE_DBUS_LE_VERSION=");
    QByteArray output;
    // Reads stdout until the marker has come and the output ends in a newline, so the marker's
    // whole line has arrived, not just part of it.
    while (!output.contains(last) || !output.endsWith('\n')) {
        // On exit, an expired deadline or no output in time, the output gets one last read, since
        // the final line may have just come. If the marker line is still missing, stderr goes into
        // the error text. Each wait lasts at least 1 ms, so it is never passed 0.
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()
            || !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            output += m_process.readAllStandardOutput();
            if (output.contains(last) && output.endsWith('\n'))
                break;
            m_errorOutput += m_process.readAllStandardError();
            m_error = QStringLiteral("the stand-in did not start serving: %1")
                          .arg(QString::fromUtf8(m_errorOutput).trimmed());
            return false;
        }
        output += m_process.readAllStandardOutput();
    }
    QDBusConnection control = QDBusConnection::connectToBus(m_bus.address(), m_connectionName);
    if (!control.isConnected()) {
        m_error = QStringLiteral("no connection to the private bus: %1").arg(control.lastError().message());
        return false;
    }
    return true;
}

// Sets the variables in this process's own environment, so clients created here afterwards use the
// private bus. Without forceDBusBackend the version variable is unset, so a value from an earlier
// call does not linger.
void BluezStandInProcess::pointThisProcessAtIt(bool forceDBusBackend) const
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
    if (forceDBusBackend)
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", BluezStandIn::bluezVersion);
    else
        qunsetenv("BLUETOOTH_FORCE_DBUS_LE_VERSION");
}

std::optional<int> BluezStandInProcess::stop()
{
    std::optional<int> code;
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit) {
            code = m_process.exitCode();
        } else {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    } else if (m_process.exitStatus() == QProcess::NormalExit) {
        code = m_process.exitCode();
    }
    // Stderr is collected after the end, so errorOutput() still has the last messages. The bus
    // stops last.
    m_errorOutput += m_process.readAllStandardError();
    m_bus.stop();
    return code;
}

// Stderr accumulates: each call appends what came since the last one, so earlier output is kept.
QByteArray BluezStandInProcess::errorOutput()
{
    m_errorOutput += m_process.readAllStandardError();
    return m_errorOutput;
}

std::optional<QVariantList> BluezStandInProcess::call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(BluezStandIn::controlService),
        QLatin1String(BluezStandIn::controlPath), QLatin1String(BluezStandIn::controlInterface), method);
    message.setArguments(arguments);
    // A blocking call with a 30 s timeout. An error reply or a timeout leaves the method, error
    // name and text in m_error and returns no value.
    const QDBusMessage answer = QDBusConnection(m_connectionName).call(message, QDBus::Block, 30000);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("%1: %2 %3").arg(method, answer.errorName(), answer.errorMessage());
        return std::nullopt;
    }
    return answer.arguments();
}

// Each wrapper below sends its arguments positionally and reports only whether a reply came.
bool BluezStandInProcess::setPowered(bool powered)
{
    return call(QStringLiteral("SetPowered"), { powered }).has_value();
}

bool BluezStandInProcess::plugInAdapter()
{
    return call(QStringLiteral("PlugInAdapter"), {}).has_value();
}

bool BluezStandInProcess::dropLink(const QString &address)
{
    return call(QStringLiteral("DropLink"), { address }).has_value();
}

bool BluezStandInProcess::refuseConnects(const QString &address, int count)
{
    return call(QStringLiteral("RefuseConnects"), { address, count }).has_value();
}

bool BluezStandInProcess::addFault(const QString &address, const QString &kind, const QString &direction,
    int cmd, int sub, int skip, int count, double delay)
{
    return call(QStringLiteral("AddFault"), { address, kind, direction, cmd, sub, skip, count, delay })
        .has_value();
}

bool BluezStandInProcess::clearRecords(const QString &address)
{
    return call(QStringLiteral("ClearRecords"), { address }).has_value();
}

QByteArray BluezStandInProcess::currentTone(const QString &address)
{
    const auto answer = call(QStringLiteral("CurrentTone"), { address });
    // An empty array stands for a failed call; m_error then holds the reason.
    return answer ? answer->value(0).toString().toUtf8() : QByteArray();
}

QString BluezStandInProcess::serialNumber(const QString &address)
{
    const auto answer = call(QStringLiteral("SerialNumber"), { address });
    return answer ? answer->value(0).toString() : QString();
}

QStringList BluezStandInProcess::issues(const QString &address)
{
    const auto answer = call(QStringLiteral("Issues"), { address });
    // On a failed call the error text comes back as the only issue, so a failed query does not
    // read as no issues at all.
    return answer ? answer->value(0).toStringList() : QStringList { m_error };
}

QStringList BluezStandInProcess::requests(const QString &address)
{
    const auto answer = call(QStringLiteral("Requests"), { address });
    return answer ? answer->value(0).toStringList() : QStringList();
}

bool BluezStandInProcess::removeAdapter()
{
    return call(QStringLiteral("RemoveAdapter"), {}).has_value();
}

bool BluezStandInProcess::stopDaemon()
{
    return call(QStringLiteral("StopDaemon"), {}).has_value();
}

bool BluezStandInProcess::startDaemon()
{
    return call(QStringLiteral("StartDaemon"), {}).has_value();
}

bool BluezStandInProcess::setTimings(const BluezStandInTimings &timings)
{
    // D-Bus arguments are positional, so the order of the five timings is part of the call.
    return call(QStringLiteral("SetTimings"),
        { timings.sighting, timings.connect, timings.resolve, timings.outOfRange, timings.temporary })
        .has_value();
}

bool BluezStandInProcess::switchAmp(const QString &address, bool on)
{
    return call(QStringLiteral("SwitchAmp"), { address, on }).has_value();
}

bool BluezStandInProcess::remember(const QString &address)
{
    return call(QStringLiteral("Remember"), { address }).has_value();
}

bool BluezStandInProcess::setMtu(const QString &address, int mtu)
{
    return call(QStringLiteral("SetMtu"), { address, mtu }).has_value();
}

bool BluezStandInProcess::lateAttributes(const QString &address, double delay, int links)
{
    // A negative links leaves the count out of the call rather than sending it.
    if (links < 0)
        return call(QStringLiteral("LateAttributes"), { address, delay }).has_value();
    return call(QStringLiteral("LateAttributes"), { address, delay, links }).has_value();
}

bool BluezStandInProcess::refuseWrites(const QString &address, int count)
{
    return call(QStringLiteral("RefuseWrites"), { address, count }).has_value();
}

bool BluezStandInProcess::refuseConnectsWith(
    const QString &address, int count, const QString &error, const QString &text)
{
    return call(QStringLiteral("RefuseConnectsWith"), { address, count, error, text }).has_value();
}
