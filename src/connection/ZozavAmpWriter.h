// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The one way bytes leave for the amp.  Single commands are framed here with
// the writer's own sequence byte; tone blocks arrive framed.
class ZozavAmpWriter
{
public:
    virtual ~ZozavAmpWriter() = default;

    // Writes one framed block, in pieces of one Bluetooth write each.
    virtual void writeToAmp(const QByteArray &block) = 0;
    // Frames one command (7-bit packed unless `raw`) and writes it.
    virtual void sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw = false) = 0;
    // The sequence byte the next single command carries.
    virtual quint8 nextSequence() const = 0;
    // A write could go out now and nothing waits before it.
    virtual bool isWritePathReady() const = 0;
};
