// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BluezStandInTimings.h"
#include "PrivateDBusDaemon.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The BlueZ stand-in program on a private bus, started by a test or a
// benchmark for its own process: the bus first, then the stand-in on it.
// Both end with this object (and with this process, should it die first).
// The control calls go to the stand-in's control object over a connection
// of this object's own, and wait for their answer.
class BluezStandInProcess
{
public:
    // `program`: the path of ampwright-bluez-standin.
    explicit BluezStandInProcess(QString program);
    ~BluezStandInProcess();
    BluezStandInProcess(const BluezStandInProcess &) = delete;
    BluezStandInProcess &operator=(const BluezStandInProcess &) = delete;

    // Starts the bus and the stand-in and waits, at most `timeoutMs`, until
    // it serves.  False with errorString() set when it could not.
    bool start(const QStringList &arguments = {}, int timeoutMs = 60000);
    const QString &errorString() const { return m_error; }
    const QString &busAddress() const { return m_bus.address(); }

    // Points this process's QtBluetooth at the stand-in: the system bus is
    // the private one, and (with `forceDBusBackend`) the D-Bus backend is
    // used for Bluetooth LE whatever bluetoothd release QtBluetooth detects.
    // Call before the first QtBluetooth object (QtBluetooth keeps its bus and
    // its backend for the life of the process).
    void pointThisProcessAtIt(bool forceDBusBackend = true) const;

    // Stops the stand-in and answers its exit code (a sanitizer's report
    // makes it non-zero); none when it had to be killed.
    std::optional<int> stop();
    // What the stand-in wrote to its error output.
    QByteArray errorOutput();

    // --- Control calls; false (with errorString()) when refused ---
    bool setPowered(bool powered);
    bool plugInAdapter();
    bool removeAdapter();
    // The daemon vanishes from the bus without a word, and comes back.
    bool stopDaemon();
    bool startDaemon();
    bool setTimings(const BluezStandInTimings &timings);
    // Off: the amp's link drops and it stops advertising.
    bool switchAmp(const QString &address, bool on);
    // bluetoothd knows the amp from an earlier session.
    bool remember(const QString &address);
    // The largest MTU the amp takes.
    bool setMtu(const QString &address, int mtu);
    // "ServicesResolved" comes `delay` seconds before the GATT objects, on
    // the next `links` links (every one when negative).
    bool lateAttributes(const QString &address, double delay, int links = -1);
    // The next `count` write commands are refused (a negative count: all).
    bool refuseWrites(const QString &address, int count);
    bool dropLink(const QString &address);
    // As bluetoothd refuses an amp that did not answer in time.
    bool refuseConnects(const QString &address, int count);
    // With this D-Bus error; a negative count refuses for good.
    bool refuseConnectsWith(const QString &address, int count, const QString &error, const QString &text);
    // See SimulatedFault; `cmd` and `sub` -1 match every message.
    bool addFault(const QString &address, const QString &kind, const QString &direction, int cmd = -1,
        int sub = -1, int skip = 0, int count = 1, double delay = 0.5);
    bool clearRecords(const QString &address);
    // The amp's current tone as JSON; empty when the call failed.
    QByteArray currentTone(const QString &address);
    QString serialNumber(const QString &address);
    QStringList issues(const QString &address);
    QStringList requests(const QString &address);

private:
    std::optional<QVariantList> call(const QString &method, const QVariantList &arguments);

    QString m_program;
    PrivateDBusDaemon m_bus;
    QProcess m_process;
    QString m_connectionName;
    QByteArray m_errorOutput;
    QString m_error;
};
