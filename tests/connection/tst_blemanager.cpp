// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Bluetooth manager against simulated amps on virtual time: finding amps,
// connecting and setting the link up, the first tone read, changes made on
// the amp, and the ends of a link and reconnection.
#include "BLEManagerFixture.h"
#include "EffectInfo.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "ZozavValueWriters.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Fixed addresses for the simulated peripherals; the fixture's device() and the central's call log
// both refer to devices by these strings.
const QString amp2Id = u"C0:FF:EE:00:00:02"_s;
const QString amp40Id = u"C0:FF:EE:00:00:40"_s;
const QString goId = u"C0:FF:EE:00:00:03"_s;
const QString namelessId = u"AA:BB:CC:DD:EE:01"_s;
const QString shoutingId = u"AA:BB:CC:DD:EE:02"_s;

// Reduces the model's chain to canonical effect ids; the overload below does the same for the
// amp's tone, so both sides go through one canonicalisation before being compared.
QStringList canonicalIds(const QList<AmpToneModel::EffectSlot> &chain)
{
    QStringList ids;
    for (const auto &slot : chain)
        ids.append(slot.canonicalDspId());
    return ids;
}

QStringList canonicalIds(const ZozavTonePayload &tone)
{
    QStringList ids;
    for (const auto &effect : tone.sigpath)
        ids.append(EffectInfo::canonicalDspId(effect.dspId));
    return ids;
}

// Parameter values in the order the amp lists them, the same shape as EffectSlot::params.
QList<float> valuesOf(const ZozavTonePayload::Effect &effect)
{
    QList<float> values;
    for (const auto &param : effect.params)
        values.append(param.value);
    return values;
}

// Body of an amp parameter message (0x37).
QByteArray parameterBody(const QString &dspId, int index, float value)
{
    // Layout: the effect id as zozavWriteString writes it, one byte of index, then the float; an
    // empty body comes back if the id cannot be written. The index keeps only its low eight bits.
    QByteArray body;
    if (!zozavWriteString(body, dspId))
        return {};
    body.append(char(quint8(index)));
    zozavWriteFloat(body, value);
    return body;
}

} // namespace

class TestBLEManager : public QObject
{
    Q_OBJECT

private slots:
    void listsAmpsByNameOnly();
    void aCrowdedRadioKeepsTheListAndTheLogBounded();
    void connectsSetsUpAndLoadsTheFirstTone_data();
    void connectsSetsUpAndLoadsTheFirstTone();
    void changesMadeOnTheAmpReachTheModel();
    void aPresetChosenOnTheAmpReplacesTheValuesHeld();
    void implausibleParameterValuesAreDropped_data();
    void implausibleParameterValuesAreDropped();
    void anUnexpectedDropReconnectsAndAUserDisconnectDoesNot();
    void setUpFailuresEndTheLinkWithoutReconnecting_data();
    void setUpFailuresEndTheLinkWithoutReconnecting();
    void connectingElsewhereDropsTheOldLinkFirst();
    void aRadioSwitchedOffNeverForgetsTheAmp();
    void aScanLooksAgainForAnAdapterPluggedInLate();
};

void TestBLEManager::listsAmpsByNameOnly()
{
    BLEManagerFixture f;
    // The trailing space and tab are expected to be trimmed from the listed name.
    f.central->addAmp(amp2Id, u"My Zozav 2 \t"_s, -55);
    f.central->addNamelessAdvertiser(namelessId, { u"FFC0"_s });
    // Neither the nameless advertiser nor this all-capitals name ends up in the list, so the name
    // match that admits a device is case-sensitive.
    f.central->addAmp(shoutingId, u"ZOZAV 40"_s, -60);
    f.manager->startScanning();
    f.run();

    // Scanning stays on after run(), which is what lets the later advertisement be heard.
    QVERIFY(f.manager->state().connection.isScanning());
    QCOMPARE(f.manager->discoveredDevices().size(), 1);
    const ZozavDevice device = f.manager->discoveredDevices().constFirst();
    QCOMPARE(device.id, amp2Id);
    QCOMPARE(device.name, u"My Zozav 2"_s);
    QCOMPARE(device.rssi, -55);
    QCOMPARE(device.model, ZozavAmpModel::Zozav2);

    const auto discovered = f.log.named(u"connection"_s, u"discovered"_s);
    QCOMPARE(discovered.size(), 1);
    QCOMPARE(discovered.constFirst().fields.value(u"name"_s), u"My Zozav 2"_s);
    // An rssi of -55 is logged under the bucket "good"; the amp field carries an amp_ prefix
    // instead of the device address.
    QCOMPARE(discovered.constFirst().fields.value(u"rssi_bucket"_s), u"good"_s);
    QVERIFY(discovered.constFirst().fields.value(u"amp"_s).startsWith(u"amp_"_s));

    // Seen again in the same signal bucket: neither the list nor the log moves.
    QSignalSpy listChanged(f.manager.get(), &ZozavBLEManager::discoveredDevicesChanged);
    // -50 falls in the same bucket as -55, so the stored rssi stays -55 and no change is
    // signalled.
    f.central->advertiseAgain(amp2Id, -50);
    f.run();
    QCOMPARE(listChanged.size(), 0);
    QCOMPARE(f.manager->discoveredDevices().constFirst().rssi, -55);
    QCOMPARE(f.log.named(u"connection"_s, u"discovered"_s).size(), 1);
}

void TestBLEManager::aCrowdedRadioKeepsTheListAndTheLogBounded()
{
    BLEManagerFixture f;
    f.central->addAmp(amp2Id, u"My Zozav 2"_s, -55);
    f.manager->startScanning();
    f.run();
    QCOMPARE(f.manager->discoveredDevices().size(), 1);

    // 300 more advertisers appear, one every 0.1 s; the user's amp keeps
    // advertising with a signal that flaps between two buckets.
    const qsizetype cap = ZozavBLEManager::maximumDiscoveredDevices;
    for (int i = 0; i < 300; ++i) {
        // Ids and names are numbered from i; for example i = 123 gives AA:BB:CC:00:1:23 and "Zozav
        // 2 #123", so the list order can be checked by name.
        f.central->addAmp(u"AA:BB:CC:00:%1:%2"_s.arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')),
            u"Zozav 2 #%1"_s.arg(i), -70);
        // Every fifth step the user's amp advertises again, alternating -40 (i a multiple of 10)
        // and -95, so its bucket changes at each of its adverts.
        if (i % 5 == 0)
            f.central->advertiseAgain(amp2Id, i % 10 ? -95 : -40);
        // 300 steps of 0.1 s make the 30 s of virtual time that the log check below counts on.
        f.run(0.1);
        // The cap must hold at every step, not only at the end.
        QVERIFY(f.manager->discoveredDevices().size() <= cap);
    }

    // Full, with the user's amp and the newest advertisers; the ones heard
    // from longest ago went.
    const QList<ZozavDevice> &listed = f.manager->discoveredDevices();
    QCOMPARE(listed.size(), cap);
    QVERIFY(f.device(amp2Id));
    QCOMPARE(f.device(amp2Id)->name, u"My Zozav 2"_s);
    QCOMPARE(listed.last().name, u"Zozav 2 #299"_s);
    // The user's amp sits at index 0 and the other cap - 1 places go to the newest advertisers, so
    // the first of them is number 300 - (cap - 1); a cap of 50 would make it #251.
    QCOMPARE(listed.at(1).name, u"Zozav 2 #%1"_s.arg(300 - (cap - 1)));
    for (const ZozavDevice &device : listed)
        QVERIFY(device.name != u"Zozav 2 #0"_s);

    // One line per amp: the flapping signal of the user's amp (30 s of
    // adverts) logs once per 10 s, not at every change of bucket.
    const auto discovered = f.log.named(u"connection"_s, u"discovered"_s);
    int ownLines = 0;
    for (const auto &entry : discovered)
        ownLines += entry.fields.value(u"name"_s) == u"My Zozav 2"_s ? 1 : 0;
    // 30 s at one line per 10 s gives 3.
    QCOMPARE(ownLines, 3);
    // Each of the 300 other amps logged exactly once, including those later pushed out of the
    // list.
    QCOMPARE(discovered.size(), 300 + ownLines);

    // A new scan starts an empty list again.
    f.manager->stopScanning();
    f.central->clearRecords();
    f.manager->startScanning();
    f.run();
    // The list fills again because the simulated amps advertise once more under the new scan, and
    // the same cap still applies.
    QCOMPARE(f.manager->discoveredDevices().size(), cap);
}

void TestBLEManager::connectsSetsUpAndLoadsTheFirstTone_data()
{
    // Each row connects to an amp advertising that name and expects the manager to report the
    // matching model.
    QTest::addColumn<QString>("name");
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << ZozavAmpModel::Zozav2;
    QTest::newRow("Zozav GO") << u"Zozav GO"_s << ZozavAmpModel::ZozavGO;
    QTest::newRow("Zozav 40") << u"Zozav 40"_s << ZozavAmpModel::Zozav40;
}

void TestBLEManager::connectsSetsUpAndLoadsTheFirstTone()
{
    QFETCH(QString, name);
    QFETCH(ZozavAmpModel, model);
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(amp2Id, name);
    SimulatedAmp *amp = peripheral->amp();
    f.manager->startScanning();
    f.run();
    const std::optional<ZozavDevice> device = f.device(amp2Id);
    QVERIFY(device);

    int completions = 0;
    std::optional<ZozavTransportError> failure;
    // The callback counts calls and keeps the error; it must run exactly once and without an
    // error.
    f.manager->connect(*device, [&](const std::optional<ZozavTransportError> &error) {
        ++completions;
        failure = error;
    });
    // connect() moves to connecting at once, before any virtual time passes, and the amp is saved
    // at that point.
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connecting(name));
    QCOMPARE(f.savedAmps.amp, (ZozavSavedAmp { amp2Id, name }));
    // One virtual second is enough for the link, its setup and the first tone read.
    f.run(1.0);

    QCOMPARE(completions, 1);
    QVERIFY(!failure);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(name));
    QCOMPARE(f.manager->connectedAmpModel(), model);
    QCOMPARE(f.manager->serialNumber(), std::optional<QString>(amp->serialNumber()));

    // One tone request, answered with a three-chunk reply.
    QCOMPARE(amp->received(0x02, 0x01).size(), 1);
    QCOMPARE(amp->sent(0x03, 0x01).size(), 3);

    const AmpToneModel *toneModel = f.manager->ampToneModel();
    QVERIFY(toneModel->isToneLoaded());
    // The simulated tone has seven effects; slot 6, the last, is also compared value by value.
    QCOMPARE(toneModel->effectSlots().size(), 7);
    QCOMPARE(canonicalIds(toneModel->effectSlots()), canonicalIds(amp->currentTone()));
    QCOMPARE(toneModel->effectSlots().at(6).params, valuesOf(amp->currentTone().sigpath.at(6)));
    QCOMPARE(toneModel->toneName(), amp->currentTone().meta.name);
    // After a fresh load the baseline equals the chain, so nothing counts as changed.
    QCOMPARE(toneModel->baselineSlots(), toneModel->effectSlots());
    QCOMPARE(f.manager->state().amp, AmpViewState::Loaded);
    QVERIFY(f.manager->state().ampContactMade);

    const QStringList names = f.log.names();
    // Each stage of setup leaves its own named log line.
    for (const QString &expected : { u"connection/connected"_s, u"gatt/services_discovered"_s,
             u"connection/ready"_s, u"decoder/preset_parsed"_s })
        QVERIFY2(names.contains(expected), qPrintable(expected));
    const auto ready = f.log.named(u"connection"_s, u"ready"_s).constFirst();
    QCOMPARE(ready.fields.value(u"model"_s), name);

    // A loaded tone stops the retries: nothing more is asked of the amp.
    f.run(5.0);
    // Five more seconds bring no second request, so retrying stopped once the tone loaded, and the
    // amp recorded no issues.
    QCOMPARE(amp->received(0x02, 0x01).size(), 1);
    QVERIFY(amp->issues().isEmpty());
}

void TestBLEManager::changesMadeOnTheAmpReachTheModel()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(amp40Id, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(amp40Id));
    const AmpToneModel *toneModel = f.manager->ampToneModel();
    // slotOf dereferences the found index without a check, so it suits only ids known to be in the
    // chain.
    const auto slotOf = [&](const QString &id) { return *toneModel->slotAt(*toneModel->indexOfSlot(id)); };

    // Knob and switch changes sent by the amp update the matching slot in place.
    amp->turnKnob(u"AmericanHighGain"_s, 1, 0.9f);
    f.run();
    QCOMPARE(slotOf(u"AmericanHighGain"_s).params.at(1), 0.9f);

    amp->flipSwitch(u"Flanger"_s, true);
    f.run();
    QVERIFY(slotOf(u"Flanger"_s).active);

    // The swap shows at once under the amp's category label...
    const QList<float> oldValues = slotOf(u"AmericanHighGain"_s).params;
    amp->swapEffect(u"AmericanHighGain"_s, u"Twin"_s);
    // After only 0.01 s the new effect shows in slot 3, the tone name becomes the category label
    // "Clean", currentTone is cleared and no new read has been asked for yet.
    f.run(0.01);
    QCOMPARE(toneModel->effectSlots().at(3).dspId, u"Twin"_s);
    QCOMPARE(toneModel->toneName(), u"Clean"_s);
    QVERIFY(!f.manager->currentTone());
    QCOMPARE(amp->received(0x02, 0x01).size(), 1);

    // ...and the amp's own values for the new effect are read back, whole.
    f.run(0.5);
    QCOMPARE(amp->received(0x02, 0x01).size(), 2);
    const AmpToneModel::EffectSlot swapped = toneModel->effectSlots().at(3);
    QCOMPARE(swapped.dspId, u"Twin"_s);
    QCOMPARE(swapped.params, valuesOf(amp->currentTone().sigpath.at(3)));
    QVERIFY(swapped.params != oldValues);
    // The rest of the chain keeps what the application held.
    QCOMPARE(slotOf(u"Flanger"_s).active, true);

    // A later read that merely confirms the chain keeps the values held here.
    f.manager->ampToneModel()->setParameter(u"Twin"_s, 0, 0.25f);
    f.manager->scheduleToneRefresh(0.0);
    f.run(0.5);
    QCOMPARE(amp->received(0x02, 0x01).size(), 3);
    QCOMPARE(toneModel->effectSlots().at(3).params.at(0), 0.25f);
}

void TestBLEManager::aPresetChosenOnTheAmpReplacesTheValuesHeld()
{
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(amp40Id, u"Zozav 40"_s)->amp();
    QVERIFY(f.connectTo(amp40Id));

    // Starts from the current tone so the chain stays the same and only the name and the values
    // differ.
    ZozavTonePayload preset = amp->currentTone();
    preset.meta.name = u"Stored 7"_s;
    for (auto &effect : preset.sigpath) {
        for (auto &param : effect.params)
            param.value = 0.125f;
    }
    amp->choosePreset(preset);
    // Unlike the confirming read in the previous test, choosing a preset replaces every held
    // value.
    f.run(1.0);

    const AmpToneModel *toneModel = f.manager->ampToneModel();
    QCOMPARE(toneModel->toneName(), u"Stored 7"_s);
    for (qsizetype i = 0; i < 7; ++i)
        QCOMPARE(toneModel->effectSlots().at(i).params, valuesOf(preset.sigpath.at(i)));
}

void TestBLEManager::implausibleParameterValuesAreDropped_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("taken");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    QTest::newRow("zero") << u"AmericanHighGain"_s << 1 << 0.0f << true;
    QTest::newRow("one") << u"AmericanHighGain"_s << 1 << 1.0f << true;
    // Bounds for an ordinary parameter: 0 and 1 pass, 1.001 passes as rounding, while 1.01, -0.01,
    // NaN and infinity are refused.
    QTest::newRow("rounding above one") << u"AmericanHighGain"_s << 1 << 1.001f << true;
    QTest::newRow("above one") << u"AmericanHighGain"_s << 1 << 1.01f << false;
    QTest::newRow("negative") << u"AmericanHighGain"_s << 1 << -0.01f << false;
    QTest::newRow("not a number") << u"AmericanHighGain"_s << 1 << nan << false;
    QTest::newRow("infinite") << u"AmericanHighGain"_s << 1 << infinity << false;
    // The equaliser's parameter 6 takes up to 1.2 (1.21 fails), but band 5 at 1.2 is refused, so
    // the wider range belongs to that one index.
    QTest::newRow("equaliser level") << u"GuitarEQ6"_s << 6 << 1.2f << true;
    QTest::newRow("equaliser level too high") << u"GuitarEQ6"_s << 6 << 1.21f << false;
    QTest::newRow("equaliser band") << u"GuitarEQ6"_s << 5 << 1.2f << false;
}

void TestBLEManager::implausibleParameterValuesAreDropped()
{
    QFETCH(QString, dspId);
    QFETCH(int, index);
    QFETCH(float, value);
    QFETCH(bool, taken);
    BLEManagerFixture f;
    SimulatedAmp *amp = f.central->addAmp(amp40Id, u"Zozav 40"_s)->amp();
    ZozavTonePayload tone = amp->currentTone();
    // Slot 4 becomes a GuitarEQ6 with seven parameters, indexes 0 to 6, all at 0.5; it is set
    // before connecting so the first load brings it into the model.
    tone.sigpath[4] = { true, u"GuitarEQ6"_s,
        { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.5f }, { 3, 0.5f }, { 4, 0.5f }, { 5, 0.5f }, { 6, 0.5f } } };
    amp->setCurrentTone(tone);
    QVERIFY(f.connectTo(amp40Id));
    const AmpToneModel *toneModel = f.manager->ampToneModel();
    const qsizetype position = *toneModel->indexOfSlot(dspId);
    const float before = toneModel->effectSlots().at(position).params.at(index);

    QSignalSpy stateChanged(f.manager.get(), &ZozavBLEManager::stateChanged);
    QSignalSpy slotsChanged(toneModel, &AmpToneModel::effectSlotsChanged);
    // The amp sends the parameter message unprompted, as it would for a change made on the amp.
    amp->sendMessage(0x03, 0x37, parameterBody(dspId, index, value));
    f.run();

    const float after = toneModel->effectSlots().at(position).params.at(index);
    if (taken) {
        QCOMPARE(after, value);
        QCOMPARE(slotsChanged.size(), 1);
    } else {
        // A refused value leaves the old one in place and emits neither a slot change nor a state
        // change.
        QCOMPARE(after, before);
        QCOMPARE(slotsChanged.size(), 0);
        QCOMPARE(stateChanged.size(), 0);
    }
}

void TestBLEManager::anUnexpectedDropReconnectsAndAUserDisconnectDoesNot()
{
    BLEManagerFixture f;
    f.central->addAmp(amp2Id, u"Zozav 2"_s);
    QVERIFY(f.connectTo(amp2Id));
    // The central's call log counts connect attempts per device.
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(amp2Id)), 1);

    f.central->disconnectUnexpectedly(amp2Id);
    f.run(0.01);
    const auto lost = f.log.named(u"connection"_s, u"disconnected"_s);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.constFirst().fields.value(u"user_initiated"_s), u"false"_s);
    QCOMPARE(lost.constFirst().fields.value(u"reason"_s), u"error"_s);
    // The reconnect attempt is made within 0.01 s of the loss.
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(amp2Id)), 2);
    f.run(1.0);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);

    // A user disconnect clears the chain and the model at once, and three further seconds bring no
    // reconnect; the saved amp stays.
    f.manager->disconnect();
    QVERIFY(f.manager->state().connection.isDisconnected());
    QVERIFY(f.manager->ampToneModel()->effectSlots().isEmpty());
    QCOMPARE(f.manager->connectedAmpModel(), ZozavAmpModel::Unknown);
    f.run(3.0);
    QVERIFY(f.manager->state().connection.isDisconnected());
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(amp2Id)), 2);
    const auto ended = f.log.named(u"connection"_s, u"disconnected"_s);
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.constLast().fields.value(u"user_initiated"_s), u"true"_s);
    QVERIFY(f.savedAmps.amp);

    // Nothing to disconnect: nothing is taken for the user's doing, so a
    // later loss of a link still reconnects.
    f.manager->forgetSavedAmp();
    QVERIFY(!f.savedAmps.amp);
    // This is the third connect; the drop after it brings the fourth.
    QVERIFY(f.connectTo(amp2Id));
    f.central->disconnectUnexpectedly(amp2Id);
    f.run(0.01);
    QCOMPARE(f.log.named(u"connection"_s, u"disconnected"_s).constLast().fields.value(u"user_initiated"_s),
        u"false"_s);
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(amp2Id)), 4);
}

void TestBLEManager::setUpFailuresEndTheLinkWithoutReconnecting_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<QString>("failure");
    // A link that misses the amp's service is made once more first.
    QTest::addColumn<int>("links");
    const QString notFound = u"Zozav service not found"_s;
    const QString noCharacteristics = u"No characteristics found"_s;
    QTest::newRow("no service list") << 0 << notFound << notFound << 2;
    QTest::newRow("no amp service") << 1 << notFound << notFound << 2;
    QTest::newRow("no characteristic list") << 2 << noCharacteristics << noCharacteristics << 1;
    QTest::newRow("no write characteristic") << 3 << noCharacteristics << noCharacteristics << 1;
    QTest::newRow("no notify characteristic") << 4 << noCharacteristics << noCharacteristics << 1;
    QTest::newRow("notifications fail") << 5 << u"Notification setup failed: Insufficient encryption"_s
                                        << u"Notification setup failed: Insufficient encryption"_s << 1;
    // When notifications are refused no error text is kept, yet the callback still reports that
    // the link ended before the transport was ready.
    QTest::newRow("notifications refused")
        << 6 << QString() << u"Disconnected before transport became ready"_s << 1;
}

void TestBLEManager::setUpFailuresEndTheLinkWithoutReconnecting()
{
    QFETCH(int, fault);
    QFETCH(QString, lastError);
    QFETCH(QString, failure);
    QFETCH(int, links);
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(amp2Id, u"Zozav 2"_s);
    SimulatedGattLayout &layout = peripheral->gattLayout();
    // Each fault number switches off one part of the simulated GATT layout; 6 falls to the default
    // branch.
    switch (fault) {
    case 0:
        layout.servicesMissing = true;
        break;
    case 1:
        layout.zozavService = false;
        break;
    case 2:
        layout.zozavCharacteristicsMissing = true;
        break;
    case 3:
        layout.writeCharacteristic = false;
        break;
    case 4:
        layout.notifyCharacteristic = false;
        break;
    case 5:
        layout.notifyError = u"Insufficient encryption"_s;
        break;
    default:
        layout.notifyRefused = true;
        break;
    }
    f.manager->startScanning();
    f.run();
    std::optional<ZozavTransportError> error;
    f.manager->connect(
        *f.device(amp2Id), [&](const std::optional<ZozavTransportError> &result) { error = result; });
    // Three virtual seconds leave room for the extra link that the service faults bring.
    f.run(3.0);

    QCOMPARE(f.manager->lastErrorText(), lastError);
    QVERIFY(error);
    QCOMPARE(error->kind(), ZozavTransportError::Kind::ConnectionFailed);
    QCOMPARE(error->message(), failure);
    QVERIFY(f.manager->state().connection.isDisconnected());
    QCOMPARE(f.central->calls().count(u"connect %1"_s.arg(amp2Id)), links);
    const auto ended = f.log.named(u"connection"_s, u"disconnected"_s);
    QCOMPARE(ended.size(), links);
    // The last end of the link is marked as user-initiated, which matches none of these cases
    // reconnecting.
    QCOMPARE(ended.constLast().fields.value(u"user_initiated"_s), u"true"_s);
    // Nothing is written to an amp whose setup failed.
    QVERIFY(peripheral->writes().isEmpty());
}

void TestBLEManager::connectingElsewhereDropsTheOldLinkFirst()
{
    BLEManagerFixture f;
    const auto first = f.central->addAmp(amp2Id, u"Zozav 2"_s);
    const auto second = f.central->addAmp(amp40Id, u"Zozav 40"_s);
    QVERIFY(f.connectTo(amp2Id));
    const qsizetype firstWrites = first->writes().size();
    const std::optional<ZozavDevice> target = f.device(amp40Id);
    QVERIFY(target);

    f.central->clearRecords();
    f.manager->connect(*target);
    // The old link is cancelled before anything else is asked of the central, and the new connect
    // follows within the same call.
    QCOMPARE(f.central->calls().value(0), u"cancel %1"_s.arg(amp2Id));
    QVERIFY(f.central->calls().contains(u"connect %1"_s.arg(amp40Id)));
    f.run(1.0);

    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
    QCOMPARE(f.manager->ampToneModel()->toneName(), second->amp()->currentTone().meta.name);
    // The old amp receives no further writes after the switch.
    QCOMPARE(first->writes().size(), firstWrites);
    QVERIFY(!second->writes().isEmpty());
    QCOMPARE(f.savedAmps.amp->uuid, amp40Id);

    // A late report about the old amp leaves the new link alone.
    f.central->delegate()->centralManagerDidDisconnectPeripheral(*f.central, first, u"gone"_s);
    f.central->delegate()->centralManagerDidFailToConnect(*f.central, first, u"gone"_s);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);
    QVERIFY(f.manager->lastErrorText().isEmpty());

    // The new link's unexpected loss is not taken for the user's doing.
    f.central->disconnectUnexpectedly(amp40Id);
    f.run(1.0);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 40"_s));
}

void TestBLEManager::aRadioSwitchedOffNeverForgetsTheAmp()
{
    BLEManagerFixture f;
    const auto peripheral = f.central->addAmp(amp2Id, u"Zozav 2"_s);
    QVERIFY(f.connectTo(amp2Id));

    // The link's loss is reported before the radio's state.
    f.central->setState(ZozavCentralState::PoweredOff);
    f.central->delegate()->centralManagerDidDisconnectPeripheral(*f.central, peripheral, u"Radio off"_s);
    f.run();
    QVERIFY(f.manager->state().connection.isDisconnected());
    QVERIFY(f.savedAmps.amp);
    QCOMPARE(f.savedAmps.clears, 0);

    f.manager->startScanning();
    // Scanning with the radio off fails at once with this text.
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);

    f.central->setState(ZozavCentralState::PoweredOn);
    // Power coming back is enough to reconnect to the saved amp within a second, with no scan.
    f.run(1.0);
    QCOMPARE(f.manager->state().connection, ZozavConnectionState::connected(u"Zozav 2"_s));
    QCOMPARE(f.manager->ampToneModel()->effectSlots().size(), 7);
}

void TestBLEManager::aScanLooksAgainForAnAdapterPluggedInLate()
{
    // The fixture starts with a central that reports no Bluetooth support.
    BLEManagerFixture f(ZozavCentralState::Unsupported);
    f.central->addAmp(amp2Id, u"Zozav 2"_s);
    f.run();

    // Nothing plugged in yet: looked for, and still not there.
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    // The manager asks the central to look for an adapter again before giving up.
    QVERIFY(f.central->calls().contains(u"lookAgainForAdapter"_s));
    QVERIFY(!f.central->isScanning());

    // Plugged in without a word from the platform: the next scan finds it.
    f.central->plugInAdapterUnannounced();
    QCOMPARE(f.central->state(), ZozavCentralState::Unsupported);
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), QString());
    QVERIFY(f.central->isScanning());
    f.run();
    QVERIFY(f.device(amp2Id).has_value());
    // The simulated central recorded no violations of its rules during this scan.
    QVERIFY(f.central->violations().isEmpty());

    // A radio that is merely off is known to be there: no new look.
    f.central->setState(ZozavCentralState::PoweredOff);
    f.run();
    f.central->clearRecords();
    f.manager->startScanning();
    QCOMPARE(f.manager->lastErrorText(), u"Bluetooth is not available"_s);
    // PoweredOff means an adapter exists, so the scan fails without asking for a new look.
    QVERIFY(!f.central->calls().contains(u"lookAgainForAdapter"_s));
}

QTEST_GUILESS_MAIN(TestBLEManager)
#include "tst_blemanager.moc"
