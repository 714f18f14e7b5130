// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The simulated central and peripheral as the Bluetooth manager sees them:
// scanning, connecting, GATT set-up, writes and flow control, the shape of
// the notifications and the faults of the link.
#include "ManualClock.h"
#include "SimulatedCentral.h"
#include "SimulatedFrameReader.h"
#include "SimulationRecorder.h"
#include "SystemClock.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"C0:FF:EE:00:00:02"_s;
const QString goId = u"C0:FF:EE:00:00:03"_s;
const QString speakerId = u"AA:BB:CC:DD:EE:01"_s;

QByteArray toneRequestBlock(quint8 sequence)
{
    // A 32-byte body whose first byte is 0x01, framed as cmd 0x02, sub 0x01 with the given
    // sequence. Framing brings it to 60 bytes, as writesReachTheAmpWithinTheLimits checks, and the
    // amp answers with a 03/01 block that carries the same sequence.
    QByteArray body(32, '\0');
    body[0] = 0x01;
    ZozavMessageEncoder encoder;
    encoder.sequence = sequence;
    return *encoder.frameMessage(0x02, 0x01, body);
}

// The (cmd, sub, sequence) of each complete block in a byte stream, read by
// the application's own decoder.
QStringList decodedMessages(
    Clock &clock, const QList<QByteArray> &notifications, QStringList *events = nullptr)
{
    // A fresh decoder on every call, so each call reads the whole notification list from the
    // start. This is why faultsOnTheAmpsMessages can decode the growing values list twice and
    // compare complete lists both times.
    ZozavMessageDecoder decoder(clock);
    // The lambda captures the pointer by value and keeps only event names such as
    // "checksum_mismatch", dropping the fields. A null events pointer makes it do nothing.
    decoder.setOnEvent([events](const QString &event, const ZozavMessageDecoder::EventFields &) {
        if (events)
            events->append(event);
    });
    QStringList result;
    // Notifications go in one at a time, in arrival order. Draining after each append means a
    // block split across notifications appears once its last piece is in. For example, cmd 0x03,
    // sub 0x01, sequence 7 gives "03/01 #7": two-digit hex for cmd and sub, decimal for the
    // sequence, and 0 when there is none.
    for (const QByteArray &value : notifications) {
        decoder.append(value);
        for (const ZozavCommand &command : decoder.takePendingMessages())
            result.append(QStringLiteral("%1/%2 #%3")
                              .arg(command.cmd, 2, 16, QLatin1Char('0'))
                              .arg(command.sub, 2, 16, QLatin1Char('0'))
                              .arg(command.sequence.value_or(0)));
    }
    return result;
}

} // namespace

// Every test gets a fresh clock, central and recorder from init. The manual clock delivers nothing
// until runDue or advance is called, so each test decides exactly when callbacks happen.
class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanReportsAmpsAndNamelessAdvertisersLater();
    void connectsAndSetsUpTheAmpsServices();
    void gattFaults_data();
    void gattFaults();
    void writesReachTheAmpWithinTheLimits();
    void backPressureRefusesWritesUntilTheLinkDrains();
    void notificationsCanBeShapedAnyWay_data();
    void notificationsCanBeShapedAnyWay();
    void faultsOnTheAmpsMessages_data();
    void faultsOnTheAmpsMessages();
    void linksEndInEveryWay();
    void retrievesKnownAndConnectedPeripherals();
    void delegatesAreHeldWeakly();
    void deliversOnTheEventLoopWithARealClock();

private:
    // Connects to the amp and switches "FFC2" notifications on, as the
    // manager would, and forgets the serial number message that follows.
    std::shared_ptr<SimulatedPeripheral> connectAmp(const QString &identifier);
    // Cuts bytes into pieces no longer than the peripheral's limit for writes without response,
    // and writes each piece to FFC1 in order. With a limit of 20, a 60-byte block would go as
    // three writes at offsets 0, 20 and 40; with the default of 182 it goes as one.
    void writeToAmp(const std::shared_ptr<SimulatedPeripheral> &peripheral, const QByteArray &bytes);

    // The central is built on this clock by reference, so the clock must outlive it; cleanup
    // resets them in that order.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimulatedCentral> m_central;
    // Handed to the central and to peripherals as a raw delegate pointer; it owns the lists the
    // tests compare.
    std::unique_ptr<SimulationRecorder> m_recorder;
};

void TestLink::init()
{
    m_clock = std::make_unique<ManualClock>();
    m_central = std::make_unique<SimulatedCentral>(*m_clock);
    // Added without a signal strength, this amp is reported at -55 during scans.
    m_central->addAmp(ampId, u"Zozav 2 Amp"_s, SimulatedAmpBehaviour::zozav2());
    m_central->addAmp(goId, u"Zozav GO"_s, -70); // behaviour from the name
    // Advertises only service 180D and has no amp behind it, so filtered scans and nameless
    // reports can be told apart from the amps.
    m_central->addNamelessAdvertiser(speakerId, { u"180D"_s });
    m_recorder = std::make_unique<SimulationRecorder>();
    m_central->setDelegate(m_recorder.get());
    // Delivers the central's first state report, "state 5" (powered on), which
    // scanReportsAmpsAndNamelessAdvertisersLater expects as the only event at the start.
    m_clock->runDue();
}

void TestLink::cleanup()
{
    // The recorder goes first while the central still exists; delegatesAreHeldWeakly shows the
    // central and peripherals then see no delegate. The central goes before the clock it holds by
    // reference.
    m_recorder.reset();
    m_central.reset();
    m_clock.reset();
}

std::shared_ptr<SimulatedPeripheral> TestLink::connectAmp(const QString &identifier)
{
    // Each step below is followed by runDue because results arrive only through the clock. Without
    // it, services() would still be null when the loop dereferences it, as
    // connectsAndSetsUpTheAmpsServices checks.
    auto peripheral = m_central->peripheral(identifier);
    peripheral->setDelegate(m_recorder.get());
    m_central->connect(peripheral);
    m_clock->runDue();
    peripheral->discoverServices();
    m_clock->runDue();
    for (const auto &service : *peripheral->services())
        peripheral->discoverCharacteristics({}, service);
    m_clock->runDue();
    // findCharacteristic needs the characteristic lists that the previous runDue delivered.
    peripheral->setNotifyValue(true, findCharacteristic(*peripheral, u"FFC2"_s));
    m_clock->runDue();
    // Turning notifications on makes the amp send its serial number message (03/23). Clearing
    // events, values and the peripheral's records here lets each test start from empty lists.
    m_recorder->events.clear();
    m_recorder->values.clear();
    peripheral->clearRecords();
    return peripheral;
}

void TestLink::writeToAmp(const std::shared_ptr<SimulatedPeripheral> &peripheral, const QByteArray &bytes)
{
    // Every piece is capped at this length; the last piece may be shorter.
    const int piece = peripheral->maximumWriteValueLength(ZozavWriteType::withoutResponse);
    for (qsizetype start = 0; start < bytes.size(); start += piece)
        peripheral->writeValue(bytes.mid(start, piece), findCharacteristic(*peripheral, u"FFC1"_s),
            ZozavWriteType::withoutResponse);
}

void TestLink::scanReportsAmpsAndNamelessAdvertisersLater()
{
    // At this point the recorder holds only what init delivered.
    QCOMPARE(m_recorder->events, QStringList { u"state 5"_s });
    m_recorder->events.clear();

    // Scan results are queued, not reported inside the call.
    m_central->scanForPeripherals({}, false);
    QVERIFY(m_recorder->events.isEmpty());
    m_clock->runDue();
    // Reports follow the order the devices were added in init. A missing name is shown as "-", and
    // the nameless advertiser is reported at -80.
    QCOMPARE(m_recorder->events,
        (QStringList { u"discover C0:FF:EE:00:00:02 Zozav 2 Amp -55"_s,
            u"discover C0:FF:EE:00:00:03 Zozav GO -70"_s, u"discover AA:BB:CC:DD:EE:01 - -80"_s }));
    QVERIFY(!m_recorder->discovered[2]->name());
    // The GO amp was added with only a name and a signal strength, yet it carries the Zozav GO
    // model.
    QCOMPARE(m_central->peripheral(goId)->amp()->behaviour().model, ZozavAmpModel::ZozavGO);
    QVERIFY(!m_central->peripheral(speakerId)->amp());

    // A repeated advertisement with a new signal strength; a device switched
    // on while the scan runs.
    m_recorder->events.clear();
    // The repeat is reported with its new strength of -40, and turning the GO's advertising off
    // and on again reports it a second time, although the scan was started with duplicates=false.
    m_central->advertiseAgain(ampId, -40);
    m_central->setAdvertising(goId, false);
    m_central->setAdvertising(goId, true);
    m_clock->runDue();
    QCOMPARE(m_recorder->events,
        (QStringList {
            u"discover C0:FF:EE:00:00:02 Zozav 2 Amp -40"_s, u"discover C0:FF:EE:00:00:03 Zozav GO -70"_s }));

    // A filtered scan reports only the advertisers of the service.
    m_recorder->events.clear();
    // After stopScan, a fresh advertisement reaches the recorder as nothing.
    m_central->stopScan();
    m_central->advertiseAgain(ampId);
    m_clock->runDue();
    QVERIFY(m_recorder->events.isEmpty());
    // Only the speaker advertises 180D, so neither amp is reported.
    m_central->scanForPeripherals({ u"180D"_s }, false);
    m_clock->runDue();
    QCOMPARE(m_recorder->events, QStringList { u"discover AA:BB:CC:DD:EE:01 - -80"_s });

    // With the radio off nothing is reported and the call is on record.
    m_central->stopScan();
    m_central->setState(ZozavCentralState::PoweredOff);
    m_central->scanForPeripherals({}, false);
    m_clock->runDue();
    // State 4 is the powered-off report; the scan itself leaves no discover events.
    QCOMPARE(m_recorder->events.last(), u"state 4"_s);
    QCOMPARE(m_central->violations(), QStringList { u"scan while not powered on"_s });
    // Calls are logged from the start of the test, so the first entry is the unfiltered scan; an
    // empty filter is shown as "[]".
    QCOMPARE(m_central->calls().first(), u"scan [] duplicates=false"_s);
}

void TestLink::connectsAndSetsUpTheAmpsServices()
{
    auto peripheral = m_central->peripheral(ampId);
    peripheral->setDelegate(m_recorder.get());
    m_central->connect(peripheral);
    // The one event is init's state report; the connect callback is still queued.
    QVERIFY(m_recorder->events.size() == 1);
    m_clock->runDue();
    QCOMPARE(m_recorder->events.last(), u"connect C0:FF:EE:00:00:02"_s);
    QVERIFY(m_central->isConnectionOpen(ampId));

    m_recorder->events.clear();
    peripheral->discoverServices();
    QVERIFY(!peripheral->services());
    m_clock->runDue();
    // One event lists the services in the amp's order: FFC0, FFC8, 180A, 180F.
    QCOMPARE(m_recorder->events, QStringList { u"services FFC0,FFC8,180A,180F"_s });

    m_recorder->events.clear();
    for (const auto &service : *peripheral->services())
        peripheral->discoverCharacteristics({}, service);
    m_clock->runDue();
    // Each characteristic discovery gives one event per service, in the order of the requests.
    QCOMPARE(m_recorder->events,
        (QStringList { u"characteristics FFC0 FFC1,FFC2"_s, u"characteristics FFC8 FFCA"_s,
            u"characteristics 180A 2A29,2A24"_s, u"characteristics 180F 2A19"_s }));
    // FFC1 only allows writes without response, and it belongs to the FFC0 service.
    const auto write = findCharacteristic(*peripheral, u"FFC1"_s);
    QCOMPARE(write->properties(),
        ZozavGattCharacteristic::Properties(ZozavGattCharacteristic::WriteWithoutResponse));
    QCOMPARE(write->service()->uuid(), u"FFC0"_s);

    // Discovering again hands out the same objects.
    peripheral->discoverCharacteristics({}, peripheral->services()->first());
    m_clock->runDue();
    // The pointer comparison shows that discovering again returns the same characteristic object
    // rather than a new one.
    QCOMPARE(findCharacteristic(*peripheral, u"FFC1"_s), write);

    m_recorder->events.clear();
    peripheral->setNotifyValue(true, findCharacteristic(*peripheral, u"FFC2"_s));
    peripheral->setNotifyValue(true, findCharacteristic(*peripheral, u"FFCA"_s));
    peripheral->readValue(findCharacteristic(*peripheral, u"2A29"_s));
    // FFC1 cannot be read, so its value event has an empty value and an error.
    peripheral->readValue(findCharacteristic(*peripheral, u"FFC1"_s));
    m_clock->runDue();
    QCOMPARE(m_recorder->events,
        (QStringList { u"notifying FFC2 on"_s, u"notifying FFCA on"_s, u"value 2A29 5a6f7a6176"_s,
            u"value FFC1  error"_s }));
    // Notifications on: the amp tells its serial number.
    QCOMPARE(decodedMessages(*m_clock, m_recorder->values), QStringList { u"03/23 #1"_s });
}

void TestLink::gattFaults_data()
{
    // Each fault number switches off one part of the amp's GATT layout in gattFaults. The expected
    // events are what the manager's usual set-up sequence sees before it stops.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("no service list") << 0 << QStringList { u"services none error"_s };
    QTest::newRow("no Zozav service") << 1 << QStringList { u"services FFC8,180A,180F"_s };
    QTest::newRow("no characteristic list")
        << 2 << QStringList { u"services FFC0,FFC8,180A,180F"_s, u"characteristics FFC0 none error"_s };
    // Without the write characteristic, notifications still come on, so the serial number arrives;
    // this is the only row with a value.
    QTest::newRow("no write characteristic") << 3
                                             << QStringList { u"services FFC0,FFC8,180A,180F"_s,
                                                    u"characteristics FFC0 FFC2"_s, u"notifying FFC2 on"_s };
    QTest::newRow("no notify characteristic")
        << 4 << QStringList { u"services FFC0,FFC8,180A,180F"_s, u"characteristics FFC0 FFC1"_s };
    QTest::newRow("notification set-up fails")
        << 5
        << QStringList { u"services FFC0,FFC8,180A,180F"_s, u"characteristics FFC0 FFC1,FFC2"_s,
               u"notifying FFC2 off error Encryption is insufficient."_s };
    QTest::newRow("notifications refused")
        << 6
        << QStringList { u"services FFC0,FFC8,180A,180F"_s, u"characteristics FFC0 FFC1,FFC2"_s,
               u"notifying FFC2 off"_s };
}

void TestLink::gattFaults()
{
    // The flags below start from the fault number, so exactly one part of the layout is broken in
    // each row.
    QFETCH(int, fault);
    QFETCH(QStringList, events);
    auto peripheral = m_central->peripheral(ampId);
    SimulatedGattLayout &layout = peripheral->gattLayout();
    layout.servicesMissing = fault == 0;
    layout.zozavService = fault != 1;
    layout.zozavCharacteristicsMissing = fault == 2;
    layout.writeCharacteristic = fault != 3;
    layout.notifyCharacteristic = fault != 4;
    if (fault == 5)
        layout.notifyError = u"Encryption is insufficient."_s;
    layout.notifyRefused = fault == 6;

    peripheral->setDelegate(m_recorder.get());
    m_central->connect(peripheral);
    m_clock->runDue();
    m_recorder->events.clear();
    peripheral->discoverServices();
    m_clock->runDue();
    // Continues only when FFC0 is listed first. With no service list (fault 0) or no FFC0 (fault
    // 1), the test stops after the services event.
    if (peripheral->services() && !peripheral->services()->isEmpty()
        && peripheral->services()->first()->uuid() == u"FFC0"_s) {
        peripheral->discoverCharacteristics({}, peripheral->services()->first());
        m_clock->runDue();
        // Null when the characteristic list failed (fault 2) or FFC2 is absent (fault 4), so no
        // notify request is made.
        if (const auto notify = findCharacteristic(*peripheral, u"FFC2"_s)) {
            peripheral->setNotifyValue(true, notify);
            m_clock->runDue();
        }
    }
    QCOMPARE(m_recorder->events, events);
    // No serial number unless notifications really came on.
    QCOMPARE(m_recorder->values.size(), fault == 3 ? 1 : 0);
}

void TestLink::writesReachTheAmpWithinTheLimits()
{
    auto peripheral = connectAmp(ampId);
    const auto write = findCharacteristic(*peripheral, u"FFC1"_s);
    // The default limit is 182 bytes; lowering it to 100 lets a 101-byte write cross it.
    QCOMPARE(peripheral->maximumWriteValueLength(ZozavWriteType::withoutResponse), 182);
    peripheral->setMaximumWriteLength(100);

    const QByteArray request = toneRequestBlock(0x07);
    // 60 bytes fits under the 100-byte limit, so the block goes as one write.
    QCOMPARE(request.size(), 60);
    peripheral->writeValue(request, write, ZozavWriteType::withoutResponse);
    // The write is queued and only reaches the amp when the clock runs.
    QVERIFY(peripheral->amp()->received().isEmpty()); // reaches the amp later
    m_clock->runDue();
    QCOMPARE(peripheral->amp()->received().size(), 1);
    QCOMPARE(peripheral->writes(), QList<QByteArray> { request });
    // The reply echoes the request's sequence 0x07 and comes as three notifications.
    QCOMPARE(decodedMessages(*m_clock, m_recorder->values), QStringList { u"03/01 #7"_s });
    QCOMPARE(m_recorder->values.size(), 3);

    // Writes the link refuses: too long, to the wrong characteristic, with response.
    peripheral->writeValue(QByteArray(101, '\x01'), write, ZozavWriteType::withoutResponse);
    peripheral->writeValue(
        request, findCharacteristic(*peripheral, u"FFC2"_s), ZozavWriteType::withoutResponse);
    peripheral->writeValue(request, write, ZozavWriteType::withResponse);
    m_clock->runDue();
    QCOMPARE(peripheral->violations().size(), 3);
    QVERIFY(peripheral->violations()[0].contains(u"longer than the maximum of 100"_s));
    QCOMPARE(peripheral->amp()->received().size(), 1);
    // The platform tells of the one it refuses on the way (too long).
    QCOMPARE(m_recorder->events.count(u"write refused FFC1"_s), 1);

    // A write arrives late when the link is slow.
    peripheral->setLatency(0.25, 0);
    peripheral->writeValue(request, write, ZozavWriteType::withoutResponse);
    m_clock->advance(0.125);
    QCOMPARE(peripheral->amp()->received().size(), 1);
    m_clock->advance(0.125);
    QCOMPARE(peripheral->amp()->received().size(), 2);
}

void TestLink::backPressureRefusesWritesUntilTheLinkDrains()
{
    auto peripheral = connectAmp(ampId);
    const auto write = findCharacteristic(*peripheral, u"FFC1"_s);
    // Two writes fill the link and each slot frees 0.25 s after its write.
    peripheral->setBackPressure(2, 0.25);
    QVERIFY(peripheral->canSendWriteWithoutResponse());
    peripheral->writeValue(QByteArray(10, '\x01'), write, ZozavWriteType::withoutResponse);
    QVERIFY(peripheral->canSendWriteWithoutResponse());
    peripheral->writeValue(QByteArray(10, '\x02'), write, ZozavWriteType::withoutResponse);
    QVERIFY(!peripheral->canSendWriteWithoutResponse());
    // The third write exceeds the two slots: it is logged as a violation and is missing from
    // writes().
    peripheral->writeValue(QByteArray(10, '\x03'), write, ZozavWriteType::withoutResponse);
    QCOMPARE(peripheral->violations(), QStringList { u"a write while the link refused writes"_s });
    QCOMPARE(peripheral->writes().size(), 2);

    m_clock->advance(0.125);
    QVERIFY(!m_recorder->events.contains(u"ready"_s));
    m_clock->advance(0.125);
    // The first slot frees at 0.25 s and produces a single "ready" report.
    QCOMPARE(m_recorder->events, QStringList { u"ready"_s });
    QVERIFY(peripheral->canSendWriteWithoutResponse());
    // The second slot frees without a second report.
    m_clock->advance(0.25);
    // At 0.5 s the second slot frees too, but the count of ready reports stays at 1.
    QCOMPARE(peripheral->readyToSendReports(), 1);
    // The junk written reached the amp's reader, which said so.
    QVERIFY(!peripheral->amp()->issues().isEmpty());
}

void TestLink::notificationsCanBeShapedAnyWay_data()
{
    // Sizes are cycled over the notifications, and an empty list means one notification per block.
    // Coalesce lets blocks share a notification. A count of -1 skips the count check where the
    // count depends on the cuts.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("coalesce");
    QTest::addColumn<QByteArray>("junk");
    QTest::addColumn<int>("notifications");
    // A three-chunk reply (blocks of 173, 173 and the rest).
    QTest::newRow("one notification per block") << QList<int> {} << false << QByteArray() << 3;
    QTest::newRow("all blocks in one notification") << QList<int> {} << true << QByteArray() << 1;
    QTest::newRow("byte by byte") << QList<int> { 1 } << false << QByteArray() << -1;
    QTest::newRow("cut anywhere, across blocks") << QList<int> { 5, 200, 17 } << true << QByteArray() << -1;
    // The size argument is needed because the junk starts with a zero byte, which would otherwise
    // end the array at once.
    QTest::newRow("junk between blocks") << QList<int> {} << false << QByteArray("\x00\xF7junk\x01", 7) << 3;
}

void TestLink::notificationsCanBeShapedAnyWay()
{
    QFETCH(QList<int>, sizes);
    QFETCH(bool, coalesce);
    QFETCH(QByteArray, junk);
    QFETCH(int, notifications);
    auto peripheral = connectAmp(ampId);
    // Shapes only the reply stream; the tone request still goes to the amp through writeToAmp.
    peripheral->setNotificationSizes(sizes, coalesce);
    peripheral->setJunkBetweenBlocks(junk);
    // Sequence 0x12 comes back as "#18", since the decoded sequence is printed in decimal.
    writeToAmp(peripheral, toneRequestBlock(0x12));
    m_clock->runDue();

    QList<SimulatedFrame> sent = peripheral->amp()->sent();
    // The tone reply goes out as three blocks.
    QCOMPARE(sent.size(), 3);
    QByteArray expected;
    // The serial number opened the link, so junk precedes every block here.
    for (const SimulatedFrame &frame : std::as_const(sent))
        expected.append(junk + frame.block);
    QCOMPARE(m_recorder->receivedBytes(), expected);
    if (notifications > 0)
        QCOMPARE(m_recorder->values.size(), notifications);
    // Each notification stays within its size in the cycle. With {5, 200, 17}, notification 0 is
    // at most 5 bytes, 1 at most 200, 2 at most 17 and 3 at most 5 again.
    for (qsizetype i = 0; i < m_recorder->values.size() && !sizes.isEmpty(); ++i)
        QCOMPARE(m_recorder->values[i].size() <= sizes[i % sizes.size()], true);
    // However cut, the application reads one tone reply.
    QCOMPARE(decodedMessages(*m_clock, m_recorder->values), QStringList { u"03/01 #18"_s });
}

void TestLink::faultsOnTheAmpsMessages_data()
{
    QTest::addColumn<SimulatedFault::Kind>("kind");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("later");
    // A corrupted block is dropped by the decoder and reported as checksum_mismatch; no other row
    // sees that event.
    QTest::addColumn<bool>("checksumMismatch");
    // Three knob turns on the amp (#1, #2, #3); the fault hits the second.
    QTest::newRow("lost") << SimulatedFault::Kind::lose << QStringList { u"03/37 #1"_s, u"03/37 #3"_s }
                          << QStringList { u"03/37 #1"_s, u"03/37 #3"_s } << false;
    QTest::newRow("duplicated") << SimulatedFault::Kind::duplicate
                                << QStringList { u"03/37 #1"_s, u"03/37 #2"_s, u"03/37 #2"_s, u"03/37 #3"_s }
                                << QStringList { u"03/37 #1"_s, u"03/37 #2"_s, u"03/37 #2"_s, u"03/37 #3"_s }
                                << false;
    QTest::newRow("corrupted") << SimulatedFault::Kind::corrupt
                               << QStringList { u"03/37 #1"_s, u"03/37 #3"_s }
                               << QStringList { u"03/37 #1"_s, u"03/37 #3"_s } << true;
    QTest::newRow("reordered") << SimulatedFault::Kind::reorder
                               << QStringList { u"03/37 #1"_s, u"03/37 #3"_s, u"03/37 #2"_s }
                               << QStringList { u"03/37 #1"_s, u"03/37 #3"_s, u"03/37 #2"_s } << false;
    // Delay holds #2 back by 0.5 s. It is missing at first and appears after #3 once the clock has
    // advanced 1.0 s.
    QTest::newRow("late") << SimulatedFault::Kind::delay << QStringList { u"03/37 #1"_s, u"03/37 #3"_s }
                          << QStringList { u"03/37 #1"_s, u"03/37 #3"_s, u"03/37 #2"_s } << false;
}

void TestLink::faultsOnTheAmpsMessages()
{
    QFETCH(SimulatedFault::Kind, kind);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, later);
    QFETCH(bool, checksumMismatch);
    auto peripheral = connectAmp(ampId);
    SimulatedFault fault;
    fault.kind = kind;
    // Only amp-to-app messages with cmd 0x03, sub 0x37 are affected. skip = 1 lets the first
    // matching message through and hits the second.
    fault.direction = SimulatedFault::Direction::toApp;
    fault.cmd = 0x03;
    fault.sub = 0x37;
    fault.skip = 1;
    fault.delay = 0.5;
    SimulatedAmp *amp = peripheral->amp();
    amp->faults().add(fault);
    amp->setCurrentTone(SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2));
    amp->turnKnob(u"Twin"_s, 0, 0.1f);
    amp->turnKnob(u"Twin"_s, 1, 0.2f);
    amp->turnKnob(u"Twin"_s, 2, 0.3f);
    // The serial number came first on this link, so the knob turns are 2..4
    // of the amp's counter; renumber them 1..3 for reading.
    m_clock->runDue();
    QStringList events;
    // Entries look like "03/37 #N"; the first seven characters are kept and N is lowered by one,
    // so "03/37 #3" becomes "03/37 #2".
    const auto renumber = [](QStringList list) {
        for (QString &entry : list)
            entry = entry.left(7) + QString::number(entry.mid(7).toInt() - 1);
        return list;
    };
    // Events are collected only on this first read, because the second read decodes the same
    // blocks again.
    QCOMPARE(renumber(decodedMessages(*m_clock, m_recorder->values, &events)), atOnce);
    QCOMPARE(events.contains(u"checksum_mismatch"_s), checksumMismatch);
    // 1.0 s is past the 0.5 s delay. The fresh decoder then reads every notification so far,
    // including the late one.
    m_clock->advance(1.0);
    QCOMPARE(renumber(decodedMessages(*m_clock, m_recorder->values)), later);
    // The amp's record holds what it sent, not what the link made of it.
    QCOMPARE(amp->sent(0x03, 0x37).size(), 3);
}

void TestLink::linksEndInEveryWay()
{
    // An unexpected disconnect, with a reply still on its way.
    auto peripheral = connectAmp(ampId);
    // The reply is held back by 0.5 s, so the disconnect below overtakes it.
    peripheral->setLatency(0, 0.5);
    writeToAmp(peripheral, toneRequestBlock(0x01));
    m_clock->runDue();
    m_central->disconnectUnexpectedly(ampId);
    m_clock->advance(1.0);
    // Only the disconnect is reported: the reply still in flight is dropped along with the link,
    // and the services go with it.
    QCOMPARE(m_recorder->events,
        QStringList { u"disconnect C0:FF:EE:00:00:02 The connection has timed out unexpectedly."_s });
    QVERIFY(m_recorder->values.isEmpty());
    QVERIFY(!peripheral->isLinkOpen());
    QVERIFY(!peripheral->services());

    // Cancelling a live connection, and cancelling when nothing is open.
    peripheral = connectAmp(ampId);
    m_central->cancelPeripheralConnection(peripheral);
    // The second cancel finds nothing open and adds no event; "-" means no error.
    m_central->cancelPeripheralConnection(peripheral);
    m_clock->runDue();
    QCOMPARE(m_recorder->events, QStringList { u"disconnect C0:FF:EE:00:00:02 -"_s });

    // A failed connection request.
    m_recorder->events.clear();
    // Only the next connect fails; the connects after it in this test succeed.
    m_central->failNextConnect(u"Peer removed pairing information"_s);
    m_central->connect(peripheral);
    m_clock->runDue();
    QCOMPARE(
        m_recorder->events, QStringList { u"fail C0:FF:EE:00:00:02 Peer removed pairing information"_s });

    // A request to a switched-off amp stays open until the amp comes on.
    m_recorder->events.clear();
    m_central->setAdvertising(ampId, false);
    m_central->setConnectDelay(0.25);
    m_central->connect(peripheral);
    // Even after 60 s the request neither completes nor fails while the amp is not advertising.
    // Once it advertises again, the 0.25 s connect delay runs before the connect event.
    m_clock->advance(60);
    QVERIFY(m_recorder->events.isEmpty());
    m_central->setAdvertising(ampId, true);
    m_clock->advance(0.25);
    QCOMPARE(m_recorder->events, QStringList { u"connect C0:FF:EE:00:00:02"_s });

    // Switching the amp off drops the link with an error; losing power drops
    // it silently and reports the state.
    m_central->setAdvertising(ampId, false);
    m_clock->runDue();
    QCOMPARE(m_recorder->events.last(),
        u"disconnect C0:FF:EE:00:00:02 The connection has timed out unexpectedly."_s);
    m_central->setAdvertising(ampId, true);
    // connectAmp only calls runDue and never advances the clock, so the connect delay is reset to
    // zero first.
    m_central->setConnectDelay(0);
    peripheral = connectAmp(ampId);
    m_central->setState(ZozavCentralState::PoweredOff);
    m_clock->runDue();
    // Losing power gives only the state report, with no disconnect callback, though the link is
    // closed.
    QCOMPARE(m_recorder->events, QStringList { u"state 4"_s });
    QVERIFY(!peripheral->isLinkOpen());
    m_central->setState(ZozavCentralState::PoweredOn);
    m_clock->runDue();
    QCOMPARE(m_recorder->events.last(), u"state 5"_s);
}

void TestLink::retrievesKnownAndConnectedPeripherals()
{
    // Nothing is connected yet, so there is nothing to retrieve.
    QVERIFY(m_central->retrieveConnectedPeripherals({ u"FFC0"_s }).isEmpty());
    m_central->setSystemConnected(goId, true);
    auto amp = connectAmp(ampId);
    const auto connected = m_central->retrieveConnectedPeripherals({ u"FFC0"_s });
    // The app's own connection comes first, then the device the system holds connected.
    QCOMPARE(connected.size(), 2);
    QCOMPARE(connected[0], ZozavPeripheralRef(amp));
    QCOMPARE(connected[1]->identifier(), goId);
    // Neither connected device offers 180D.
    QVERIFY(m_central->retrieveConnectedPeripherals({ u"180D"_s }).isEmpty());

    // A device the system holds connected can be discovered without a
    // connection request of the application's own.
    auto go = m_central->peripheral(goId);
    go->setDelegate(m_recorder.get());
    m_recorder->events.clear();
    go->discoverServices();
    m_clock->runDue();
    QCOMPARE(m_recorder->events, QStringList { u"services FFC0,FFC8,180A,180F"_s });

    // When that link breaks, the application hears of it.
    m_recorder->events.clear();
    m_central->disconnectUnexpectedly(goId);
    m_clock->runDue();
    QCOMPARE(m_recorder->events,
        QStringList { u"disconnect C0:FF:EE:00:00:03 The connection has timed out unexpectedly."_s });
    QCOMPARE(m_central->retrieveConnectedPeripherals({ u"FFC0"_s }), QList<ZozavPeripheralRef> { amp });

    // The lowercase identifier still finds the amp, and the unknown identifier adds nothing. The
    // call log keeps the identifiers as they were passed.
    const auto known = m_central->retrievePeripherals({ u"c0:ff:ee:00:00:02"_s, u"00:00:00:00:00:00"_s });
    QCOMPARE(known, QList<ZozavPeripheralRef> { amp });
    m_central->forgetPeripheral(ampId);
    QVERIFY(m_central->retrievePeripherals({ ampId }).isEmpty());
    QVERIFY(m_central->calls().contains(u"retrieve [c0:ff:ee:00:00:02,00:00:00:00:00:00]"_s));
}

void TestLink::delegatesAreHeldWeakly()
{
    // Callbacks on their way when the delegate goes reach nobody.
    auto peripheral = m_central->peripheral(ampId);
    peripheral->setDelegate(m_recorder.get());
    m_central->connect(peripheral);
    m_central->scanForPeripherals({}, false);
    // The connect and scan callbacks are already queued when the recorder goes.
    m_recorder.reset();
    QVERIFY(!m_central->delegate());
    QVERIFY(!peripheral->delegate());
    // Queued callbacks still run. The connection opens, but no delegate is left to hear of it.
    m_clock->runDue();
    QVERIFY(m_central->isConnectionOpen(ampId));

    // A delegate may drop its last reference to a peripheral from inside
    // that peripheral's callback.
    m_recorder = std::make_unique<SimulationRecorder>();
    // Built directly on the central's queue and never added to the central; openLink opens its
    // link without a connect request.
    auto held = std::make_shared<SimulatedPeripheral>(m_central->queue(), u"11:22:33:44:55:66"_s,
        u"Zozav 40"_s, std::make_unique<SimulatedAmp>(m_central->queue(), SimulatedAmpBehaviour::zozav40()));
    held->setDelegate(m_recorder.get());
    held->openLink();
    held->discoverServices();
    held->discoverServices();
    // The first recorded event resets the only reference to the peripheral from inside its own
    // callback. The second queued discovery is then dropped along with it.
    m_recorder->onEvent = [&held](const QString &) { held.reset(); };
    m_clock->runDue();
    QVERIFY(!held);
    QCOMPARE(m_recorder->events.size(), 1); // the second discovery went with the peripheral
}

void TestLink::deliversOnTheEventLoopWithARealClock()
{
    // With a real clock, callbacks come through the Qt event loop rather than runDue.
    SystemClock clock;
    SimulatedCentral central(clock);
    central.addAmp(ampId, u"Zozav 40"_s, SimulatedAmpBehaviour::zozav40());
    SimulationRecorder recorder;
    central.setDelegate(&recorder);
    central.scanForPeripherals({}, false);
    // Nothing is reported inside the calls, not even the initial state.
    QVERIFY(recorder.events.isEmpty());
    // Spins the event loop for up to 2000 ms until both the state report and the discovery have
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events.size(), 2, 2000);
    QCOMPARE(recorder.events, (QStringList { u"state 5"_s, u"discover C0:FF:EE:00:00:02 Zozav 40 -55"_s }));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
