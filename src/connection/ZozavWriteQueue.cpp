// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavWriteQueue.h"

#include "ZozavConnectedAmp.h"
#include "ZozavWriteLength.h"

ZozavWriteQueue::ZozavWriteQueue(const ZozavConnectedAmp &amp)
    : m_amp(amp)
{
}

void ZozavWriteQueue::sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw)
{
    // When framing gives nothing, the command is dropped with no write.
    const std::optional<QByteArray> block = m_encoder.frameMessage(cmd, sub, data, raw);
    if (block)
        writeToAmp(*block);
}

int ZozavWriteQueue::writePieceSize() const
{
    const ZozavPeripheralRef &peripheral = m_amp.connectedPeripheral();
    // With no peripheral the platform maximum is 0, which pieceSize raises to 1.
    const int platformMaximum
        = peripheral ? peripheral->maximumWriteValueLength(ZozavWriteType::withoutResponse) : 0;
    return ZozavWriteLength::pieceSize(platformMaximum, m_amp.strategy().maxWriteLength);
}

void ZozavWriteQueue::writeToAmp(const QByteArray &block)
{
    // A block sent while no peripheral is linked is dropped, not kept for a later link.
    if (!m_amp.connectedPeripheral() || block.isEmpty())
        return;
    const qsizetype pieceSize = writePieceSize();
    // A 250-byte block with a piece size of 100 queues pieces of 100, 100 and 50, since mid clips
    // the last one.
    for (qsizetype offset = 0; offset < block.size(); offset += pieceSize)
        m_pendingWriteQueue.append(block.mid(offset, pieceSize));
    drainWriteQueue();
}

void ZozavWriteQueue::drainWriteQueue()
{
    // The peripheral and characteristic are held for the whole loop: a write
    // never calls back inside the call, but they must outlive it.
    const ZozavPeripheralRef peripheral = m_amp.connectedPeripheral();
    const ZozavGattCharacteristicRef characteristic = m_amp.writeCharacteristic();
    // Without a write characteristic the pieces stay queued for a later drain.
    if (!characteristic || !peripheral)
        return;
    while (!m_pendingWriteQueue.isEmpty()) {
        // Stops when the platform's flow control refuses a write; the remaining pieces wait for
        // the next drain.
        if (!peripheral->canSendWriteWithoutResponse())
            return;
        peripheral->writeValue(
            m_pendingWriteQueue.takeFirst(), characteristic, ZozavWriteType::withoutResponse);
    }
}

bool ZozavWriteQueue::isWritePathReady() const
{
    const ZozavPeripheralRef &peripheral = m_amp.connectedPeripheral();
    // Queued pieces count as busy even when the platform could take a write now.
    return peripheral && m_amp.writeCharacteristic() && m_pendingWriteQueue.isEmpty()
        && peripheral->canSendWriteWithoutResponse();
}
