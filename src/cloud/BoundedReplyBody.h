// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NetworkReplyWait.h"

#include <QByteArray>

#include <memory>

class QNetworkReply;
class QNetworkRequest;

// The body of one network reply, read as it arrives and refused past a
// limit.  The reply's own read buffer is bounded, so the network stops
// reading ahead of what has been taken, and the reply is aborted at once
// (through its wait, see NetworkReplyWait::abortNow) the moment it announces
// or delivers more than the limit: a server that writes without end costs
// the limit and one read buffer, never more, and its connection is closed.
// A compressed body is decoded here as it arrives (ReplyContentDecoder), and
// the limit holds for what it decodes to as well: one that inflates past the
// limit is refused there, whatever its size on the wire.
// Used by every download of the application (the web client, the pictures).
//
// Prepare the request, and attach the body before the reply's first turn of
// the event loop.  Main thread only; copies share one body.
class BoundedReplyBody
{
public:
    // Bytes the reply may hold that have not been taken yet.
    static constexpr qint64 readBufferBytes = 256 * 1024;
    // Bytes a compressed body is decoded to in one turn of the event loop at
    // most (some milliseconds of work), so that one which inflates to the
    // limit does not hold up the main thread until it gets there.
    static constexpr qint64 decodedBytesATurn = 1024 * 1024;

    // Asks for the encodings the body decodes itself (gzip and deflate).
    // Left to choose them, the network manager decodes a reply itself, a
    // whole piece at a time, before anyone can count what it decodes to;
    // and its own guard against such a body leaves the reply hanging until
    // it times out.  Every request whose reply a body reads is prepared so.
    static void prepare(QNetworkRequest &request);

    // `reply` is that of a prepared request.
    BoundedReplyBody(QNetworkReply *reply, qint64 limit, NetworkReplyWait wait);

    qint64 limit() const;
    // The reply announced or delivered more than the limit (it has been
    // aborted, and what came of it dropped).
    bool isTooLarge() const;
    // The whole body once the reply has finished, decoded; empty when too
    // large, or when its encoding is not one it reads or is broken or cut
    // short.
    QByteArray take() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
