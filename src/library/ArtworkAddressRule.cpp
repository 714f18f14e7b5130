// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkAddressRule.h"

#include "LoopbackHost.h"

ArtworkAddressRule ArtworkAddressRule::forService(const QUrl &contentAPI)
{
    // An invalid content address gives the rule that permits no local host.
    return ArtworkAddressRule(contentAPI.isValid() && LoopbackHost::matches(contentAPI.host()));
}

bool ArtworkAddressRule::permits(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const bool local = LoopbackHost::matches(url.host());
    // Plain http is allowed only for a local host, and only when the rule allows local hosts;
    // every other host needs https.
    if (local)
        return m_localHosts && (scheme == u"https" || scheme == u"http");
    return scheme == u"https";
}

bool ArtworkAddressRule::permitsRedirect(const QUrl &from, const QUrl &to) const
{
    if (!permits(to))
        return false;
    // A local target is refused unless the redirect came from a local host too.
    return !LoopbackHost::matches(to.host()) || LoopbackHost::matches(from.host());
}
