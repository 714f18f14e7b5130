#include "BLEDiscoveryLogThrottle.h"

#include "BLELogFields.h"
#include "Clock.h"

BLEDiscoveryLogThrottle::BLEDiscoveryLogThrottle(Clock &clock)
    : m_clock(clock)
{
}

bool BLEDiscoveryLogThrottle::shouldLogDiscovery(const QString &identifier, int rssi)
{
    const QString amp = BLELogFields::anonymizedAmpID(identifier);
    const QString bucket = BLELogFields::rssiBucket(rssi);
    const double now = m_clock.elapsed();
    const auto found = m_lastDiscoveryLog.constFind(amp);
    if (found != m_lastDiscoveryLog.constEnd() && found->bucket == bucket && now - found->loggedAt < interval)
        return false;
    m_lastDiscoveryLog.insert(amp, Logged { bucket, now });
    return true;
}
