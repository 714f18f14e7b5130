// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The write path on its own, against a simulated amp's peripheral on virtual
// time: framing and sequence bytes, pieces of one write, order under the
// platform's flow control, and what happens without a link or before its
// write characteristic is known.
#include "FakeConnectedAmp.h"
#include "ManualClock.h"
#include "SimulatedAmp.h"
#include "SimulatedEventQueue.h"
#include "SimulatedPeripheral.h"
#include "ZozavWriteQueue.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drains the queue whenever the platform takes writes again, as the link
// has the manager do.
class DrainingDelegate final : public ZozavPeripheralDelegate
{
public:
    explicit DrainingDelegate(ZozavWriteQueue &queue)
        : m_queue(queue)
    {
    }

    // The other callbacks do nothing, because the fixture drives discovery itself and reads the
    // results from the peripheral.
    void peripheralDidDiscoverServices(ZozavPeripheral &, const std::optional<QString> &) override { }
    void peripheralDidDiscoverCharacteristics(
        ZozavPeripheral &, const ZozavGattServiceRef &, const std::optional<QString> &) override
    {
    }
    void peripheralDidUpdateNotificationState(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &, const std::optional<QString> &) override
    {
    }
    void peripheralDidUpdateValue(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &, const std::optional<QString> &) override
    {
    }
    // The queue is drained each time the peripheral says it can take writes again; pieces held
    // back under back pressure leave through this call.
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &) override
    {
        m_queue.drainWriteQueue();
    }

private:
    // Held by reference. The fixture builds the queue before this delegate, so the delegate is
    // destroyed first.
    ZozavWriteQueue &m_queue;
};

// A simulated amp's peripheral with its link open and its services found.
struct Fixture
{
    ManualClock clock;
    // Built on clock, which is declared before it; delays in the simulation pass when the test
    // advances that clock.
    std::shared_ptr<SimulatedEventQueue> events = std::make_shared<SimulatedEventQueue>(clock);
    std::shared_ptr<SimulatedPeripheral> peripheral;
    FakeConnectedAmp amp;
    ZozavWriteQueue queue { amp };
    DrainingDelegate delegate { queue };

    explicit Fixture(ZozavAmpModel model)
    {
        // The peripheral is named with the model's display text and carries a simulated amp that
        // behaves as that model.
        peripheral = std::make_shared<SimulatedPeripheral>(events, u"C0:FF:EE:00:00:51"_s,
            zozavAmpModelDisplayText(model),
            std::make_unique<SimulatedAmp>(events, SimulatedAmpBehaviour::forModel(model)));
        peripheral->setDelegate(&delegate);
        peripheral->openLink();
        peripheral->discoverServices();
        // Virtual time must pass for discovery to finish; otherwise services() would give nothing
        // to discover characteristics on.
        clock.advance(0.01);
        for (const ZozavGattServiceRef &service :
            peripheral->services().value_or(QList<ZozavGattServiceRef> {}))
            peripheral->discoverCharacteristics({}, service);
        clock.advance(0.01);
        amp.model = model;
    }

    SimulatedAmp &simulatedAmp() const { return *peripheral->amp(); }

    // The amp held, with its write characteristic known or not yet.
    void link(bool withCharacteristic = true)
    {
        amp.peripheral = peripheral;
        if (!withCharacteristic)
            return;
        for (const ZozavGattServiceRef &service : *peripheral->services()) {
            for (const ZozavGattCharacteristicRef &characteristic :
                service->characteristics().value_or(QList<ZozavGattCharacteristicRef> {})) {
                // The characteristic with UUID FFC1 becomes the write characteristic, and the
                // QVERIFY below fails the test when discovery found none.
                if (characteristic->uuid() == u"FFC1"_s)
                    amp.characteristic = characteristic;
            }
        }
        QVERIFY(amp.characteristic);
    }

    // Joins every write in order, so the byte stream can be compared whatever pieces it was cut
    // into.
    QByteArray written() const
    {
        QByteArray bytes;
        for (const QByteArray &write : peripheral->writes())
            bytes.append(write);
        return bytes;
    }
};

// Body of the 0x02/0x01 request sent throughout: 32 bytes, the first 0x01 and the rest zero.
QByteArray toneRequestBody()
{
    QByteArray body(32, '\0');
    body[0] = 0x01;
    return body;
}

} // namespace

class TestWriteQueue : public QObject
{
    Q_OBJECT

private slots:
    void writesArePiecedAndArriveInOrderUnderBackPressure_data();
    void writesArePiecedAndArriveInOrderUnderBackPressure();
    void singleCommandsAreFramedWithConsecutiveSequences();
    void nothingIsWrittenWithoutALinkAndPiecesWaitForTheCharacteristic();
};

// The Zozav 2 is capped at 100, below the platform's 182. The Zozav 40 takes 182-byte pieces, yet
// no write in this test exceeds 173 bytes.
void TestWriteQueue::writesArePiecedAndArriveInOrderUnderBackPressure_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<int>("platformMaximum");
    QTest::addColumn<int>("longestWrite");
    QTest::newRow("Zozav 2") << ZozavAmpModel::Zozav2 << 182 << 100;
    QTest::newRow("Zozav 40") << ZozavAmpModel::Zozav40 << 182 << 173;
}

void TestWriteQueue::writesArePiecedAndArriveInOrderUnderBackPressure()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(int, platformMaximum);
    QFETCH(int, longestWrite);
    Fixture f(model);
    f.link();
    f.peripheral->setMaximumWriteLength(platformMaximum);
    // Back pressure makes the queue hold pieces: right after sending, the pending queue is checked
    // as non-empty and the write path as not ready.
    f.peripheral->setBackPressure(1, 0.005);
    QCOMPARE(f.queue.writePieceSize(), longestWrite == 100 ? 100 : platformMaximum);

    // A whole tone as its blocks, behind and before a tone request.
    ZozavTonePayload tone = f.simulatedAmp().currentTone();
    tone.meta.name = u"Written under pressure"_s;
    tone.meta.description = QString(120, u'd');
    ZozavMessageEncoder toneEncoder;
    // The 120-character description lengthens the tone enough to span at least three blocks; the
    // sequence mode comes from the simulated amp's behaviour for this model.
    const auto blocks
        = toneEncoder.encodeToneBlocks(tone, f.simulatedAmp().behaviour().expectsSharedToneSequence);
    QVERIFY(blocks && blocks->size() >= 3);
    QByteArray expected;
    ZozavMessageEncoder commands;
    // A fresh encoder frames the expected requests in the same order the queue sends them, so the
    // byte-for-byte comparison also covers their sequence bytes.
    expected.append(*commands.frameMessage(0x02, 0x01, toneRequestBody()));
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    for (const QByteArray &block : *blocks) {
        expected.append(block);
        f.queue.writeToAmp(block);
    }
    expected.append(*commands.frameMessage(0x02, 0x01, toneRequestBody()));
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    QVERIFY(!f.queue.pendingWriteQueue().isEmpty());
    QVERIFY(!f.queue.isWritePathReady());
    // Two seconds of virtual time let the ready callbacks drain everything held back.
    f.clock.advance(2.0);

    QVERIFY(f.queue.pendingWriteQueue().isEmpty());
    QVERIFY(f.queue.isWritePathReady());
    QVERIFY(f.peripheral->readyToSendReports() > 0);
    QVERIFY2(f.peripheral->violations().isEmpty(), qPrintable(f.peripheral->violations().join(u'\n')));
    int longest = 0;
    for (const QByteArray &write : f.peripheral->writes())
        longest = std::max(longest, int(write.size()));
    QCOMPARE(longest, longestWrite);
    // Equal streams mean the blocks stayed between the two requests and no piece was reordered
    // under back pressure.
    QCOMPARE(f.written(), expected);
    QVERIFY(f.simulatedAmp().writtenTone());
    QCOMPARE(f.simulatedAmp().writtenTone()->meta.name, tone.meta.name);
    QCOMPARE(f.simulatedAmp().received(0x02, 0x01).size(), 2);
    QVERIFY2(f.simulatedAmp().issues().isEmpty(), qPrintable(f.simulatedAmp().issues().join(u'\n')));
}

void TestWriteQueue::singleCommandsAreFramedWithConsecutiveSequences()
{
    Fixture f(ZozavAmpModel::Zozav40);
    f.link();
    QCOMPARE(f.queue.nextSequence(), 1);
    // The 62 requests use sequences 0x01 to 0x3E. The raw 0x1A command after them gets 0x01 again,
    // so the next sequence reads 2.
    for (int i = 0; i < 0x3E; ++i)
        f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    f.queue.sendCommand(0x02, 0x1A, QByteArray::fromHex("01120001"), true);
    QCOMPARE(f.queue.nextSequence(), 2);
    f.clock.advance(1.0);

    // 0x01 to 0x3E, then 0x01 again.
    const QList<SimulatedFrame> requests = f.simulatedAmp().received(0x02, 0x01);
    QCOMPARE(requests.size(), 0x3E);
    for (int i = 0; i < 0x3E; ++i)
        QCOMPARE(requests.at(i).sequence, quint8(i + 1));
    const QList<SimulatedFrame> syncs = f.simulatedAmp().received(0x02, 0x1A);
    QCOMPARE(syncs.size(), 1);
    QCOMPARE(syncs.constFirst().sequence, quint8(1));
    QVERIFY(syncs.constFirst().raw);
    QCOMPARE(syncs.constFirst().body, QByteArray::fromHex("01120001"));

    // The tone request's exact block.
    QByteArray expected = QByteArray::fromHex("01fe000053fe3c") + QByteArray(9, '\0');
    expected += QByteArray::fromHex("f00101010201") + QByteArray::fromHex("0001") + QByteArray(35, '\0');
    expected += char(0xF7);
    QCOMPARE(f.peripheral->writes().constFirst().toHex(), expected.toHex());
}

void TestWriteQueue::nothingIsWrittenWithoutALinkAndPiecesWaitForTheCharacteristic()
{
    Fixture f(ZozavAmpModel::Zozav40);

    // No amp held: dropped, though the sequence moves on.
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    // The dropped command still used sequence 1.
    QCOMPARE(f.queue.nextSequence(), 2);
    QVERIFY(f.queue.pendingWriteQueue().isEmpty());
    QVERIFY(!f.queue.isWritePathReady());

    // Held, its write characteristic not known yet: the pieces wait, then
    // go first, in order.
    f.link(false);
    // This command takes sequence 2 and waits in the pending queue, since no write characteristic
    // is known yet.
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    QCOMPARE(f.queue.pendingWriteQueue().size(), 1);
    QVERIFY(!f.queue.isWritePathReady());
    f.clock.advance(0.1);
    QVERIFY(f.peripheral->writes().isEmpty());
    // After the characteristic is known, the waiting request arrives first and the raw 0x1A
    // command, with sequence 3, arrives after it.
    f.link();
    f.queue.sendCommand(0x02, 0x1A, QByteArray::fromHex("01120001"), true);
    f.clock.advance(0.1);
    const QList<SimulatedFrame> received = f.simulatedAmp().received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).sequence, quint8(2));
    QCOMPARE(received.at(1).sequence, quint8(3));
    QCOMPARE(received.at(1).sub, quint8(0x1A));

    // The end of a link drops what was not written.
    f.peripheral->setBackPressure(1, 1.0);
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    f.queue.sendCommand(0x02, 0x01, toneRequestBody());
    QCOMPARE(f.queue.pendingWriteQueue().size(), 1);
    f.queue.clear();
    f.clock.advance(3.0);
    QCOMPARE(f.simulatedAmp().received().size(), 3);
    QVERIFY(f.peripheral->violations().isEmpty());
}

QTEST_GUILESS_MAIN(TestWriteQueue)
#include "tst_writequeue.moc"
