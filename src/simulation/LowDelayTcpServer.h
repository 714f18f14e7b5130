// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTcpServer>

// A TCP server whose every accepted connection sends without Nagle's
// algorithm.  An HTTP server writes a reply's head and body in separate
// writes; with Nagle on, the kernel holds the body until the head is
// acknowledged, and a client on the same machine acknowledges only when its
// delayed-acknowledgement timer fires (40 ms on Linux), so every request
// would pay that stall.
class LowDelayTcpServer final : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override;
};
