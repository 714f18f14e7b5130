// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The list of discovered amps on its own: which advertisers are listed and
// under what name and model, amps the system knows, and a full list that
// pushes out the amp heard from longest ago but never the one held.
#include "ManualClock.h"
#include "RecordingLogStore.h"
#include "SimulatedEventQueue.h"
#include "SimulatedPeripheral.h"
#include "ZozavDeviceList.h"
#include "ZozavEventLog.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds every part a device list needs, in declaration order: the clock, then the store and log
// that run on it, then the list that logs through them. Each member's initializer uses the members
// above it, so moving a line up breaks the chain. The event queue is shared by every simulated
// peripheral made here.
struct Fixture
{
    ManualClock clock;
    RecordingLogStore store { clock };
    ZozavEventLog log { clock, &store };
    ZozavDeviceList list { clock, log };
    std::shared_ptr<SimulatedEventQueue> events = std::make_shared<SimulatedEventQueue>(clock);

    // Each call makes a new peripheral object. Reusing an id therefore stands for the same amp
    // heard again, which is how the tests check that an amp is never listed twice.
    ZozavPeripheralRef peripheral(const QString &id, std::optional<QString> name) const
    {
        return std::make_shared<SimulatedPeripheral>(events, id, std::move(name), nullptr);
    }

    // Names come back in list order, so comparing them with a QStringList checks the order as well
    // as which devices are listed.
    QStringList names() const
    {
        QStringList result;
        for (const ZozavDevice &device : list.devices())
            result.append(device.name);
        return result;
    }
};

// Every advertisement made here carries the same single service UUID, so the local name, or the
// peripheral's own name, alone decides whether a device is listed.
ZozavAdvertisement advertising(std::optional<QString> localName)
{
    ZozavAdvertisement advertisement;
    advertisement.localName = std::move(localName);
    advertisement.serviceUuids = { u"FFC0"_s };
    return advertisement;
}

} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void listsZozavAmpsByName_data();
    void listsZozavAmpsByName();
    void knownAmpsComeFirstAndAreNeverListedTwice();
    void aFullListKeepsTheAmpHeld();
};

// Traced rows: "\tMy Zozav 40 " is listed trimmed, as model Zozav40. An own name wins over the
// advertised one. "ZOZAV 40" is not listed, so the match is case-sensitive. "Zozav Mega" is
// listed, but with model Unknown.
void TestDeviceList::listsZozavAmpsByName_data()
{
    QTest::addColumn<std::optional<QString>>("ownName");
    QTest::addColumn<std::optional<QString>>("advertisedName");
    QTest::addColumn<QString>("listedAs"); // empty: not listed
    QTest::addColumn<ZozavAmpModel>("model");
    const std::optional<QString> none;
    QTest::newRow("own name, trimmed")
        << std::optional(u"\tMy Zozav 40 "_s) << none << u"My Zozav 40"_s << ZozavAmpModel::Zozav40;
    QTest::newRow("advertised name") << none << std::optional(u"Zozav GO"_s) << u"Zozav GO"_s
                                     << ZozavAmpModel::ZozavGO;
    QTest::newRow("own name first") << std::optional(u"Zozav 2"_s) << std::optional(u"Zozav GO"_s)
                                    << u"Zozav 2"_s << ZozavAmpModel::Zozav2;
    QTest::newRow("another model word")
        << std::optional(u"Zozav Mega"_s) << none << u"Zozav Mega"_s << ZozavAmpModel::Unknown;
    QTest::newRow("capitals") << std::optional(u"ZOZAV 40"_s) << none << QString() << ZozavAmpModel::Unknown;
    QTest::newRow("nameless") << none << none << QString() << ZozavAmpModel::Unknown;
    QTest::newRow("another device") << std::optional(u"Speaker"_s) << none << QString()
                                    << ZozavAmpModel::Unknown;
}

void TestDeviceList::listsZozavAmpsByName()
{
    QFETCH(std::optional<QString>, ownName);
    QFETCH(std::optional<QString>, advertisedName);
    QFETCH(QString, listedAs);
    QFETCH(ZozavAmpModel, model);
    Fixture f;
    QSignalSpy changed(&f.list, &ZozavDeviceList::changed);
    // The empty last argument means no amp is held. The signal strength of -55 is the value the
    // list must keep.
    f.list.handleDiscovered(f.peripheral(u"A1"_s, ownName), advertising(advertisedName), -55, QString());
    // A device that is not listed leaves no trace: no entry, no changed signal and no log entry.
    if (listedAs.isEmpty()) {
        QVERIFY(f.list.devices().isEmpty());
        QCOMPARE(changed.size(), 0);
        QVERIFY(f.store.entries().isEmpty());
        return;
    }
    QCOMPARE(f.names(), QStringList { listedAs });
    QCOMPARE(f.list.devices().constFirst().model, model);
    QCOMPARE(f.list.devices().constFirst().rssi, -55);
    QCOMPARE(f.store.named(u"connection"_s, u"discovered"_s).constFirst().fields.value(u"name"_s), listedAs);

    // Heard again: the list stays as first recorded, and says nothing.
    f.list.handleDiscovered(
        f.peripheral(u"A1"_s, u"Zozav renamed"_s), advertising(advertisedName), -80, QString());
    QCOMPARE(f.names(), QStringList { listedAs });
    QCOMPARE(f.list.devices().constFirst().rssi, -55);
    QCOMPARE(changed.size(), 1);
}

// K1 is listed under its own name. K2 has no own name and takes the name given with it. K3 has
// neither and is listed as "Zozav". The second K1, with "Other", is ignored.
void TestDeviceList::knownAmpsComeFirstAndAreNeverListedTwice()
{
    Fixture f;
    f.list.addKnownPeripheral(f.peripheral(u"K1"_s, u"Zozav 2"_s), std::nullopt, QString());
    f.list.addKnownPeripheral(f.peripheral(u"K2"_s, std::nullopt), u"Rehearsal amp"_s, QString());
    f.list.addKnownPeripheral(f.peripheral(u"K3"_s, std::nullopt), std::nullopt, QString());
    f.list.addKnownPeripheral(f.peripheral(u"K1"_s, u"Zozav 2"_s), u"Other"_s, QString());
    f.list.handleDiscovered(f.peripheral(u"K2"_s, u"Zozav GO"_s), advertising(std::nullopt), -40, QString());
    f.list.handleDiscovered(f.peripheral(u"A1"_s, u"Zozav 40"_s), advertising(std::nullopt), -40, QString());
    // Known amps keep the order they were added in. Discovering K2 does not list it again, and the
    // advertiser A1 goes last.
    QCOMPARE(f.names(), (QStringList { u"Zozav 2"_s, u"Rehearsal amp"_s, u"Zozav"_s, u"Zozav 40"_s }));
    // K2 keeps signal strength 0 even though it was heard at -40, so a later discovery does not
    // update a listed amp's strength.
    QCOMPARE(f.list.devices().at(1).rssi, 0);
    // Known amps are listed silently; the advertisers are logged.
    QCOMPARE(f.store.named(u"connection"_s, u"discovered"_s).size(), 2);

    // clear() empties the list completely, known amps included.
    f.list.clear();
    QVERIFY(f.list.devices().isEmpty());
}

// Trace: HELD plus cap+10 advertisers makes cap+11 devices, so eleven must go. They are A0 to A10,
// the ones heard longest ago. HELD stays first although it is the oldest.
void TestDeviceList::aFullListKeepsTheAmpHeld()
{
    Fixture f;
    const qsizetype cap = ZozavDeviceList::maximumDiscoveredDevices;
    // The amp held is the first one heard, and not heard again.
    f.list.handleDiscovered(
        f.peripheral(u"HELD"_s, u"Zozav held"_s), advertising(std::nullopt), -50, QString());
    for (int i = 0; i < cap + 10; ++i) {
        // Advancing the clock gives each amp a distinct, later time heard, so "longest ago" is
        // always well defined.
        f.clock.advance(0.1);
        f.list.handleDiscovered(
            f.peripheral(u"A%1"_s.arg(i), u"Zozav %1"_s.arg(i)), advertising(std::nullopt), -60, u"HELD"_s);
        // The cap holds after every single discovery, not only at the end.
        QVERIFY(f.list.devices().size() <= cap);
    }
    QCOMPARE(f.list.devices().size(), cap);
    QCOMPARE(f.list.devices().constFirst().id, u"HELD"_s);
    QCOMPARE(f.list.devices().at(1).name, u"Zozav 11"_s);
    QCOMPARE(f.list.devices().constLast().name, u"Zozav %1"_s.arg(cap + 9));

    // Heard again, an amp is the newest heard of.
    f.list.handleDiscovered(f.peripheral(u"A11"_s, u"Zozav 11"_s), advertising(std::nullopt), -60, u"HELD"_s);
    f.list.handleDiscovered(
        f.peripheral(u"NEW"_s, u"Zozav new"_s), advertising(std::nullopt), -60, u"HELD"_s);
    QCOMPARE(f.list.devices().at(1).name, u"Zozav 11"_s);
    QVERIFY(!f.list.devices().contains(ZozavDevice { u"A12"_s, {}, 0, {}, ZozavAmpModel::Unknown }));
}

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
