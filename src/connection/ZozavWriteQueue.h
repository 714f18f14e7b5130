// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpWriter.h"
#include "ZozavMessageEncoder.h"

#include <QByteArray>
#include <QList>

class ZozavConnectedAmp;

// The one write path to the amp.  Single commands are framed here, numbered
// by this queue's own encoder (its sequence byte runs on across links); every
// block is cut into pieces of one write each and queued, and the queue is
// drained as fast as the platform's flow control lets it: nothing but the
// platform paces the writes.  While no amp is linked every write is dropped;
// pieces queued before the write characteristic is known wait for it.
// Main thread only.
class ZozavWriteQueue final : public ZozavAmpWriter
{
public:
    explicit ZozavWriteQueue(const ZozavConnectedAmp &amp);

    void writeToAmp(const QByteArray &block) override;
    void sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw = false) override;
    quint8 nextSequence() const override { return m_encoder.sequence; }
    bool isWritePathReady() const override;

    // Writes queued pieces while the platform takes them (also when the
    // platform reports that it takes writes again).
    void drainWriteQueue();
    // The length of one write on the current link: the platform's maximum
    // for writes without response (at least 1), capped by the amp model's.
    int writePieceSize() const;
    // The end of a link: pieces not yet written are dropped.
    void clear() { m_pendingWriteQueue.clear(); }
    const QList<QByteArray> &pendingWriteQueue() const { return m_pendingWriteQueue; }

private:
    const ZozavConnectedAmp &m_amp;
    QList<QByteArray> m_pendingWriteQueue;
    ZozavMessageEncoder m_encoder;
};
