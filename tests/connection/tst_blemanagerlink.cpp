// The Bluetooth manager's finer rules: start-up with a remembered amp, the
// known-device list, pending connects, stray platform reports, the framing
// and sequence of single commands, routing of the amp's messages, the
// tone-read retry timer and the loading of a sent tone.
#include "BLEManagerFixture.h"
#include "EffectInfo.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "ZozavMessageEncoder.h"
#include "ZozavValueWriters.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"C0:FF:EE:00:00:02"_s;
const QString otherId = u"C0:FF:EE:00:00:09"_s;

QByteArray serialBody(const QString &serial)
{
    QByteArray body;
    if (!zozavWriteString(body, serial))
        return {};
    return body;
}

} // namespace

class TestBLEManagerLink : public QObject
{
    Q_OBJECT

private slots:
    void startsWaitingForTheRememberedAmpAndReconnectsAtPowerOn();
    void scanningNeedsTheRadioAndListsKnownAmpsFirst();
    void observersHearOnlyRealChanges();
    void pendingConnectsEndWithTheReasonOfTheReset_data();
    void pendingConnectsEndWithTheReasonOfTheReset();
    void reportsWithoutALinkAreOnlyLogged();
    void singleCommandsAreFramedWithConsecutiveSequences();
    void routesTheAmpsMessagesByCommand_data();
    void routesTheAmpsMessagesByCommand();
    void aSilentAmpIsReconnectedOnTheTenthTick();
    void aSentToneIsLoadedAsTheWriterSendsIt();
    void toneReadsRunOnceAtTheEarliestTimeAsked_data();
    void toneReadsRunOnceAtTheEarliestTimeAsked();
    void healthReturnsAfterThreeCleanOperations();
};

void TestBLEManagerLink::startsWaitingForTheRememberedAmpAndReconnectsAtPowerOn()
{
    BLEManagerFixture f(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage Zozav 2"_s });
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::waitingForAmp(u"Stage Zozav 2"_s));
    f.central->addAmp(ampId, u"Zozav 2"_s);
    f.run(1.0);
    QVERIFY(f.central->calls().contains(u"connect %1"_s.arg(ampId)));
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Stage Zozav 2"_s));
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);

    // A remembered amp the system no longer knows is forgotten silently.
    BLEManagerFixture unknown(ZozavCentralState::PoweredOn, ZozavSavedAmp { otherId, u"Gone"_s });
    unknown.run();
    QVERIFY(!unknown.savedAmps.amp);
    QVERIFY(unknown.manager->state().connection.isDisconnected());
    QVERIFY(unknown.manager->lastErrorText().isEmpty());
}

void TestBLEManagerLink::scanningNeedsTheRadioAndListsKnownAmpsFirst()
{
    BLEManagerFixture f(ZozavCentralState::PoweredOff, ZozavSavedAmp { otherId, u"Rehearsal amp"_s });
    const auto held = f.central->addAmp(ampId, u"Zozav GO"_s);
    f.central->setSystemConnected(ampId, true);
    const auto remembered = f.central->addAmp(otherId, u"Zozav 40"_s);
    remembered->setName(std::nullopt);
    f.run();
    QCOMPARE(f.savedAmps.clears, 0);

    QSignalSpy errorChanged(f.manager.get(), &ZozavBLEManager::lastErrorChanged);
    f.manager->startScanning();
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    QCOMPARE(errorChanged.size(), 1);
    QVERIFY(!f.central->isScanning());
    QVERIFY(f.central->violations().isEmpty());

    f.central->setState(ZozavCentralState::PoweredOn);
    f.run();
    f.manager->disconnect(); // the remembered amp is connecting by now
    f.manager->startScanning();
    QVERIFY(f.manager->lastErrorText().isEmpty());
    QVERIFY(f.manager->state().connection.isScanning());
    // Before any advertisement: the amp the system holds, then the remembered one.
    QCOMPARE(f.manager->discoveredDevices().size(), 2);
    QCOMPARE(f.manager->discoveredDevices().at(0).id, ampId);
    QCOMPARE(f.manager->discoveredDevices().at(0).rssi, 0);
    QCOMPARE(f.manager->discoveredDevices().at(0).model, ZozavAmpModel::ZozavGO);
    QCOMPARE(f.manager->discoveredDevices().at(1).name, u"Rehearsal amp"_s);
    QCOMPARE(f.manager->discoveredDevices().at(1).rssi, 0);
    f.run();
    QCOMPARE(f.manager->discoveredDevices().size(), 2);
    QVERIFY(f.central->calls().contains(u"scan [] duplicates=false"_s));

    // Connecting stops the scan first.
    f.manager->connect(f.manager->discoveredDevices().at(0));
    QVERIFY(!f.central->isScanning());
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connecting(u"Zozav GO"_s));
    Q_UNUSED(held);
}

void TestBLEManagerLink::observersHearOnlyRealChanges()
{
    BLEManagerFixture f;
    QSignalSpy errorChanged(f.manager.get(), &ZozavBLEManager::lastErrorChanged);
    f.manager->setLastError(u"Connection failed"_s);
    f.manager->setLastError(u"Connection failed"_s);
    QCOMPARE(errorChanged.size(), 1);

    QSignalSpy toneChanged(f.manager.get(), &ZozavBLEManager::currentToneChanged);
    ToneReference tone;
    tone.id = u"local-1"_s;
    tone.name = u"First"_s;
    f.manager->setCurrentTone(tone);
    tone.name = u"Renamed"_s;
    f.manager->setCurrentTone(tone);
    QCOMPARE(toneChanged.size(), 1);
    QCOMPARE(f.manager->currentTone()->name, u"Renamed"_s);
    f.manager->setCurrentTone(std::nullopt);
    QCOMPARE(toneChanged.size(), 2);

    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    f.manager->disconnect(); // already disconnected
    QCOMPARE(stateChanged.size(), 0);
}

void TestBLEManagerLink::pendingConnectsEndWithTheReasonOfTheReset_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<ZozavTransportError>("expected");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("failed connect") << 0
                                    << ZozavTransportError::connectionFailed(
                                           u"Peer removed pairing information"_s)
                                    << u"Peer removed pairing information"_s;
    QTest::newRow("failed connect without error")
        << 1 << ZozavTransportError::connectionFailed(u"Connection failed"_s) << u"Connection failed"_s;
    QTest::newRow("radio off") << 2 << ZozavTransportError::bluetoothUnavailable() << QString();
    QTest::newRow("user disconnect") << 3
                                     << ZozavTransportError::connectionFailed(
                                            u"Disconnected before transport became ready"_s)
                                     << QString();
}

void TestBLEManagerLink::pendingConnectsEndWithTheReasonOfTheReset()
{
    QFETCH(int, ending);
    QFETCH(ZozavTransportError, expected);
    QFETCH(QString, lastError);
    BLEManagerFixture f;
    f.central->addAmp(ampId, u"Zozav 2"_s);
    f.central->setConnectDelay(0.5);
    if (ending == 0)
        f.central->failNextConnect(u"Peer removed pairing information"_s);
    if (ending == 1)
        f.central->failNextConnect(std::nullopt);
    f.manager->startScanning();
    f.run();
    QList<std::optional<ZozavTransportError>> results;
    f.manager->connect(
        *f.device(ampId), [&](const std::optional<ZozavTransportError> &error) { results.append(error); });
    if (ending == 2)
        f.central->setState(ZozavCentralState::PoweredOff);
    if (ending == 3)
        f.manager->disconnect();
    f.run(2.0);

    QCOMPARE(results.size(), 1);
    QVERIFY(results.constFirst());
    QCOMPARE(*results.constFirst(), expected);
    QCOMPARE(f.manager->lastErrorText(), lastError);
    QVERIFY(!f.manager->link().hasPendingConnect());
    QVERIFY(f.manager->state().connection.isDisconnected());
    // No retry follows a failed connect.
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 1);
}

void TestBLEManagerLink::reportsWithoutALinkAreOnlyLogged()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 2"_s);
    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    f.manager->link().centralManagerDidConnect(*f.central, peripheral);
    f.manager->link().centralManagerDidFailToConnect(*f.central, peripheral, u"nope"_s);
    f.manager->link().centralManagerDidDisconnectPeripheral(*f.central, peripheral, std::nullopt);
    f.run();
    QCOMPARE(stateChanged.size(), 0);
    QVERIFY(f.manager->lastErrorText().isEmpty());
    QVERIFY(!f.manager->link().connectedPeripheral());
    QCOMPARE(f.log.names(), QStringList { u"connection/disconnected"_s });
    QVERIFY(peripheral->writes().isEmpty());
    QVERIFY(!f.central->calls().contains(u"connect %1"_s.arg(ampId)));
}

void TestBLEManagerLink::singleCommandsAreFramedWithConsecutiveSequences()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    QVERIFY(f.connectTo(ampId));
    const quint8 first = f.manager->writeQueue().nextSequence();

    peripheral->clearRecords();
    for (int i = 0; i < 0x3E; ++i)
        f.manager->sendToneRequest();
    QCOMPARE(f.manager->writeQueue().nextSequence(), first);
    QCOMPARE(peripheral->writes().size(), 0x3E);

    // The tone request's exact block, with its sequence byte.
    const QByteArray request = peripheral->writes().constFirst();
    QCOMPARE(request.size(), 60);
    QByteArray expected = QByteArray::fromHex("01fe000053fe3c") + QByteArray(9, '\0');
    expected += QByteArray::fromHex("f001") + char(first) + QByteArray::fromHex("01020100") + char(0x01);
    expected += QByteArray(35, '\0') + char(0xF7);
    QCOMPARE(request.toHex(), expected.toHex());
    for (int i = 0; i < 0x3E; ++i)
        QCOMPARE(quint8(peripheral->writes().at(i).at(18)), quint8((first - 1 + i) % 0x3E + 1));

    // Without a link nothing is written, but the counter goes on and
    // continues after the reset.
    f.manager->disconnect();
    f.manager->sendToneRequest();
    QCOMPARE(f.manager->writeQueue().nextSequence(), ZozavMessageEncoder::nextSequence(first));
    QVERIFY(f.manager->writeQueue().pendingWriteQueue().isEmpty());
}

void TestBLEManagerLink::routesTheAmpsMessagesByCommand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("serial"); // expected afterwards ("-": none)
    QTest::addColumn<double>("readAfter"); // a tone read follows after this long (-1: none)

    const QByteArray serial = serialBody(u"SN-42"_s);
    QTest::newRow("serial") << u"Zozav 40"_s << 0x03 << 0x23 << serial << u"SN-42"_s << -1.0;
    QTest::newRow("serial as acknowledgement") << u"Zozav 40"_s << 0x04 << 0x23 << serial << u"amp"_s << -1.0;
    QTest::newRow("unreadable serial") << u"Zozav 40"_s << 0x03 << 0x23
                                       << QByteArray("\x05\xA5"
                                                     "ab",
                                              4)
                                       << u"-"_s << -1.0;
    QTest::newRow("preset chosen on the amp")
        << u"Zozav 40"_s << 0x03 << 0x38 << QByteArray(1, '\x01') << u"amp"_s << 0.25;
    QTest::newRow("stray preset acknowledgement")
        << u"Zozav 40"_s << 0x04 << 0x38 << QByteArray() << u"amp"_s << 2.0;
    QTest::newRow("preset acknowledgement, other command")
        << u"Zozav 40"_s << 0x02 << 0x38 << QByteArray() << u"amp"_s << 2.0;
    QTest::newRow("empty switch acknowledgement, fallback")
        << u"Zozav 40"_s << 0x04 << 0x15 << QByteArray() << u"amp"_s << 0.25;
    QTest::newRow("empty swap acknowledgement, fallback")
        << u"Zozav 40"_s << 0x04 << 0x06 << QByteArray() << u"amp"_s << 0.25;
    QTest::newRow("empty switch acknowledgement, GO")
        << u"Zozav GO"_s << 0x04 << 0x15 << QByteArray() << u"amp"_s << -1.0;
    QTest::newRow("empty switch acknowledgement, Zozav 2")
        << u"Zozav 2"_s << 0x04 << 0x15 << QByteArray() << u"amp"_s << -1.0;
    QTest::newRow("ignored sub-command")
        << u"Zozav 40"_s << 0x03 << 0x62 << QByteArray(3, '\x01') << u"amp"_s << -1.0;
    QTest::newRow("tone on an application command")
        << u"Zozav 40"_s << 0x01 << 0x01 << QByteArray(3, '\x01') << u"amp"_s << -1.0;
}

void TestBLEManagerLink::routesTheAmpsMessagesByCommand()
{
    QFETCH(QString, name);
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(QByteArray, body);
    QFETCH(QString, serial);
    QFETCH(double, readAfter);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, name)->amp();
    QVERIFY(f.connectTo(ampId));
    const qsizetype reads = amp->received(0x02, 0x01).size();
    const QList<AmpToneModel::EffectSlot> chain = f.manager->ampToneModel()->effectSlots();

    ZozavCommand command;
    command.cmd = quint8(cmd);
    command.sub = quint8(sub);
    command.data = body;
    f.manager->router().dispatch(command);

    if (serial == u"-"_s)
        QVERIFY(!f.manager->serialNumber());
    else
        QCOMPARE(f.manager->serialNumberText(), serial == u"amp"_s ? amp->serialNumber() : serial);
    if (readAfter < 0) {
        f.run(3.0);
        QCOMPARE(amp->received(0x02, 0x01).size(), reads);
    } else {
        f.run(readAfter - 0.01);
        QCOMPARE(amp->received(0x02, 0x01).size(), reads);
        f.run(0.02);
        QCOMPARE(amp->received(0x02, 0x01).size(), reads + 1);
    }
    f.run(1.0);
    QCOMPARE(f.manager->ampToneModel()->effectSlots(), chain);
}

void TestBLEManagerLink::aSilentAmpIsReconnectedOnTheTenthTick()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(ampId, u"Zozav 40"_s);
    SimulatedFault silence;
    silence.direction = SimulatedFault::Direction::toApp;
    silence.count = -1;
    peripheral->amp()->faults().add(silence);
    f.manager->startScanning();
    f.run();
    f.manager->connect(*f.device(ampId));
    f.run(0.1);
    QVERIFY(f.manager->state().connection.isConnected());
    QVERIFY(f.manager->toneReader().isToneRetryTimerRunning());

    f.run(8.95);
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 1);
    // One request at readiness, then one on every tick whose last request
    // is 2 s old: ticks 2, 4, 6 and 8.
    QCOMPARE(peripheral->amp()->received(0x02, 0x01).size(), 5);
    f.run(1.0);
    QCOMPARE(f.central->calls().count(u"cancel %1"_s.arg(ampId)), 1);
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 2);
    QVERIFY(!f.manager->hasReceivedAnyData());
    // The end of the cancelled link does not undo the new attempt.
    f.run(0.5);
    QVERIFY(f.manager->state().connection.isConnected());
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(ampId)), 2);
    const auto ended = f.log.named(u"connection"_s, u"disconnected"_s);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.constFirst().fields.value(u"user_initiated"_s), u"false"_s);
}

void TestBLEManagerLink::aSentToneIsLoadedAsTheWriterSendsIt()
{
    BLEManagerFixture f;
    ZozavTonePayload tone;
    tone.meta.name = u"Sent"_s;
    tone.sigpath = {
        { true, u"DelayMW"_s, { { 3, 0.7f }, { 0, 0.3f }, { -1, 0.9f } } },
        { false, u"GuitarEQ6"_s, { { 1, 0.6f }, { 9, 0.2f } } },
        { true, u"NotInTheCatalogue"_s, { { 0, 0.1f }, { 2, 0.2f } } },
    };
    f.manager->toneSync().loadSentToneIntoModel(tone);

    const QList<AmpToneModel::EffectSlot> chain = f.manager->ampToneModel()->effectSlots();
    QCOMPARE(chain.size(), 7);
    QCOMPARE(chain.at(0).dspId, u"DelayMono"_s);
    QVERIFY(chain.at(0).active);
    QCOMPARE(chain.at(0).params, (QList<float> { 0.3f, 0.0f, 0.0f, 0.7f, 0.0f }));
    QCOMPARE(chain.at(1).dspId, u"GuitarEQ6"_s);
    QCOMPARE(
        chain.at(1).params, (QList<float> { 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f }));
    QCOMPARE(chain.at(2).params, (QList<float> { 0.1f, 0.0f, 0.2f }));
    for (qsizetype i = 3; i < 7; ++i) {
        QCOMPARE(chain.at(i).dspId, u"bias.noisegate"_s);
        QVERIFY(!chain.at(i).active);
        QCOMPARE(chain.at(i).params, (QList<float> { 0.0f, 0.0f }));
    }
    // What the amp was sent is what the model shows.
    const ZozavTonePayload written = ZozavMessageEncoder::mapPayloadDspIds(tone);
    QCOMPARE(chain.at(1).params.size(),
        ZozavMessageEncoder::denseParams(u"GuitarEQ6"_s, written.sigpath.at(1).params)->size());
    QCOMPARE(f.manager->ampToneModel()->baselineSlots(), chain);
    QVERIFY(!f.manager->toneSync().captureNextToneAsBaseline());

    // A longer chain is cut to seven, as on the wire.
    ZozavTonePayload longer = tone;
    while (longer.sigpath.size() < 9)
        longer.sigpath.append({ true, u"Twin"_s, {} });
    f.manager->toneSync().loadSentToneIntoModel(longer);
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);
}

void TestBLEManagerLink::toneReadsRunOnceAtTheEarliestTimeAsked_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("later, then sooner") << 2.0 << 0.25;
    QTest::newRow("sooner, then later") << 0.25 << 2.0;
}

void TestBLEManagerLink::toneReadsRunOnceAtTheEarliestTimeAsked()
{
    QFETCH(double, first);
    QFETCH(double, second);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(ampId, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(ampId));
    f.run(2.0);
    const qsizetype reads = amp->received(0x02, 0x01).size();

    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    f.manager->scheduleToneRefresh(first);
    f.manager->scheduleToneRefresh(second);
    f.run(0.24);
    QCOMPARE(amp->received(0x02, 0x01).size(), reads);
    f.run(0.02);
    QCOMPARE(amp->received(0x02, 0x01).size(), reads + 1);
    f.run(3.0);
    QCOMPARE(amp->received(0x02, 0x01).size(), reads + 1);
    QVERIFY(stateChanged.size() >= 1);
}

void TestBLEManagerLink::healthReturnsAfterThreeCleanOperations()
{
    BLEManagerFixture f;
    QSignalSpy healthChanged(f.manager.get(), &ZozavBLEManager::connectionHealthChanged);
    f.manager->health().markDesynced();
    f.manager->health().markDesynced();
    QCOMPARE(healthChanged.size(), 1);
    f.manager->health().markCleanOp();
    f.manager->health().markCleanOp();
    QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Desynced);
    QCOMPARE(f.manager->consecutiveCleanOps(), 2);
    f.manager->health().markCleanOp();
    QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Healthy);
    QCOMPARE(healthChanged.size(), 2);
    QVERIFY(f.manager->toneReader().canDispatchDeferred());

    f.manager->health().markDesynced();
    f.manager->link().reset(ZozavBLEConnectionEvent::disconnected());
    QCOMPARE(f.manager->connectionHealth(), ZozavBLEManager::ConnectionHealth::Healthy);
    QCOMPARE(f.manager->consecutiveCleanOps(), 0);
}

QTEST_GUILESS_MAIN(TestBLEManagerLink)
#include "tst_blemanagerlink.moc"
