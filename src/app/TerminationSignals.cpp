// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TerminationSignals.h"

#include "AppLogging.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The constructor installs forwardSignal for each of these, and the destructor restores them in
// the same index order that Previous::actions mirrors.
constexpr int watchedSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The write end for the handler; -1 while nobody watches.
volatile sig_atomic_t writeEnd = -1;

extern "C" void forwardSignal(int signalNumber)
{
    const int fd = writeEnd;
    if (fd < 0)
        return;
    // Only one byte of the number travels through the socket; these three signal numbers all fit
    // in it.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing can be done about a full pipe inside a handler; the signal
    // already waiting there quits all the same.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

} // namespace

struct TerminationSignals::Previous
{
    struct sigaction actions[std::size(watchedSignals)];
};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0) {
        qCWarning(lcApp) << "termination signals are not watched: no socket pair";
        return;
    }
    ::fcntl(m_sockets[0], F_SETFL, ::fcntl(m_sockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_sockets[1], F_SETFL, ::fcntl(m_sockets[1], F_GETFL) | O_NONBLOCK);
    // The notifier watches the other end, so readPending runs from the event loop rather than
    // inside the handler.
    m_notifier = std::make_unique<QSocketNotifier>(m_sockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // Published only once the reading side is ready, so any byte a handler writes has a reader.
    writeEnd = m_sockets[0];

    m_previous = std::make_unique<Previous>();
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &action, &m_previous->actions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &m_previous->actions[i], nullptr);
    // Only a watcher that still owns the write end resets it; one that was taken over leaves the
    // newer watcher's end alone.
    if (writeEnd == m_sockets[0])
        writeEnd = -1;
    m_notifier.reset();
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so this drains every queued byte and stops once read finds the
    // socket empty.
    while (::read(m_sockets[1], &byte, 1) == 1) {
        qCInfo(lcApp) << "quitting on signal" << int(byte);
        emit received(int(byte));
    }
}
