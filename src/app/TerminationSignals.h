// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal, the
// terminal closing) into a Qt signal on the main thread, so the application
// quits through its event loop and releases the amp on the way out instead
// of dying with the link held.
//
// The handlers only write the signal's number to a socket pair; the main
// loop reads it.  One watcher at a time: a second one takes the handlers
// over, and the previous handlers come back when the watcher goes.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair could not be made (the signals then keep
    // their default action).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    // On the main thread, once per signal received.
    void received(int signalNumber);

private:
    void readPending();

    int m_sockets[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};
