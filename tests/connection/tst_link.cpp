// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link on its own, against a simulated central on virtual time: the
// user's disconnect and the platform's report of it, the pending connect
// resumed exactly once, the end of every link announced to the other parts,
// and reconnection to the remembered amp.
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "MemorySavedAmpStore.h"
#include "RecordingLogStore.h"
#include "SimulatedCentral.h"
#include "SimulatedPeripheral.h"
#include "ZozavEventLog.h"
#include "ZozavLink.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"C0:FF:EE:00:00:61"_s;

struct Fixture
{
    ManualClock clock;
    RecordingLogStore store { clock };
    ZozavEventLog log { clock, &store };
    ManagerStatus status;
    MemorySavedAmpStore savedAmps;
    SimulatedCentral *central = nullptr;
    std::unique_ptr<ZozavLink> link;

    Fixture()
    {
        auto simulated = std::make_unique<SimulatedCentral>(clock);
        central = simulated.get();
        central->addAmp(ampId, u"Zozav 40"_s);
        link = std::make_unique<ZozavLink>(std::move(simulated), clock, savedAmps, status, log);
        clock.advance(0.01);
    }

    void scan()
    {
        link->startScanning();
        clock.advance(0.05);
        QCOMPARE(link->discoveredDevices().size(), 1);
    }

    qsizetype connects() const { return central->calls().count(u"connect "_s + ampId); }
};

} // namespace

class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void theUsersDisconnectIsTakenForOneReportOnly();
    void aPendingConnectIsResumedOnce_data();
    void aPendingConnectIsResumedOnce();
    void everyEndOfALinkIsAnnounced();
    void aLinkThatComesUpClearsTheErrorOfAnEarlierOne_data();
    void aLinkThatComesUpClearsTheErrorOfAnEarlierOne();
};

void TestLink::theUsersDisconnectIsTakenForOneReportOnly()
{
    Fixture f;
    f.scan();
    f.link->connectTo(f.link->discoveredDevices().constFirst());
    f.clock.advance(1.0);
    QVERIFY(f.link->writeCharacteristic());
    QCOMPARE(f.link->connectedAmpModel(), ZozavAmpModel::Zozav40);

    f.link->disconnectFromAmp();
    QVERIFY(f.link->isUserDisconnecting());
    QVERIFY(!f.link->connectedPeripheral());
    QVERIFY(!f.link->writeCharacteristic());
    QCOMPARE(f.link->connectedAmpModel(), ZozavAmpModel::Unknown);
    f.clock.advance(1.0);
    QVERIFY(!f.link->isUserDisconnecting());
    QCOMPARE(f.connects(), 1);

    // Nothing held: a disconnect leaves nothing for a report to clear, so
    // the next link's loss reconnects.
    f.link->disconnectFromAmp();
    QVERIFY(!f.link->isUserDisconnecting());
    f.scan();
    f.link->connectTo(f.link->discoveredDevices().constFirst());
    f.clock.advance(1.0);
    f.central->disconnectUnexpectedly(ampId);
    f.clock.advance(0.01);
    QCOMPARE(f.connects(), 3);
    QCOMPARE(f.store.named(u"connection"_s, u"disconnected"_s).constLast().fields.value(u"user_initiated"_s),
        u"false"_s);
}

void TestLink::aPendingConnectIsResumedOnce_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("ready") << 0 << true;
    QTest::newRow("user disconnect") << 1 << false;
    QTest::newRow("radio off") << 2 << false;
}

void TestLink::aPendingConnectIsResumedOnce()
{
    QFETCH(int, ending);
    QFETCH(bool, succeeds);
    Fixture f;
    f.scan();
    QList<std::optional<ZozavTransportError>> results;
    f.link->connectTo(f.link->discoveredDevices().constFirst(),
        [&](const std::optional<ZozavTransportError> &error) { results.append(error); });
    QVERIFY(f.link->hasPendingConnect());
    if (ending == 1)
        f.link->disconnectFromAmp();
    if (ending == 2)
        f.central->setState(ZozavCentralState::PoweredOff);
    f.clock.advance(1.0);
    QCOMPARE(results.size(), 1);
    QCOMPARE(!results.constFirst().has_value(), succeeds);
    QVERIFY(!f.link->hasPendingConnect());

    // Later ends of the link resume nothing again.
    f.link->disconnectFromAmp();
    f.clock.advance(1.0);
    QCOMPARE(results.size(), 1);
}

void TestLink::everyEndOfALinkIsAnnounced()
{
    Fixture f;
    QSignalSpy ended(f.link.get(), &ZozavLink::linkReset);
    QSignalSpy ready(f.link.get(), &ZozavLink::ready);
    f.scan();
    f.link->connectTo(f.link->discoveredDevices().constFirst());
    f.clock.advance(1.0);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ended.size(), 0);

    // The amp stays silent: its link is dropped and made again, at once.
    f.link->reconnectAfterSilentAmp();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(f.connects(), 2);
    f.clock.advance(1.0);
    QCOMPARE(ready.size(), 2);
    QVERIFY(f.status.state().connection.isConnected());

    // The platform's loss of the link ends it and reconnects.
    f.central->disconnectUnexpectedly(ampId);
    f.clock.advance(1.0);
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ready.size(), 3);

    // A remembered amp the system no longer knows is forgotten at the next
    // loss, silently.
    f.central->forgetPeripheral(ampId);
    f.central->disconnectUnexpectedly(ampId);
    f.clock.advance(1.0);
    QCOMPARE(ended.size(), 3);
    QVERIFY(!f.savedAmps.amp);
    QVERIFY(f.status.state().connection.isDisconnected());
    QVERIFY(!f.status.lastError());
}

void TestLink::aLinkThatComesUpClearsTheErrorOfAnEarlierOne_data()
{
    // bluetoothd stops while the link waits for the remembered amp: the
    // connection request fails with its word, and the radio is gone.  Once
    // it is back, the link is made again on its own.  What the failure said
    // goes with the new link; a text set by anything else since stays.
    QTest::addColumn<QString>("setSince");
    QTest::newRow("nothing said since") << QString();
    QTest::newRow("another text since") << u"Tone send failed"_s;
}

void TestLink::aLinkThatComesUpClearsTheErrorOfAnEarlierOne()
{
    QFETCH(QString, setSince);
    Fixture f;
    f.savedAmps.amp = ZozavSavedAmp { ampId, u"Zozav 40"_s };
    f.central->setAdvertising(ampId, false);
    f.link->attemptAutoReconnect();
    f.clock.advance(1.0);
    QVERIFY(f.status.state().connection.isWaitingForAmp());
    QCOMPARE(f.connects(), 1);

    f.central->failNextConnect(u"Bluetooth stopped"_s);
    f.central->setAdvertising(ampId, true);
    f.clock.advance(0.1);
    f.central->setState(ZozavCentralState::Unsupported);
    f.clock.advance(0.1);
    QCOMPARE(f.status.lastError(), std::optional<QString>(u"Bluetooth stopped"_s));
    QVERIFY(f.status.state().connection.isDisconnected());
    if (!setSince.isEmpty())
        f.status.setLastError(setSince);

    QSignalSpy ready(f.link.get(), &ZozavLink::ready);
    f.central->setState(ZozavCentralState::PoweredOn);
    f.clock.advance(1.0);
    QCOMPARE(ready.size(), 1);
    QVERIFY(f.status.state().connection.isConnected());
    QCOMPARE(f.status.lastError(),
        setSince.isEmpty() ? std::optional<QString>() : std::optional<QString>(setSince));
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
