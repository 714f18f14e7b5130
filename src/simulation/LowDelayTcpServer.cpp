// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LowDelayTcpServer.h"

#include <QTcpSocket>

void LowDelayTcpServer::incomingConnection(qintptr descriptor)
{
    // As QTcpServer does it, with the option set before the first byte.
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    addPendingConnection(socket);
}
