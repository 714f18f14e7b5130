#pragma once

#include <QHash>
#include <QString>

class Clock;

// Decides whether a "discovered" line is written for an amp seen during a
// scan: at most one per amp every 10 s while its signal bucket stays the
// same, and at once when the bucket changes.
class BLEDiscoveryLogThrottle
{
public:
    static constexpr double interval = 10.0;

    explicit BLEDiscoveryLogThrottle(Clock &clock);

    // `identifier` is the peripheral's identifier text, `rssi` its signal
    // strength in dBm.  Records the amp when it returns true.
    bool shouldLogDiscovery(const QString &identifier, int rssi);

private:
    struct Logged
    {
        QString bucket;
        double loggedAt = 0;
    };

    Clock &m_clock;
    // Keyed by anonymised identifier.
    QHash<QString, Logged> m_lastDiscoveryLog;
};
