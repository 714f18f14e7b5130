// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BLEDiscoveryLogThrottle.h"

#include "BLELogFields.h"
#include "Clock.h"

BLEDiscoveryLogThrottle::BLEDiscoveryLogThrottle(Clock &clock)
    : m_clock(clock)
{
}

// Returns true when a discovery line should be written; the amp is recorded only in that case.
bool BLEDiscoveryLogThrottle::shouldLogDiscovery(const QString &identifier, int rssi)
{
    const QString amp = BLELogFields::anonymizedAmpID(identifier);
    const QString bucket = BLELogFields::rssiBucket(rssi);
    const double now = m_clock.elapsed();
    const auto found = m_lastDiscoveryLog.constFind(amp);
    // A skipped sighting does not restart the window, so the 10 s count from the last line
    // written. For example, logged at 3.0: a sighting at 12.9 is skipped and one at 13.0 is
    // logged.
    if (found != m_lastDiscoveryLog.constEnd() && now - found->loggedAt < interval)
        return false;
    // Only amps outside their window are dropped, so a crowd of recently logged amps can still
    // grow the hash past 256.
    if (m_lastDiscoveryLog.size() >= pruneAbove) {
        // An entry 10 s old says no more than a missing one.
        m_lastDiscoveryLog.removeIf(
            [now](const auto &entry) { return now - entry.value().loggedAt >= interval; });
    }
    m_lastDiscoveryLog.insert(amp, Logged { bucket, now });
    return true;
}
