#pragma once

#include "ZozavAmpModel.h"

#include <QString>
#include <QStringList>

#include <array>

// A seeded run of many whole-tone sends from a Bluetooth manager to one
// simulated amp on virtual time, with faults on the link (messages lost,
// late, doubled, damaged or swapped in either direction, notifications cut
// and joined, junk between blocks, now and then a dropped link) and edits on
// the amp and on the board between sends.  Each send is classed once it has
// ended and a quiet second has passed:
// - sent: the amp and the board hold the tone, and no error was reported;
// - named failure: the send failed with its error text, and the board shows
//   the tone the amp holds;
// - interrupted: the link dropped during the send, was reported and came
//   back, and the board shows the tone the amp holds;
// - hung: after two minutes an upload is still under way or a tone still
//   waits to be sent;
// - wrong: anything else.
// The same options give the same run.
class ToneSendSoak
{
public:
    enum class Outcome { sent, namedFailure, interrupted, hung, wrong };
    static constexpr int outcomeCount = 5;

    struct Options
    {
        ZozavAmpModel model = ZozavAmpModel::Zozav2;
        int sends = 1000;
        quint32 seed = 1;
        // Off: a clean link and no dropped links.
        bool faults = true;
        // Chance that one message meets a fault.
        double faultRate = 0.05;
        // Chance that the link drops during one send.
        double disconnectRate = 0.01;
    };

    struct Report
    {
        QString modelName;
        Options options;
        std::array<int, outcomeCount> counts {};
        // Resident memory in bytes after the hundredth and after the last
        // send (-1 when not measured).
        qint64 residentAfterFirstHundred = -1;
        qint64 residentAtEnd = -1;
        // What went wrong in the first hung and wrong sends.
        QStringList unexpected;

        int count(Outcome outcome) const { return counts.at(std::size_t(outcome)); }
        // The counts and the memory as a small text table.
        QString table() const;
    };

    static Report run(const Options &options);
    static QString outcomeText(Outcome outcome);
    // The process's resident memory in bytes, -1 where it cannot be read.
    static qint64 residentBytes();
};
