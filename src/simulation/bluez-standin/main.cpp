// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in of bluetoothd on a D-Bus bus of its own, with one simulated amp
// of each model, for running Ampwright's real Bluetooth stack with no radio.
// Prints the environment that points the application at it and serves until
// interrupted.
//
//   ampwright-bluez-standin [--no-adapter]
//
// With DBUS_SYSTEM_BUS_ADDRESS set it serves on that bus; without it, it
// starts a private bus of its own (never the machine's system bus).
// --no-adapter starts without an adapter, as a machine whose dongle is not
// plugged in yet; the control method PlugInAdapter adds it.
#include "BluezStandIn.h"
#include "PrivateDBusDaemon.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that everything is torn down
// in order (and a sanitizer sees the end of the program).
bool quitOnTerminationSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // QtBluetooth picks its Bluetooth LE backend by the release of the
    // program that owns "org.bluez", which it runs with --version.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << BluezStandIn::bluezVersion << '\n';
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    const bool withAdapter = !arguments.contains(QStringLiteral("--no-adapter"));
    if (arguments.size() > (withAdapter ? 0 : 1)) {
        err << "usage: ampwright-bluez-standin [--no-adapter]\n";
        return 2;
    }
    if (!quitOnTerminationSignals(app)) {
        err << "ampwright-bluez-standin: could not watch for termination signals\n";
        return 1;
    }

    PrivateDBusDaemon ownBus;
    QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (!ownBus.start()) {
            err << "ampwright-bluez-standin: " << ownBus.errorString() << '\n';
            return 1;
        }
        address = ownBus.address();
    }
    SystemClock clock;
    BluezStandIn standIn(address, clock, withAdapter);
    if (!standIn.start()) {
        err << "ampwright-bluez-standin: " << standIn.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "DBUS_SYSTEM_BUS_ADDRESS=" << address << '\n'
        << "BLUETOOTH_FORCE_DBUS_LE_VERSION=" << BluezStandIn::bluezVersion << '\n';
    for (const BluezStandIn::Amp &amp : BluezStandIn::defaultAmps())
        out << "# amp " << amp.address << " \"" << amp.name << "\"\n";
    out << "# control " << BluezStandIn::controlService << ' ' << BluezStandIn::controlPath << '\n';
    out.flush();
    const int code = app.exec();
    return code;
}
