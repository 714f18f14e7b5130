// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedAmp.h"

#include "EffectInfo.h"
#include "SimulatedBodyReader.h"
#include "SimulatedBodyWriter.h"
#include "SimulatedFrameWriter.h"

#include <algorithm>

namespace {

ZozavTonePayload::Effect effect(const QString &dspId, bool active, QList<float> values)
{
    ZozavTonePayload::Effect result;
    result.dspId = dspId;
    result.active = active;
    // Each parameter takes its position in values as its index.
    for (qsizetype i = 0; i < values.size(); ++i)
        result.params.append({ i, values[i] });
    return result;
}

QString hex(quint8 byte)
{
    // Two lowercase hex digits, for example 0x1a gives "1a" and 5 gives "05".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
}

} // namespace

SimulatedAmp::SimulatedAmp(std::shared_ptr<SimulatedEventQueue> queue, SimulatedAmpBehaviour behaviour)
    : m_queue(std::move(queue))
    , m_behaviour(std::move(behaviour))
    , m_tone(defaultTone(m_behaviour.model))
    , m_serialNumber(QStringLiteral("SIM-%1-0001")
                         .arg(QString(m_behaviour.modelName).remove(QLatin1Char(' ')).toUpper()))
{
}

SimulatedAmp::~SimulatedAmp()
{
    // Drops this amp's pending events, so no queued lambda runs on a destroyed object.
    m_queue->cancel(this);
}

ZozavTonePayload SimulatedAmp::defaultTone(ZozavAmpModel model)
{
    ZozavTonePayload tone;
    tone.bpm = 120.0f;
    tone.meta.version = QStringLiteral("1");
    tone.meta.description = QStringLiteral("Stored on the simulated amp");
    tone.meta.icon = QStringLiteral("guitar");
    const auto ng = effect(QStringLiteral("bias.noisegate"), true, { 0.5f, 0.25f });
    const auto reverb
        = effect(QStringLiteral("bias.reverb"), true, { 0.4f, 0.5f, 0.2f, 0.8f, 0.3f, 0.6f, 0.5f });
    // Zozav40 and Unknown share the lead tone, and every other model gets the clean one. Each
    // sigpath has seven effects, from the same noise gate to the same reverb.
    if (model == ZozavAmpModel::ZozavGO) {
        tone.meta.id = QStringLiteral("sim-zozav-go-crunch");
        tone.meta.name = QStringLiteral("GO Crunch");
        tone.sigpath = { ng, effect(QStringLiteral("Compressor"), false, { 0.5f, 0.5f }),
            effect(QStringLiteral("DistortionTS9"), true, { 0.6f, 0.5f, 0.7f }),
            effect(QStringLiteral("Plexi"), true, { 0.7f, 0.6f, 0.5f, 0.4f, 0.75f }),
            effect(QStringLiteral("Phaser"), false, { 0.3f, 0.5f }),
            effect(QStringLiteral("DelayEchoFilt"), true, { 0.3f, 0.4f, 0.5f, 0.5f, 0.5f }), reverb };
    } else if (model == ZozavAmpModel::Zozav40 || model == ZozavAmpModel::Unknown) {
        tone.meta.id = QStringLiteral("sim-zozav-40-lead");
        tone.meta.name = QStringLiteral("40 Lead");
        tone.sigpath = { ng, effect(QStringLiteral("LA2AComp"), true, { 0.5f, 0.6f, 0.4f }),
            effect(QStringLiteral("KlonCentaurSilver"), true, { 0.6f, 0.5f, 0.55f }),
            effect(QStringLiteral("AmericanHighGain"), true, { 0.8f, 0.6f, 0.5f, 0.55f, 0.7f }),
            effect(QStringLiteral("Flanger"), false, { 0.4f, 0.5f, 0.6f }),
            effect(QStringLiteral("VintageDelay"), true, { 0.35f, 0.45f, 0.5f, 0.5f }), reverb };
    } else {
        tone.meta.id = QStringLiteral("sim-zozav2-clean");
        tone.meta.name = QStringLiteral("Sim Clean");
        tone.sigpath = { ng, effect(QStringLiteral("BlueComp"), true, { 0.5f, 0.5f, 0.3f, 0.6f }),
            effect(QStringLiteral("Overdrive"), false, { 0.5f, 0.4f, 0.3f }),
            effect(QStringLiteral("Twin"), true, { 0.35f, 0.6f, 0.5f, 0.55f, 0.7f }),
            effect(QStringLiteral("ChorusAnalog"), true, { 0.5f, 0.3f, 0.4f, 0.6f }),
            effect(QStringLiteral("DelayMono"), true, { 0.3f, 0.35f, 0.4f, 0.0f, 0.5f }), reverb };
    }
    return tone;
}

// --- Link ---

void SimulatedAmp::receiveWrite(const QByteArray &bytes)
{
    // A write that is too long is refused as a whole: the reader sees none of its bytes and no
    // frame of it is recorded.
    if (m_behaviour.maxAcceptedWrite && bytes.size() > *m_behaviour.maxAcceptedWrite) {
        note(QStringLiteral("a write of %1 bytes exceeds the amp's limit of %2; refused")
                 .arg(bytes.size())
                 .arg(*m_behaviour.maxAcceptedWrite));
        return;
    }
    const QList<SimulatedFrame> frames = m_reader.feed(bytes, m_queue->now());
    // Every complete frame is recorded before faults are applied, so a frame a fault loses still
    // appears in received().
    for (const SimulatedFrame &frame : frames) {
        m_received.append(frame);
        accept(frame);
    }
}

void SimulatedAmp::linkOpened()
{
    // A new link starts with an empty reader, so bytes left from an earlier link never join a new
    // frame.
    m_reader.reset();
}

void SimulatedAmp::linkClosed()
{
    // Cancels delayed frames and replies that have not left yet, and drops a half-received upload,
    // the chunk-sequence check and any held-back frame. The current tone, the own sequence counter
    // and the records survive.
    m_queue->cancel(this);
    m_reader.reset();
    m_assembly = {};
    m_lastToneChunk.reset();
    m_heldBack.reset();
}

void SimulatedAmp::notificationsEnabled()
{
    // The serial number goes out unasked, with the amp's own next sequence.
    if (m_behaviour.sendsSerialOnSubscribe)
        sendSerialNumber();
}

// --- Inbound ---

void SimulatedAmp::accept(const SimulatedFrame &frame)
{
    // take() uses up one matching fault, so each fault acts on one frame.
    const auto fault = m_faults.take(SimulatedFault::Direction::toAmp, frame.cmd, frame.sub);
    if (fault) {
        switch (fault->kind) {
        case SimulatedFault::Kind::lose:
        case SimulatedFault::Kind::corrupt: // the amp drops what fails its checksum
            return;
        case SimulatedFault::Kind::delay:
            // The delayed handling belongs to this amp, so a closed link cancels it.
            m_queue->post(
                fault->delay, [this, frame] { handle(frame); }, this);
            return;
        case SimulatedFault::Kind::duplicate:
            // Handled here and again below: the amp acts on the frame twice.
            handle(frame);
            break;
        case SimulatedFault::Kind::reorder:
            // The first frame a reorder fault hits is held. The next frame to arrive is handled
            // and the held one after it, so the pair is swapped. A second reorder fault while one
            // frame is held passes its frame through.
            if (!m_heldBack) {
                m_heldBack = frame;
                return;
            }
            break;
        }
    }
    handle(frame);
    if (m_heldBack) {
        const SimulatedFrame held = *m_heldBack;
        m_heldBack.reset();
        handle(held);
    }
}

void SimulatedAmp::handle(const SimulatedFrame &frame)
{
    // Checked after the faults, so a frame that was held back or delayed is still dropped at this
    // point if its checksum is wrong.
    if (!frame.checksumOk)
        return; // noted by the reader; the amp ignores the message
    if (frame.cmd == 0x01 && frame.sub == 0x01)
        handleToneChunk(frame);
    else if (frame.cmd == 0x01 && frame.sub == 0x38)
        handlePresetSwitch(frame);
    else if (frame.cmd == 0x01 && frame.sub == 0x04)
        handleParameter(frame);
    else if (frame.cmd == 0x01 && frame.sub == 0x15)
        handleToggle(frame);
    else if (frame.cmd == 0x01 && frame.sub == 0x06)
        handleSwap(frame);
    else if (frame.cmd == 0x02 && frame.sub == 0x01)
        handleToneRequest(frame);
    else if (frame.cmd == 0x02 && frame.sub == 0x1A)
        handleLiveSync(frame);
    else
        note(QStringLiteral("unknown message cmd %1 sub %2").arg(hex(frame.cmd), hex(frame.sub)));
}

quint8 SimulatedAmp::uploadSequence(quint8 sequence, int index) const
{
    // Either every chunk carries the upload's byte, or each the next one
    // (1..0x3E, round and round) from the first chunk's.
    if (m_behaviour.expectsSharedToneSequence)
        return sequence;
    constexpr int cycle = 0x3E;
    // Works back from chunk index to the first chunk's sequence, so every chunk of one upload
    // gives the same value. For index 2 with sequence 5: ((5 - 1 - 2) % 62 + 62) % 62 + 1 = 3. For
    // index 3 with sequence 1: (-3 % 62 + 62) % 62 + 1 = 60, since 60, 61, 62, 1 is the run.
    return quint8(((int(sequence) - 1 - index) % cycle + cycle) % cycle + 1);
}

void SimulatedAmp::checkToneChunkSequence(const SimulatedChunkPart &part, quint8 sequence)
{
    const std::optional<ChunkSeen> previous
        = std::exchange(m_lastToneChunk, ChunkSeen { part.index, sequence });
    if (!previous || previous->index + 1 != part.index)
        return;
    // The next sequence wraps from 0x3E back to 0x01.
    const quint8 next = previous->sequence >= 0x3E ? 0x01 : quint8(previous->sequence + 1);
    if (m_behaviour.expectsSharedToneSequence && sequence != previous->sequence)
        note(QStringLiteral("tone chunk %1 carries sequence %2, not the tone's %3")
                 .arg(part.index)
                 .arg(hex(sequence), hex(previous->sequence)));
    else if (!m_behaviour.expectsSharedToneSequence && sequence != next)
        note(QStringLiteral("tone chunk %1 carries sequence %2, expected %3")
                 .arg(part.index)
                 .arg(hex(sequence), hex(next)));
}

void SimulatedAmp::handleToneChunk(const SimulatedFrame &frame)
{
    // A count of zero or an index not below the count cannot fit into an upload.
    if (!frame.part || frame.part->count == 0 || frame.part->index >= frame.part->count) {
        note(QStringLiteral("a tone chunk without a valid multi-chunk prefix"));
        return;
    }
    const SimulatedChunkPart &part = *frame.part;
    checkToneChunkSequence(part, frame.sequence);
    // A chunk of another upload begins a new tone: what an upload that never
    // finished left behind is dropped, never mixed into the next one.  A
    // chunk that comes twice is the same chunk.
    const quint8 upload = uploadSequence(frame.sequence, part.index);
    // A change of count or of the first chunk's sequence starts a new assembly. For example, a
    // 3-chunk upload that stops after chunk 1 is thrown away when a chunk with another upload
    // value comes.
    if (m_assembly.count != part.count || m_assembly.upload != upload)
        m_assembly = ToneAssembly { part.count, upload, {} };
    m_assembly.slices.insert(part.index, part.slice);

    // Each chunk is acknowledged as it comes, whether or not the tone is complete.
    if (m_behaviour.acksToneChunks)
        acknowledge(frame, {});

    // The tone is complete once as many distinct indexes as the count have arrived.
    if (m_assembly.slices.size() < m_assembly.count)
        return;
    QByteArray body;
    for (const QByteArray &slice : std::as_const(m_assembly.slices))
        body.append(slice);
    // Cleared before parsing, so a tone that cannot be read is not kept either.
    m_assembly = {};
    auto tone = SimulatedToneBody::parseWritten(body);
    if (!tone) {
        note(QStringLiteral("the written tone cannot be read: %1").arg(tone.error()));
        return;
    }
    // A written tone is only stored; it becomes the current tone at the next preset switch.
    m_writtenTone = *tone;
}

void SimulatedAmp::handlePresetSwitch(const SimulatedFrame &frame)
{
    // A wrong body is noted, but the switch still happens.
    if (frame.body != QByteArray::fromHex("007f"))
        note(QStringLiteral("the preset switch body is %1, not 00 7f")
                 .arg(QString::fromLatin1(frame.body.toHex(' '))));
    // A switch with no written tone keeps the current tone.
    if (m_writtenTone) {
        m_tone = *m_writtenTone;
        m_writtenTone.reset();
    }
    if (m_behaviour.acksPresetSwitch)
        acknowledge(frame, {});
}

void SimulatedAmp::handleToneRequest(const SimulatedFrame &frame)
{
    // The expected body is 32 bytes: 0x01 and then zeros.
    QByteArray expected(32, '\0');
    expected[0] = 0x01;
    if (frame.body != expected)
        note(QStringLiteral("the tone request body is not 01 00 and thirty zero bytes"));
    // The reply is sent whatever the body held, with the request's sequence.
    sendToneReply(frame.sequence);
}

void SimulatedAmp::handleLiveSync(const SimulatedFrame &frame)
{
    if (frame.body != QByteArray::fromHex("01120001"))
        note(QStringLiteral("the live-sync request body is not 01 12 00 01"));
    // The answer is cmd 0x03, sub 0x1A, body 01, with the request's sequence.
    if (m_behaviour.answersLiveSync)
        emitFrame(frame.sequence, 0x03, 0x1A, QByteArray::fromHex("01"), false, m_behaviour.responseDelay);
}

void SimulatedAmp::checkEditTail(const QByteArray &rest, const char *what)
{
    // The tail may be empty or a single zero byte; anything else is noted and not compared with
    // the expectation.
    const bool trailingZero = rest == QByteArray(1, '\0');
    if (!rest.isEmpty() && !trailingZero) {
        note(QStringLiteral("the %1 message ends in %2 unexpected byte(s)")
                 .arg(QLatin1String(what))
                 .arg(rest.size()));
        return;
    }
    if (trailingZero != m_behaviour.expectsTrailingZero)
        note(QStringLiteral("the %1 message %2 a trailing zero")
                 .arg(QLatin1String(what), trailingZero ? QStringLiteral("has") : QStringLiteral("lacks")));
}

void SimulatedAmp::handleParameter(const SimulatedFrame &frame)
{
    SimulatedBodyReader reader(frame.body);
    const auto dspId = reader.shortString();
    const auto index = reader.byte();
    const auto value = reader.float32();
    // The message is dropped if any of the three fields cannot be read.
    if (!dspId || !index || !value) {
        note(QStringLiteral("a parameter message cannot be read"));
        return;
    }
    checkEditTail(reader.rest(), "parameter");
    // Every parameter with this index takes the value; an effect without one gets it appended.
    if (auto *target = findEffect(*dspId)) {
        bool stored = false;
        for (auto &param : target->params) {
            if (param.index == *index) {
                param.value = *value;
                stored = true;
            }
        }
        if (!stored)
            target->params.append({ *index, *value });
    } else {
        note(QStringLiteral("a parameter message names %1, which the current tone lacks").arg(*dspId));
    }
    // none sends nothing, echo repeats the fields, and any other kind sends an empty body.
    if (m_behaviour.parameterAck == SimulatedAmpBehaviour::EditAck::none)
        return;
    QByteArray body;
    if (m_behaviour.parameterAck == SimulatedAmpBehaviour::EditAck::echo) {
        SimulatedBodyWriter::shortString(body, *dspId);
        body.append(char(*index));
        SimulatedBodyWriter::float32(body, *value);
    }
    // The acknowledgement uses sub 0x37, the same sub the amp's own knob messages carry, not the
    // request's 0x04.
    emitFrame(frame.sequence, m_behaviour.ackCommand, 0x37, body, false, m_behaviour.responseDelay);
}

void SimulatedAmp::handleToggle(const SimulatedFrame &frame)
{
    SimulatedBodyReader reader(frame.body);
    const auto dspId = reader.shortString();
    const auto active = reader.boolean();
    if (!dspId || !active) {
        note(QStringLiteral("a switch message cannot be read"));
        return;
    }
    checkEditTail(reader.rest(), "switch");
    if (auto *target = findEffect(*dspId))
        target->active = *active;
    else
        note(QStringLiteral("a switch message names %1, which the current tone lacks").arg(*dspId));
    if (m_behaviour.toggleAck == SimulatedAmpBehaviour::EditAck::none)
        return;
    QByteArray body;
    if (m_behaviour.toggleAck == SimulatedAmpBehaviour::EditAck::echo) {
        SimulatedBodyWriter::shortString(body, *dspId);
        SimulatedBodyWriter::boolean(body, *active);
    }
    emitFrame(frame.sequence, m_behaviour.ackCommand, 0x15, body, false, m_behaviour.responseDelay);
}

void SimulatedAmp::handleSwap(const SimulatedFrame &frame)
{
    SimulatedBodyReader reader(frame.body);
    const auto oldId = reader.shortString();
    const auto newId = reader.shortString();
    if (!oldId || !newId) {
        note(QStringLiteral("a swap message cannot be read"));
        return;
    }
    checkEditTail(reader.rest(), "swap");
    // Swapping resets the parameters: 0.5 for each one the new effect's EffectInfo lists, and none
    // when the lookup finds no effect.
    if (auto *target = findEffect(*oldId)) {
        target->dspId = *newId;
        target->params.clear();
        const EffectInfo *info = EffectInfo::lookup(*newId);
        for (qsizetype i = 0; info && i < info->params.size(); ++i)
            target->params.append({ i, 0.5f });
    } else {
        note(QStringLiteral("a swap message names %1, which the current tone lacks").arg(*oldId));
    }
    if (m_behaviour.swapAck == SimulatedAmpBehaviour::EditAck::none)
        return;
    QByteArray body;
    if (m_behaviour.swapAck == SimulatedAmpBehaviour::EditAck::echo) {
        SimulatedBodyWriter::shortString(body, *oldId);
        SimulatedBodyWriter::shortString(body, *newId);
    }
    emitFrame(frame.sequence, m_behaviour.ackCommand, 0x06, body, false, m_behaviour.responseDelay);
}

void SimulatedAmp::acknowledge(const SimulatedFrame &frame, const QByteArray &body)
{
    // The acknowledgement repeats the request's sequence and sub, under the behaviour's ack
    // command.
    emitFrame(frame.sequence, m_behaviour.ackCommand, frame.sub, body, false, m_behaviour.responseDelay);
}

ZozavTonePayload::Effect *SimulatedAmp::findEffect(const QString &dspId)
{
    // An exact dspId wins; otherwise the first effect whose canonical id matches is taken.
    for (auto &candidate : m_tone.sigpath) {
        if (candidate.dspId == dspId)
            return &candidate;
    }
    const QString canonical = EffectInfo::canonicalDspId(dspId);
    for (auto &candidate : m_tone.sigpath) {
        if (EffectInfo::canonicalDspId(candidate.dspId) == canonical)
            return &candidate;
    }
    return nullptr;
}

// --- Changes made on the amp ---

void SimulatedAmp::turnKnob(const QString &dspId, int index, float value)
{
    // The message is sent even when the current tone lacks the effect; only the stored tone
    // depends on the lookup.
    if (auto *target = findEffect(dspId)) {
        bool stored = false;
        for (auto &param : target->params) {
            if (param.index == index) {
                param.value = value;
                stored = true;
            }
        }
        if (!stored)
            target->params.append({ index, value });
    }
    QByteArray body;
    SimulatedBodyWriter::shortString(body, dspId);
    body.append(char(quint8(index)));
    SimulatedBodyWriter::float32(body, value);
    // Messages the amp starts itself take its own sequence counter and leave without delay.
    sendMessage(0x03, 0x37, body);
}

void SimulatedAmp::flipSwitch(const QString &dspId, bool active)
{
    if (auto *target = findEffect(dspId))
        target->active = active;
    QByteArray body;
    SimulatedBodyWriter::shortString(body, dspId);
    SimulatedBodyWriter::boolean(body, active);
    sendMessage(0x03, 0x15, body);
}

void SimulatedAmp::swapEffect(const QString &oldDspId, const QString &newDspId)
{
    if (auto *target = findEffect(oldDspId)) {
        target->dspId = newDspId;
        target->params.clear();
        const EffectInfo *info = EffectInfo::lookup(newDspId);
        for (qsizetype i = 0; info && i < info->params.size(); ++i)
            target->params.append({ i, 0.5f });
    }
    QByteArray body;
    SimulatedBodyWriter::shortString(body, oldDspId);
    SimulatedBodyWriter::shortString(body, newDspId);
    sendMessage(0x03, 0x06, body);
}

void SimulatedAmp::choosePreset(const ZozavTonePayload &tone)
{
    m_tone = tone;
    // The amp's own preset message carries 01, unlike the 00 7f the amp receives.
    sendMessage(0x03, 0x38, QByteArray(1, '\x01'));
}

void SimulatedAmp::sendSerialNumber()
{
    QByteArray body;
    SimulatedBodyWriter::shortString(body, m_serialNumber);
    sendMessage(0x03, 0x23, body);
}

void SimulatedAmp::setReplySpread(double spread, quint32 seed)
{
    // A negative spread counts as none. The seed makes the extra delays repeat from run to run.
    m_replySpread = std::max(0.0, spread);
    m_replySpreadDraws.seed(seed);
}

void SimulatedAmp::sendToneReply(quint8 sequence)
{
    const QByteArray body = SimulatedToneBody::compose(m_tone, m_behaviour.replyLayout);
    const QList<QByteArray> blocks
        = SimulatedFrameWriter::multiChunkMessage(sequence, 0x03, 0x01, body, m_behaviour.replySliceLimit);
    // The tone as it stands now, whenever the reply leaves; its chunks leave
    // together.
    double delay = m_behaviour.responseDelay;
    if (m_replySpread > 0)
        delay += m_replySpread * double(m_replySpreadDraws()) / 4294967296.0;
    // Chunk i leaves replyChunkInterval × i after the first.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        emitBlock(
            blocks[i], sequence, 0x03, 0x01, {}, false, delay + double(i) * m_behaviour.replyChunkInterval);
}

void SimulatedAmp::sendMessage(quint8 cmd, quint8 sub, const QByteArray &body, bool raw)
{
    emitFrame(takeSequence(), cmd, sub, body, raw, 0);
}

quint8 SimulatedAmp::takeSequence()
{
    // Answers the current value and advances it through 1..0x3E, so 0x3E is followed by 0x01.
    const quint8 sequence = m_sequence;
    m_sequence = m_sequence >= 0x3E ? 0x01 : quint8(m_sequence + 1);
    return sequence;
}

void SimulatedAmp::emitFrame(
    quint8 sequence, quint8 cmd, quint8 sub, const QByteArray &body, bool raw, double delay)
{
    emitBlock(
        SimulatedFrameWriter::message(sequence, cmd, sub, body, raw), sequence, cmd, sub, body, raw, delay);
}

void SimulatedAmp::emitBlock(const QByteArray &block, quint8 sequence, quint8 cmd, quint8 sub,
    const QByteArray &body, bool raw, double delay)
{
    // Read the block back for the record, so that sent() carries the same
    // fields as received().
    SimulatedFrameReader scratch;
    const QList<SimulatedFrame> frames = scratch.feed(block);
    // If the block cannot be read back, the record is filled from the arguments instead.
    SimulatedFrame frame = frames.isEmpty() ? SimulatedFrame {} : frames.first();
    if (frames.isEmpty()) {
        frame.cmd = cmd;
        frame.sub = sub;
        frame.sequence = sequence;
        frame.body = body;
        frame.raw = raw;
        frame.block = block;
    }
    // Posted with this amp as owner, so cancel(this) drops it. The time is stamped when the frame
    // leaves, then the frame is recorded and handed to m_output.
    m_queue->post(
        delay,
        [this, frame]() mutable {
            frame.at = m_queue->now();
            m_sent.append(frame);
            if (m_output)
                m_output(frame);
        },
        this);
}

// --- Records ---

QList<SimulatedFrame> SimulatedAmp::received(quint8 cmd, quint8 sub) const
{
    QList<SimulatedFrame> result;
    for (const auto &frame : m_received) {
        if (frame.cmd == cmd && frame.sub == sub)
            result.append(frame);
    }
    return result;
}

QList<SimulatedFrame> SimulatedAmp::sent(quint8 cmd, quint8 sub) const
{
    QList<SimulatedFrame> result;
    for (const auto &frame : m_sent) {
        if (frame.cmd == cmd && frame.sub == sub)
            result.append(frame);
    }
    return result;
}

QStringList SimulatedAmp::issues() const
{
    // The reader's issues come first, then the amp's own.
    return m_reader.issues() + m_issues;
}

void SimulatedAmp::clearRecords()
{
    // Only the records and issues are cleared; the tone, the sequence counter and the pending
    // events remain.
    m_received.clear();
    m_sent.clear();
    m_issues.clear();
    m_reader.clearIssues();
}
