// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

// Which picture addresses the artwork caches may fetch.  The addresses come
// from the server (tone listings, redirects), so none of them may reach a
// service on this machine unless the content service itself runs there (the
// stand-in):
// - https to any other host;
// - a local host (LoopbackHost: loopback, or the unspecified address that
//   reaches it), by https or plain http, only when the content service is on
//   a local host;
// - a redirect from a host that is not local never to a local one.
class ArtworkAddressRule
{
public:
    // The rule for artwork listed by the content service at `contentAPI`.
    static ArtworkAddressRule forService(const QUrl &contentAPI);

    // A rule that permits no local host.
    ArtworkAddressRule() = default;

    bool allowsLocalHosts() const { return m_localHosts; }
    bool permits(const QUrl &url) const;
    // A redirect from `from` to `to`.
    bool permitsRedirect(const QUrl &from, const QUrl &to) const;

    bool operator==(const ArtworkAddressRule &) const = default;

private:
    explicit ArtworkAddressRule(bool localHosts)
        : m_localHosts(localHosts)
    {
    }

    bool m_localHosts = false;
};
