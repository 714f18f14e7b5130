// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NetworkReplyWait.h"

#include <QByteArray>

#include <memory>

class QNetworkReply;

// The body of one network reply, read as it arrives and refused past a
// limit.  The reply's own read buffer is bounded, so the network stops
// reading ahead of what has been taken, and the reply is aborted at once
// (through its wait, see NetworkReplyWait::abortNow) the moment it announces
// or delivers more than the limit: a server that writes without end costs
// the limit and one read buffer, never more, and its connection is closed.
// Used by every download of the application (the web client, the pictures).
//
// Attach it before the reply's first turn of the event loop.  Main thread
// only; copies share one body.
class BoundedReplyBody
{
public:
    // Bytes the reply may hold that have not been taken yet.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    BoundedReplyBody(QNetworkReply *reply, qint64 limit, NetworkReplyWait wait);

    qint64 limit() const;
    // The reply announced or delivered more than the limit (it has been
    // aborted, and what came of it dropped).
    bool isTooLarge() const;
    // The whole body once the reply has finished; empty when too large.
    QByteArray take() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
