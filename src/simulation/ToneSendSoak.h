// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// A seeded run of many whole-tone sends from a Bluetooth manager to one
// simulated amp on virtual time, with faults on the link (messages lost,
// late, doubled, damaged or swapped in either direction, notifications cut
// and joined, junk between blocks, now and then a dropped link) and edits on
// the amp and on the board between sends.  Some tones are new, some are the
// amp's own tone with only the tempo, a level or a text changed.  The amp
// may be slow (a share of the sends answered late) and may answer tone
// requests out of turn.  Each send is judged once it has ended and a quiet second has passed, by what the
// simulated amp really stores (field by field, every number by its bits,
// against the tone sent as the amp stores it), never through the
// application's own check:
// - sent: the amp holds the tone, the board names it, and no error was
//   reported;
// - named failure: the send failed with its error text and the board names
//   no tone (a false failure when the amp holds the tone all the same);
// - interrupted: the link dropped during the send, was reported and came
//   back;
// - hung: after two minutes an upload is still under way or a tone still
//   waits to be sent;
// - wrong: anything else, above all a send reported done while the amp
//   holds another tone.
// Apart from that, after every send the board must show the tone the amp
// holds.  Each amp model has a stream of tones and faults of its own; the
// same options give the same run.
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
        // Chance that a send meets a slow amp: from that send to the next,
        // every reply and acknowledgement of the amp comes late, by a time
        // drawn once from slowAmpDelay.
        double slowAmpShare = 0;
        // The amp answers tone requests out of turn: each reply comes later
        // still, by up to replySpread seconds drawn afresh, so that the reply
        // to a later request may come first.
        bool outOfOrderReplies = false;
    };
    // The range of a slow amp's lateness, in seconds.
    static constexpr std::pair<double, double> slowAmpDelay { 0.3, 2.5 };
    static constexpr double replySpread = 2.0;

    struct Report
    {
        QString modelName;
        Options options;
        std::array<int, outcomeCount> counts {};
        // Resident memory in bytes after the hundredth and after the last
        // send (-1 when not measured).
        qint64 residentAfterFirstHundred = -1;
        qint64 residentAtEnd = -1;
        // Wrong sends reported done while the amp holds another tone whose
        // reply reads exactly like the tone sent's (on a model whose reply
        // leaves out the tempo, levels and some texts): no read can tell.
        int unseenWrongs = 0;
        // Sends after which the board did not show the tone the amp holds.
        int boardDiffers = 0;
        // Named failures while the amp held exactly the tone sent.
        int falseFailures = 0;
        // Preset switches the amp was sent, over all sends.
        qint64 presetSwitches = 0;
        // What happened in the first hung and wrong sends (those that no
        // read can show apart), the first sends after which the board
        // differed, and the first false failures.
        QStringList unexpected;
        QStringList unseenExamples;
        QStringList boardExamples;
        QStringList falseFailureExamples;

        int count(Outcome outcome) const { return counts.at(std::size_t(outcome)); }
        // Hung and wrong sends and sends after which the board differed.
        int faultCount() const { return count(Outcome::hung) + count(Outcome::wrong) + boardDiffers; }
        // The counts and the memory as a small text table.
        QString table() const;
    };

    static Report run(const Options &options);
    static QString outcomeText(Outcome outcome);
    // The process's resident memory in bytes, -1 where it cannot be read.
    static qint64 residentBytes();
};
