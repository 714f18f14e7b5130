// The one write path to the amp: framing of single commands, pieces of one
// write each, the pending queue and its draining under the platform's flow
// control.

#include "Clock.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavCommandCodes.h"
#include "ZozavWriteLength.h"

#include <utility>

namespace {

// The current-tone request's body: 01 00 and thirty zero bytes.
QByteArray toneRequestBody()
{
    QByteArray body(32, '\0');
    body[0] = '\x01';
    return body;
}

} // namespace

void ZozavBLEManager::sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw)
{
    const std::optional<QByteArray> block = m_encoder.frameMessage(cmd, sub, data, raw);
    if (block)
        writeToAmp(*block);
}

void ZozavBLEManager::sendFixedCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw)
{
    sendCommand(cmd, sub, data, raw);
}

void ZozavBLEManager::sendToneRequest()
{
    // A request that stands for an unanswered one to be taken whole is
    // taken whole too.
    const bool readsWhole = std::exchange(m_nextRequestReadsWhole, false)
        || (m_wholeReadSequence && m_wholeReadSequence == m_pendingToneRefreshSequence);
    m_lastToneRequestSentAt = m_clock.elapsed();
    m_pendingToneRefreshSequence = m_encoder.sequence;
    // The number belongs to this request now: a reply carrying it answers
    // this request, even when an older request with the same number was
    // made obsolete and its reply never came.
    m_invalidatedToneRefreshSequences.remove(m_encoder.sequence);
    // Asked after an upload's end, the reply shows whether the amp took it.
    if (m_toneUploader->isAwaitingReadBack())
        m_readBackSequence = m_encoder.sequence;
    if (readsWhole)
        m_wholeReadSequence = m_encoder.sequence;
    sendCommand(ZozavCommandCodes::appRequest, ZozavCommandCodes::tone, toneRequestBody(), false);
    armStaleReadCheck(*m_lastToneRequestSentAt);
}

int ZozavBLEManager::writePieceSize() const
{
    const int platformMaximum = m_connectedPeripheral
        ? m_connectedPeripheral->maximumWriteValueLength(ZozavWriteType::withoutResponse)
        : 0;
    return ZozavWriteLength::pieceSize(platformMaximum, strategy().maxWriteLength);
}

void ZozavBLEManager::writeToAmp(const QByteArray &block)
{
    if (!m_connectedPeripheral || block.isEmpty())
        return;
    const qsizetype pieceSize = writePieceSize();
    for (qsizetype offset = 0; offset < block.size(); offset += pieceSize)
        m_pendingWriteQueue.append(block.mid(offset, pieceSize));
    drainWriteQueue();
}

void ZozavBLEManager::drainWriteQueue()
{
    if (!m_writeChar || !m_connectedPeripheral)
        return;
    // The peripheral and characteristic are held for the whole loop: a write
    // never calls back inside the call, but they must outlive it.
    const ZozavPeripheralRef peripheral = m_connectedPeripheral;
    const ZozavGattCharacteristicRef characteristic = m_writeChar;
    while (!m_pendingWriteQueue.isEmpty()) {
        if (!peripheral->canSendWriteWithoutResponse())
            return;
        peripheral->writeValue(
            m_pendingWriteQueue.takeFirst(), characteristic, ZozavWriteType::withoutResponse);
    }
}

bool ZozavBLEManager::isWritePathReady() const
{
    return m_connectedPeripheral && m_writeChar && m_pendingWriteQueue.isEmpty()
        && m_connectedPeripheral->canSendWriteWithoutResponse();
}

void ZozavBLEManager::handleReadyToSend(ZozavPeripheral &peripheral)
{
    if (!isConnectedPeripheral(peripheral))
        return;
    drainWriteQueue();
    if (strategy().usesChunkAcks && m_state.transfer.isTransferInFlight()
        && !m_toneUploader->zozav2AwaitingChunkAck())
        m_toneUploader->sendNextChunkedBlock();
}
