// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A write path that records what the amp would have been sent, for the
// tests of the parts that write: each single command with the sequence byte
// it would carry, and each block as given.

#include "ZozavAmpWriter.h"
#include "ZozavMessageEncoder.h"

#include <QByteArray>
#include <QList>

class RecordingAmpWriter final : public ZozavAmpWriter
{
public:
    struct Command
    {
        quint8 cmd = 0;
        quint8 sub = 0;
        QByteArray data;
        bool raw = false;
        quint8 sequence = 0;
    };

    QList<Command> commands;
    QList<QByteArray> blocks;
    // What isWritePathReady() answers.
    bool ready = true;
    quint8 sequence = 1;

    void writeToAmp(const QByteArray &block) override { blocks.append(block); }
    void sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw) override
    {
        commands.append({ cmd, sub, data, raw, sequence });
        sequence = ZozavMessageEncoder::nextSequence(sequence);
    }
    quint8 nextSequence() const override { return sequence; }
    bool isWritePathReady() const override { return ready; }

    QList<Command> sent(quint8 cmd, quint8 sub) const
    {
        QList<Command> matching;
        for (const Command &command : commands) {
            if (command.cmd == cmd && command.sub == sub)
                matching.append(command);
        }
        return matching;
    }
    // Tone requests (command 0x02, sub-command 0x01) written so far.
    qsizetype toneRequests() const { return sent(0x02, 0x01).size(); }
};
