// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <random>

// One fault to inject into the messages between the application and a
// simulated amp.  A fault matches messages by direction and, optionally, by
// command and sub-command; it lets `skip` matching messages pass, then
// affects the next `count` of them (a negative count: all that follow).
struct SimulatedFault
{
    enum class Kind {
        lose, // the message vanishes
        delay, // the message arrives `delay` seconds late; later ones may overtake it
        duplicate, // the message arrives twice
        corrupt, // one payload byte is flipped, so the checksum no longer matches
        reorder, // the message swaps places with the one after it
    };
    enum class Direction {
        toApp, // notifications from the amp
        toAmp, // writes from the application
    };

    Kind kind = Kind::lose;
    Direction direction = Direction::toApp;
    std::optional<quint8> cmd {}; // any command where empty
    std::optional<quint8> sub {}; // any sub-command where empty
    int skip = 0;
    int count = 1;
    double delay = 0.5;

    bool matches(Direction where, quint8 messageCmd, quint8 messageSub) const
    {
        return direction == where && (!cmd || *cmd == messageCmd) && (!sub || *sub == messageSub);
    }
};

// Faults drawn at random from a seed: each message, in either direction, is
// affected with probability `rate` by a kind drawn evenly from `kinds`; a
// late message is between `minDelay` and `maxDelay` seconds late.
struct SimulatedRandomFaults
{
    quint32 seed = 1;
    double rate = 0.05;
    QList<SimulatedFault::Kind> kinds { SimulatedFault::Kind::lose, SimulatedFault::Kind::delay,
        SimulatedFault::Kind::duplicate, SimulatedFault::Kind::corrupt, SimulatedFault::Kind::reorder };
    double minDelay = 0.1;
    double maxDelay = 2.0;
};

// The faults still to happen, in the order they were added; each message is
// affected by at most one of them (the first that matches and is due).
// Messages that no planned fault affects may meet a random one.
class SimulatedFaultPlan
{
public:
    void add(const SimulatedFault &fault) { m_faults.append(fault); }
    // Clears the planned faults; random faults stay.
    void clear() { m_faults.clear(); }
    bool isEmpty() const { return m_faults.isEmpty(); }
    void setRandomFaults(const SimulatedRandomFaults &random)
    {
        m_random = random;
        m_generator.seed(random.seed);
    }
    void clearRandomFaults() { m_random.reset(); }

    // The fault that affects this message, if any; uses it up.
    std::optional<SimulatedFault> take(SimulatedFault::Direction where, quint8 cmd, quint8 sub)
    {
        for (qsizetype i = 0; i < m_faults.size(); ++i) {
            SimulatedFault &fault = m_faults[i];
            if (!fault.matches(where, cmd, sub))
                continue;
            if (fault.skip > 0) {
                --fault.skip;
                continue;
            }
            const SimulatedFault taken = fault;
            if (fault.count >= 0 && --fault.count <= 0)
                m_faults.removeAt(i);
            return taken;
        }
        return randomFault(where);
    }

private:
    // A fraction in [0, 1) from the generator, the same on every platform.
    double draw() { return double(m_generator()) / 4294967296.0; }

    std::optional<SimulatedFault> randomFault(SimulatedFault::Direction where)
    {
        if (!m_random || m_random->kinds.isEmpty() || draw() >= m_random->rate)
            return std::nullopt;
        SimulatedFault fault;
        fault.direction = where;
        const auto pick = qsizetype(draw() * double(m_random->kinds.size()));
        fault.kind = m_random->kinds.at(std::min(pick, m_random->kinds.size() - 1));
        fault.delay = m_random->minDelay + draw() * (m_random->maxDelay - m_random->minDelay);
        return fault;
    }

    QList<SimulatedFault> m_faults;
    std::optional<SimulatedRandomFaults> m_random;
    std::mt19937 m_generator;
};
