#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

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
    std::optional<quint8> cmd;
    std::optional<quint8> sub;
    int skip = 0;
    int count = 1;
    double delay = 0.5;

    bool matches(Direction where, quint8 messageCmd, quint8 messageSub) const
    {
        return direction == where && (!cmd || *cmd == messageCmd) && (!sub || *sub == messageSub);
    }
};

// The faults still to happen, in the order they were added; each message is
// affected by at most one of them (the first that matches and is due).
class SimulatedFaultPlan
{
public:
    void add(const SimulatedFault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    bool isEmpty() const { return m_faults.isEmpty(); }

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
        return std::nullopt;
    }

private:
    QList<SimulatedFault> m_faults;
};
