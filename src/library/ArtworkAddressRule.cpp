// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkAddressRule.h"

#include "ToneShareConfig.h"

#include <QHostAddress>

ArtworkAddressRule ArtworkAddressRule::forService(const QUrl &contentAPI)
{
    return ArtworkAddressRule(contentAPI.isValid() && isLocalHost(contentAPI.host()));
}

bool ArtworkAddressRule::isLocalHost(const QString &host)
{
    // A resolver takes a name with one final dot as the same name, and maps
    // "localhost" and every name under it to the loopback address.
    const QStringView name = host.endsWith(u'.') ? QStringView(host).chopped(1) : QStringView(host);
    if (name.compare(u"localhost", Qt::CaseInsensitive) == 0
        || name.endsWith(u".localhost", Qt::CaseInsensitive))
        return true;
    if (ToneShareConfig::isLoopbackHost(name.toString()))
        return true;
    QHostAddress address;
    if (!address.setAddress(name.toString()))
        return false;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped); // also of "::ffff:a.b.c.d"
    if (mapped)
        return (ipv4 >> 24) == 127 || ipv4 == 0;
    return address == QHostAddress(QHostAddress::AnyIPv6);
}

bool ArtworkAddressRule::permits(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const bool local = isLocalHost(url.host());
    if (local)
        return m_localHosts && (scheme == u"https" || scheme == u"http");
    return scheme == u"https";
}

bool ArtworkAddressRule::permitsRedirect(const QUrl &from, const QUrl &to) const
{
    if (!permits(to))
        return false;
    return !isLocalHost(to.host()) || isLocalHost(from.host());
}
