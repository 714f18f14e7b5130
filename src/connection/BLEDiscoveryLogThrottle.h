// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>

class Clock;

// Decides whether a "discovered" line is written for an amp seen during a
// scan: at most one per amp every 10 s, whatever its signal does (a signal
// flapping between two buckets would otherwise log every advertisement).
// Amps not logged for 10 s are forgotten once many are remembered, so a
// crowded radio cannot grow the record without end.
class BLEDiscoveryLogThrottle
{
public:
    static constexpr double interval = 10.0;
    // Past this many remembered amps, those logged 10 s ago or more go.
    static constexpr qsizetype pruneAbove = 256;

    explicit BLEDiscoveryLogThrottle(Clock &clock);

    // `identifier` is the peripheral's identifier text, `rssi` its signal
    // strength in dBm.  Records the amp when it returns true.
    bool shouldLogDiscovery(const QString &identifier, int rssi);

    qsizetype rememberedAmps() const { return m_lastDiscoveryLog.size(); }

private:
    struct Logged
    {
        QString bucket; // of the line written
        double loggedAt = 0;
    };

    Clock &m_clock;
    // Keyed by anonymised identifier.
    QHash<QString, Logged> m_lastDiscoveryLog;
};
