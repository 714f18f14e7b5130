// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopbackHost.h"

#include <QHostAddress>

bool LoopbackHost::matches(const QString &host)
{
    // A resolver takes a name with one final dot as the same name.
    const QStringView name = host.endsWith(u'.') ? QStringView(host).chopped(1) : QStringView(host);
    if (name.compare(u"localhost", Qt::CaseInsensitive) == 0
        || name.endsWith(u".localhost", Qt::CaseInsensitive))
        return true;
    QHostAddress address;
    if (name.isEmpty() || !address.setAddress(name.toString()))
        return false;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4); // also of "::ffff:a.b.c.d"
    if (isIPv4)
        return (ipv4 >> 24) == 127 || ipv4 == 0;
    return address == QHostAddress(QHostAddress::LocalHostIPv6)
        || address == QHostAddress(QHostAddress::AnyIPv6);
}
