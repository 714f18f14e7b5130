// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpToneModel.h"
#include "EffectSlotPrinting.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;
using Chain = QList<Slot>;
using Edit = std::function<void(AmpToneModel &)>;

// Registers the edit callable with the meta-type system. Without this, addColumn<Edit> and
// QFETCH(Edit, ...) would not compile, and the data-driven rows could not carry an edit to apply
// to the model.
Q_DECLARE_METATYPE(Edit)

namespace {

// NaN compares unequal to itself under float ==. The equality test relies on that, and the load
// rows use it as a value that must be replaced.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// Infinity is a second non-finite value. The load rows expect it to be replaced like NaN, and the
// edit rows use its negative to show setParameter ignores it.
constexpr float infinite = std::numeric_limits<float>::infinity();

// Fields are given in aggregate order: dspId, wire identifier, active, params. An absent wire
// identifier is not equal to a present one, even one equal to dspId, as slotEquality checks.
Slot slot(const QString &dspId, bool active, QList<float> params, std::optional<QString> wire = std::nullopt)
{
    return Slot { dspId, std::move(wire), active, std::move(params) };
}

// A full chain as the amp reports it, every value distinct.
Chain sevenSlots()
{
    // Position 3 holds the amp, and position 5 is the only slot with a wire identifier. The edit,
    // merge and summary rows index these positions directly, so reordering this chain would
    // silently change what they test.
    return {
        slot(u"bias.noisegate"_s, true, { 0.1f, 0.2f }),
        slot(u"LA2AComp"_s, false, { 0.3f, 0.4f, 0.5f }),
        slot(u"Booster"_s, true, { 0.6f }),
        slot(u"Twin"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }),
        slot(u"Phaser"_s, false, { 0.7f, 0.8f }),
        slot(u"DelayMono"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }, u"DelayMW"_s),
        slot(u"bias.reverb"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f }),
    };
}

// The same effects with other values and on/off states.
Chain sevenSlotsOtherValues()
{
    // Starting from sevenSlots keeps every dspId and wire identifier. Load therefore sees the same
    // effects in the same places and takes its merge path instead of replacing.
    Chain chain = sevenSlots();
    for (Slot &s : chain) {
        s.active = !s.active;
        // Every parameter becomes 0.9, a value no slot in sevenSlots holds. Any value that
        // survives from this chain is then recognisable in a comparison.
        for (float &v : s.params)
            v = 0.9f;
    }
    return chain;
}

// Compares slot by slot rather than as whole lists, so a failure points at the first differing
// position instead of reporting a single list mismatch.
void compareChains(const Chain &actual, const Chain &expected)
{
    // The size check runs first, so at(i) on the expected chain never reads past its end when the
    // actual chain is longer.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies rows for the slot of the same
// name, and QTest runs that slot once per row.
class TestAmpToneModel : public QObject
{
    Q_OBJECT

private slots:
    void slotEquality();
    void load_data();
    void load();
    void loadNotifiesOnlyRealChanges();
    void edits_data();
    void edits();
    void slotAtIsBoundsChecked();
    void equalAssignmentsNotifyNothing_data();
    void equalAssignmentsNotifyNothing();
    void propertyWritesNotifyOnlyRealChanges();
    void unsavedChanges_data();
    void unsavedChanges();
    void commitBaseline();
    void commitBaselineOnEmptyModel();
    void revertToBaseline();
    void undoPayload();
    void makePayload();
    void snapshotPayload();
    void ampSummary_data();
    void ampSummary();
    void reset();
};

// Slot equality covers all four fields. Parameters compare with float ==, so the result follows
// IEEE rules rather than bitwise identity.
void TestAmpToneModel::slotEquality()
{
    const Slot a = slot(u"Twin"_s, true, { 0.5f });
    QCOMPARE(a, slot(u"Twin"_s, true, { 0.5f }));
    // Same dspId, state and values, but with a wire identifier present: still unequal, because a
    // present optional never equals an absent one.
    QVERIFY(a != slot(u"Twin"_s, true, { 0.5f }, u"Twin"_s));
    QVERIFY(a != slot(u"Twin"_s, false, { 0.5f }));
    QVERIFY(a != slot(u"Twin"_s, true, { 0.5f, 0.5f }));
    QVERIFY(a != slot(u"Twin"_s, true, { 0.25f }));
    // 0.0f == -0.0f is true, so slots that differ only in the sign of a zero count as equal.
    QCOMPARE(slot(u"Twin"_s, true, { 0.0f }), slot(u"Twin"_s, true, { -0.0f }));
    // NaN != NaN, so a slot holding NaN is unequal even to an identical copy of itself.
    QVERIFY(slot(u"Twin"_s, true, { notANumber }) != slot(u"Twin"_s, true, { notANumber }));
}

// Each row may preload sevenSlots under "Old" with capture, so a baseline exists. It then loads
// the incoming chain under "New" and states the expected slots, baseline and baseline name.
void TestAmpToneModel::load_data()
{
    QTest::addColumn<bool>("preload");
    QTest::addColumn<Chain>("incoming");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<Chain>("expectedSlots");
    QTest::addColumn<Chain>("expectedBaseline");
    QTest::addColumn<QString>("expectedBaselineName");

    // The preloaded model holds sevenSlots() under "Old", captured as baseline.
    const Chain seven = sevenSlots();
    // This chain has the same identifiers as seven but other values and states. Rows that load it
    // onto the preloaded model show whether held values win.
    const Chain other = sevenSlotsOtherValues();

    // An empty model has nothing to merge with, so the incoming chain is taken as is. Without
    // capture, no baseline is made and the baseline name stays a null string.
    QTest::newRow("empty model, no capture: replaced, no baseline")
        << false << seven << false << seven << Chain {} << QString();
    QTest::newRow("empty model, capture: replaced and captured")
        << false << seven << true << seven << seven << u"New"_s;
    // Without capture, a model already holding the same effects keeps its own values and on/off
    // states. Only the tone name follows the load.
    QTest::newRow("same effects, no capture: values held here stay")
        << true << other << false << seven << seven << u"Old"_s;
    // With capture, the incoming chain replaces the held one and also becomes the new baseline
    // under "New".
    QTest::newRow("same effects, capture: replaced and recaptured")
        << true << other << true << other << other << u"New"_s;

    // Only position 3 changes its dspId, to a different amp. That slot is taken whole from the
    // amp, inactive and with its own values, while the other six keep seven's held values.
    Chain ampChanged = other;
    ampChanged[3] = slot(u"EVH"_s, false, { 0.11f, 0.22f, 0.33f, 0.44f, 0.55f });
    Chain ampChangedMerged = seven;
    ampChangedMerged[3] = ampChanged[3];
    QTest::newRow("amp changed at position 3: taken from the amp whole")
        << true << ampChanged << false << ampChangedMerged << seven << u"Old"_s;

    // Four incoming slots leave four in the chain: the first four keep their held values and the
    // last three are dropped. The baseline keeps all seven.
    QTest::newRow("shorter list shortens the chain")
        << true << other.mid(0, 4) << false << seven.mid(0, 4) << seven << u"Old"_s;

    // An eighth incoming slot has no held counterpart, so it is appended exactly as received.
    Chain longer = other;
    longer << slot(u"Fuzz"_s, true, { 0.2f, 0.3f });
    QTest::newRow("longer list: extra slots taken whole")
        << true << longer << false << (Chain(seven) << longer.last()) << seven << u"Old"_s;

    // The amp now reports the delay under its canonical name: identifiers
    // come from the amp, values stay.
    Chain renamedWire = other;
    // The delay at position 5 arrives without its wire identifier. The merge still treats it as
    // the same effect: the identifier comes from the amp and seven's values 0.1 to 0.5 stay.
    renamedWire[5].wireDspId.reset();
    Chain renamedWireMerged = seven;
    renamedWireMerged[5].wireDspId.reset();
    QTest::newRow("merge takes the new identifiers with the held values")
        << true << renamedWire << false << renamedWireMerged << seven << u"Old"_s;

    // The first slot gets NaN at index 0, where 0.1 is held, and 0.4 at index 1. Position 3
    // becomes a different amp with infinity at index 0.
    Chain withNaN = seven;
    withNaN[0].params = { notANumber, 0.4f };
    withNaN[3] = slot(u"EVH"_s, true, { infinite, 0.2f, 0.3f, 0.4f, 0.5f });
    // Traced: NaN in the first slot keeps the held 0.1, and the finite 0.4 is taken. The new amp
    // has no held value for its own effect, so infinity becomes 0.5. With capture, this result is
    // also the baseline.
    Chain withNaNLoaded = seven;
    withNaNLoaded[0].params = { 0.1f, 0.4f };
    withNaNLoaded[3] = slot(u"EVH"_s, true, { 0.5f, 0.2f, 0.3f, 0.4f, 0.5f });
    QTest::newRow("values that are not numbers keep the held value, else 0.5")
        << true << withNaN << true << withNaNLoaded << withNaNLoaded << u"New"_s;

    // On an empty model there is nothing held, so the NaN at index 1 of the compressor becomes
    // 0.5, giving 0.3, 0.5, 0.5. Without capture no baseline is made.
    Chain nanOnEmpty = seven;
    nanOnEmpty[1].params = { 0.3f, notANumber, 0.5f };
    Chain nanOnEmptyLoaded = seven;
    nanOnEmptyLoaded[1].params = { 0.3f, 0.5f, 0.5f };
    QTest::newRow("value that is not a number on an empty model becomes 0.5")
        << false << nanOnEmpty << false << nanOnEmptyLoaded << Chain {} << QString();
}

// Runs one load_data row. The preload always captures, so the "Old" baseline exists before the
// load under test.
void TestAmpToneModel::load()
{
    QFETCH(bool, preload);
    QFETCH(Chain, incoming);
    QFETCH(bool, capture);
    QFETCH(Chain, expectedSlots);
    QFETCH(Chain, expectedBaseline);
    QFETCH(QString, expectedBaselineName);

    AmpToneModel model;
    if (preload)
        model.load(u"Old"_s, sevenSlots(), true);
    // The spy is attached after the preload, so it counts only the notification from the load
    // under test.
    QSignalSpy loadedSpy(&model, &AmpToneModel::isToneLoadedChanged);

    model.load(u"New"_s, incoming, capture);

    QCOMPARE(model.toneName(), u"New"_s);
    compareChains(model.effectSlots(), expectedSlots);
    QVERIFY(model.isToneLoaded());
    // isToneLoaded only notifies when it turns from false to true. A preloaded model is already
    // loaded and emits nothing.
    QCOMPARE(loadedSpy.count(), preload ? 0 : 1);
    compareChains(model.baselineSlots(), expectedBaseline);
    QCOMPARE(model.baselineToneName(), expectedBaselineName);
}

// Loads whose outcome equals the current state must emit no signal at all, including the baseline
// and unsaved-changes signals.
void TestAmpToneModel::loadNotifiesOnlyRealChanges()
{
    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), true);

    QSignalSpy slotsSpy(&model, &AmpToneModel::effectSlotsChanged);
    QSignalSpy nameSpy(&model, &AmpToneModel::toneNameChanged);
    QSignalSpy baselineSpy(&model, &AmpToneModel::baselineSlotsChanged);
    QSignalSpy baselineNameSpy(&model, &AmpToneModel::baselineToneNameChanged);
    QSignalSpy unsavedSpy(&model, &AmpToneModel::hasUnsavedChangesChanged);

    // A read that confirms the chain changes nothing at all.
    model.load(u"Tone"_s, sevenSlotsOtherValues(), false);
    model.load(u"Tone"_s, sevenSlots(), true);
    QCOMPARE(slotsSpy.count(), 0);
    QCOMPARE(nameSpy.count(), 0);
    QCOMPARE(baselineSpy.count(), 0);
    QCOMPARE(baselineNameSpy.count(), 0);
    QCOMPARE(unsavedSpy.count(), 0);

    // Only the name differs. It no longer matches the baseline name "Tone", so hasUnsavedChanges
    // turns true with exactly one notification, and the slots stay untouched.
    model.load(u"Renamed"_s, sevenSlots(), false);
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(slotsSpy.count(), 0);
    QCOMPARE(unsavedSpy.count(), 1);
    QVERIFY(model.hasUnsavedChanges());
}

// Each row loads the start chain with capture, applies one edit and gives the expected chain. Rows
// whose expected chain equals start assert that the edit was a no-op and emitted nothing.
void TestAmpToneModel::edits_data()
{
    QTest::addColumn<Chain>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Chain>("expected");

    const Chain seven = sevenSlots();
    // Copies seven and replaces the slot at one position, so each expected chain differs from the
    // start in exactly one place.
    auto with = [&](int position, const Slot &changed) {
        Chain chain = seven;
        chain[position] = changed;
        return chain;
    };

    // setParameter finds the slot by dspId and writes one index. Here the fifth of the amp's five
    // parameters becomes 0.75.
    QTest::newRow("parameter by dspId")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, 4, 0.75f); })
        << with(3, slot(u"Twin"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.75f }));
    // setParameter also matches a slot's wire identifier. DelayMW reaches position 5, whose dspId
    // is DelayMono, and its wire identifier stays in place.
    QTest::newRow("parameter by wire identifier")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"DelayMW"_s, 0, 0.9f); })
        << with(5, slot(u"DelayMono"_s, true, { 0.9f, 0.2f, 0.3f, 0.4f, 0.5f }, u"DelayMW"_s));

    // Here the slot's dspId is DelayMW and it has no wire identifier. Editing by DelayMono still
    // reaches it, so the lookup relates these two names in both directions.
    Chain aliasedDspId = with(5, slot(u"DelayMW"_s, true, { 0.1f, 0.2f }));
    QTest::newRow("parameter by canonical identifier of an aliased dspId")
        << aliasedDspId << Edit([](AmpToneModel &m) { m.setParameter(u"DelayMono"_s, 1, 0.0f); })
        << with(5, slot(u"DelayMW"_s, true, { 0.1f, 0.0f }));

    // Positions 4 and 5 both answer to DelayMono. Only position 4 changes, so the search stops at
    // the first match in chain order.
    Chain twoDelays = seven;
    twoDelays[4] = slot(u"DelayMono"_s, true, { 0.3f });
    Chain twoDelaysEdited = twoDelays;
    twoDelaysEdited[4].params = { 0.6f };
    QTest::newRow("first matching slot wins")
        << twoDelays << Edit([](AmpToneModel &m) { m.setParameter(u"DelayMono"_s, 0, 0.6f); })
        << twoDelaysEdited;

    // The amp holds five parameters, so index 5 is one past the end. The edit is ignored.
    QTest::newRow("parameter index equal to the count")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, 5, 0.9f); }) << seven;
    QTest::newRow("negative parameter index")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, -1, 0.9f); }) << seven;
    // Writing the value already held changes nothing, so neither effectSlotsChanged nor
    // hasUnsavedChangesChanged fires.
    QTest::newRow("parameter already holding the value")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, 0, 0.1f); }) << seven;
    // Non-finite values are rejected by setParameter, so NaN and negative infinity leave the held
    // 0.1 in place.
    QTest::newRow("parameter value NaN")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, 0, notANumber); }) << seven;
    QTest::newRow("parameter value infinite")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"Twin"_s, 0, -infinite); }) << seven;
    QTest::newRow("parameter of an identifier no slot holds")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(u"EVH"_s, 0, 0.9f); }) << seven;
    // A null identifier matches no slot, so nothing changes.
    QTest::newRow("parameter of the empty identifier")
        << seven << Edit([](AmpToneModel &m) { m.setParameter(QString(), 0, 0.9f); }) << seven;

    // setActive turns one slot off and keeps its values and wire identifier.
    QTest::newRow("switch off") << seven << Edit([](AmpToneModel &m) { m.setActive(u"Twin"_s, false); })
                                << with(3, slot(u"Twin"_s, false, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }));
    QTest::newRow("switch by wire identifier")
        << seven << Edit([](AmpToneModel &m) { m.setActive(u"DelayMW"_s, false); })
        << with(5, slot(u"DelayMono"_s, false, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }, u"DelayMW"_s));
    QTest::newRow("switch to the state already held")
        << seven << Edit([](AmpToneModel &m) { m.setActive(u"Twin"_s, true); }) << seven;
    QTest::newRow("switch an identifier no slot holds")
        << seven << Edit([](AmpToneModel &m) { m.setActive(u"Fuzz"_s, false); }) << seven;

    // replaceEffect finds the slot by its wire identifier, writes the new dspId and all new
    // parameters, and leaves the slot without a wire identifier.
    QTest::newRow("replace in the application drops the wire identifier")
        << seven << Edit([](AmpToneModel &m) {
               m.replaceEffect(u"DelayMW"_s, u"DelayReverse"_s, { 0.5f, 0.5f, 0.5f, 0.5f, 0.0f });
           })
        << with(5, slot(u"DelayReverse"_s, true, { 0.5f, 0.5f, 0.5f, 0.5f, 0.0f }));
    QTest::newRow("replace an identifier no slot holds")
        << seven << Edit([](AmpToneModel &m) { m.replaceEffect(u"EVH"_s, u"Plexi"_s, {}); }) << seven;

    // Same chain as seven, but the delay at position 5 has no wire identifier. It is the start
    // state for an alias swap.
    const Chain plainDelay = with(5, slot(u"DelayMono"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }));
    // The amp reports switching from DelayMono to its alias DelayMW. The dspId and values stay and
    // DelayMW becomes the wire identifier, which gives exactly seven.
    QTest::newRow("amp reports a swap to an alias")
        << plainDelay << Edit([](AmpToneModel &m) { m.applyAmpEffectChange(u"DelayMono"_s, u"DelayMW"_s); })
        << seven;
    QTest::newRow("amp reports a swap to the alias already held")
        << seven << Edit([](AmpToneModel &m) { m.applyAmpEffectChange(u"DelayMono"_s, u"DelayMW"_s); })
        << seven;
    // Swapping back to the canonical name clears the wire identifier. dspId, values and state are
    // unchanged.
    QTest::newRow("amp reports a swap to the canonical delay")
        << seven << Edit([](AmpToneModel &m) { m.applyAmpEffectChange(u"DelayMW"_s, u"DelayMono"_s); })
        << with(5, slot(u"DelayMono"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }));
    // A swap to a different amp rewrites dspId itself. The five values and the on state are kept,
    // not reset.
    QTest::newRow("amp reports an amp swap; values and state stay")
        << seven << Edit([](AmpToneModel &m) { m.applyAmpEffectChange(u"Twin"_s, u"EVH"_s); })
        << with(3, slot(u"EVH"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }));
    // The reverb alias is recorded as the wire identifier and the canonical dspId is kept, as with
    // the delay.
    QTest::newRow("amp reports a swap to a reverb alias") << seven << Edit([](AmpToneModel &m) {
        m.applyAmpEffectChange(u"bias.reverb"_s, u"bias.reve"_s);
    }) << with(6, slot(u"bias.reverb"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f }, u"bias.reve"_s));
}

// Runs one edits row. Signal counts are derived from whether the expected chain differs from the
// start.
void TestAmpToneModel::edits()
{
    QFETCH(Chain, start);
    QFETCH(Edit, edit);
    QFETCH(Chain, expected);

    AmpToneModel model;
    // Capturing makes the baseline equal to start, so hasUnsavedChanges starts false and turns
    // true exactly when the chain changes.
    model.load(u"Tone"_s, start, true);
    QSignalSpy slotsSpy(&model, &AmpToneModel::effectSlotsChanged);
    QSignalSpy unsavedSpy(&model, &AmpToneModel::hasUnsavedChangesChanged);

    edit(model);

    compareChains(model.effectSlots(), expected);
    // Uses list equality, which compares slot by slot with the same float rules as slotEquality.
    const bool changed = expected != start;
    QCOMPARE(slotsSpy.count(), changed ? 1 : 0);
    QCOMPARE(model.hasUnsavedChanges(), changed);
    QCOMPARE(unsavedSpy.count(), changed ? 1 : 0);
    // Edits never touch the baseline.
    compareChains(model.baselineSlots(), start);
}

// slotAt returns an empty result for any index outside 0 to size-1, including on an empty model
// and for -1. Otherwise it gives access to the slot.
void TestAmpToneModel::slotAtIsBoundsChecked()
{
    AmpToneModel model;
    QVERIFY(!model.slotAt(0));
    model.load(u"Tone"_s, sevenSlots(), false);
    QCOMPARE(model.slotAt(0)->dspId, u"bias.noisegate"_s);
    QCOMPARE(model.slotAt(6)->dspId, u"bias.reverb"_s);
    QVERIFY(!model.slotAt(7));
    QVERIFY(!model.slotAt(-1));
    // indexOfSlot also matches wire identifiers, so DelayMW finds position 5. An identifier no
    // slot holds gives nullopt.
    QCOMPARE(model.indexOfSlot(u"DelayMW"_s), std::optional<qsizetype>(5));
    QCOMPARE(model.indexOfSlot(u"Fuzz"_s), std::nullopt);
}

// Each observed property: an assignment of the value it starts with, one of
// a new value, and the same new value again, built anew: only the change
// notifies.
void TestAmpToneModel::equalAssignmentsNotifyNothing_data()
{
    // The signal is passed as a SIGNAL() string because the five properties have different
    // signals, and the string-based QSignalSpy constructor accepts any of them.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Edit>("assignInitial");
    QTest::addColumn<Edit>("assignNew");
    // Each initial assignment repeats what a default-constructed model holds: an empty list,
    // false, or a null string.
    QTest::newRow("effectSlots") << QByteArray(SIGNAL(effectSlotsChanged()))
                                 << Edit([](AmpToneModel &m) { m.setEffectSlots({}); })
                                 << Edit([](AmpToneModel &m) { m.setEffectSlots(sevenSlots()); });
    QTest::newRow("isToneLoaded") << QByteArray(SIGNAL(isToneLoadedChanged()))
                                  << Edit([](AmpToneModel &m) { m.setIsToneLoaded(false); })
                                  << Edit([](AmpToneModel &m) { m.setIsToneLoaded(true); });
    QTest::newRow("toneName") << QByteArray(SIGNAL(toneNameChanged()))
                              << Edit([](AmpToneModel &m) { m.setToneName(QString()); })
                              << Edit([](AmpToneModel &m) { m.setToneName(u"A"_s); });
    QTest::newRow("baselineSlots") << QByteArray(SIGNAL(baselineSlotsChanged()))
                                   << Edit([](AmpToneModel &m) { m.setBaselineSlots({}); })
                                   << Edit([](AmpToneModel &m) { m.setBaselineSlots(sevenSlots()); });
    QTest::newRow("baselineToneName") << QByteArray(SIGNAL(baselineToneNameChanged()))
                                      << Edit([](AmpToneModel &m) { m.setBaselineToneName(QString()); })
                                      << Edit([](AmpToneModel &m) { m.setBaselineToneName(u"B"_s); });
}

void TestAmpToneModel::equalAssignmentsNotifyNothing()
{
    QFETCH(QByteArray, signal);
    QFETCH(Edit, assignInitial);
    QFETCH(Edit, assignNew);
    AmpToneModel model;
    // A misspelt signature would give an invalid spy that never counts. The isValid check stops
    // such a row from passing vacuously.
    QSignalSpy spy(&model, signal.constData());
    QVERIFY(spy.isValid());
    assignInitial(model);
    QCOMPARE(spy.count(), 0);
    assignNew(model);
    QCOMPARE(spy.count(), 1);
    // The second assignNew builds a fresh but equal value. No new notification shows the setter
    // compares by value, not by object identity.
    assignNew(model);
    QCOMPARE(spy.count(), 1);
}

// The property system takes the setters' path.
void TestAmpToneModel::propertyWritesNotifyOnlyRealChanges()
{
    AmpToneModel model;
    model.setToneName(u"A"_s);
    QSignalSpy nameSpy(&model, &AmpToneModel::toneNameChanged);
    // setProperty returns true because the property exists and is writable. Writing "A" over "A"
    // must still not notify.
    QVERIFY(model.setProperty("toneName", u"A"_s));
    QCOMPARE(nameSpy.count(), 0);
    QVERIFY(model.setProperty("toneName", u"C"_s));
    QCOMPARE(nameSpy.count(), 1);
}

// Each row edits a model freshly loaded with capture and states whether hasUnsavedChanges should
// then be true.
void TestAmpToneModel::unsavedChanges_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("expected");

    QTest::newRow("fresh baseline") << Edit([](AmpToneModel &) {}) << false;
    QTest::newRow("renamed only") << Edit([](AmpToneModel &m) { m.setToneName(u"Other"_s); }) << true;
    QTest::newRow("one parameter") << Edit([](AmpToneModel &m) { m.setParameter(u"Booster"_s, 0, 0.65f); })
                                   << true;
    // Editing the Booster to 0.65 and back to its baseline 0.6 clears the flag again. It is
    // therefore computed by comparing with the baseline, not set by any edit.
    QTest::newRow("edited and edited back") << Edit([](AmpToneModel &m) {
        m.setParameter(u"Booster"_s, 0, 0.65f);
        m.setParameter(u"Booster"_s, 0, 0.6f);
    }) << false;
    // Dropping the last slot makes the chain shorter than the baseline, which counts as a change.
    QTest::newRow("shorter chain") << Edit([](AmpToneModel &m) { m.setEffectSlots(sevenSlots().mid(0, 6)); })
                                   << true;
    // Once the baseline is emptied, hasUnsavedChanges is false even though both the name and a
    // slot now differ. Without a baseline there is nothing to compare against.
    QTest::newRow("baseline removed, slots differ") << Edit([](AmpToneModel &m) {
        m.setBaselineSlots({});
        m.setToneName(u"Other"_s);
        m.setActive(u"Twin"_s, false);
    }) << false;
}

void TestAmpToneModel::unsavedChanges()
{
    QFETCH(Edit, edit);
    QFETCH(bool, expected);

    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), true);
    QVERIFY(!model.hasUnsavedChanges());
    edit(model);
    QCOMPARE(model.hasUnsavedChanges(), expected);
    // Reads the flag through the property system too, so the Q_PROPERTY getter and the method
    // cannot disagree.
    QCOMPARE(model.property("hasUnsavedChanges").toBool(), expected);
}

// Load without capture leaves no baseline, so even after an edit no unsaved change is reported.
void TestAmpToneModel::commitBaseline()
{
    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), false);
    QVERIFY(!model.hasUnsavedChanges()); // no baseline yet
    model.setParameter(u"Twin"_s, 0, 0.95f);

    QSignalSpy unsavedSpy(&model, &AmpToneModel::hasUnsavedChangesChanged);
    // Committing with a name renames the tone and copies the current chain and name into the
    // baseline. The flag was false and stays false, so nothing is emitted.
    model.commitBaseline(u"Saved"_s);
    QCOMPARE(model.toneName(), u"Saved"_s);
    QCOMPARE(model.baselineToneName(), u"Saved"_s);
    compareChains(model.baselineSlots(), model.effectSlots());
    QVERIFY(model.isToneLoaded());
    QVERIFY(!model.hasUnsavedChanges());
    QCOMPARE(unsavedSpy.count(), 0);

    // After the commit a baseline exists, so this edit turns the flag true, which is the first
    // notification.
    model.setParameter(u"Twin"_s, 0, 0.5f);
    QCOMPARE(unsavedSpy.count(), 1);
    // Committing without a name keeps the current name "Saved". The baseline picks up the edited
    // 0.5, and the flag returns to false, which is the second notification.
    model.commitBaseline();
    QCOMPARE(model.toneName(), u"Saved"_s);
    QCOMPARE(model.baselineToneName(), u"Saved"_s);
    QCOMPARE(model.baselineSlots().at(3).params.at(0), 0.5f);
    QVERIFY(!model.hasUnsavedChanges());
    QCOMPARE(unsavedSpy.count(), 2);
}

// On a model with no slots, commitBaseline clears isToneLoaded even though it was set by hand. It
// stores the name with an empty baseline, and an empty baseline never reports unsaved changes.
void TestAmpToneModel::commitBaselineOnEmptyModel()
{
    AmpToneModel model;
    model.setIsToneLoaded(true);
    model.commitBaseline(u"Nothing"_s);
    QVERIFY(!model.isToneLoaded());
    QVERIFY(model.baselineSlots().isEmpty());
    QCOMPARE(model.baselineToneName(), u"Nothing"_s);
    QVERIFY(!model.hasUnsavedChanges());
}

// Reverting without a baseline is a no-op, so the edited name survives.
void TestAmpToneModel::revertToBaseline()
{
    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), false);
    model.setToneName(u"Edited"_s);
    model.revertToBaseline(); // no baseline: nothing happens
    QCOMPARE(model.toneName(), u"Edited"_s);

    // Capture this time, then change the name, switch the amp off and replace the booster, so
    // three different kinds of edit must be undone.
    model.load(u"Tone"_s, sevenSlots(), true);
    model.setToneName(u"Edited"_s);
    model.setActive(u"Twin"_s, false);
    model.replaceEffect(u"Booster"_s, u"Fuzz"_s, { 0.2f, 0.2f });
    QVERIFY(model.hasUnsavedChanges());

    QSignalSpy slotsSpy(&model, &AmpToneModel::effectSlotsChanged);
    QSignalSpy nameSpy(&model, &AmpToneModel::toneNameChanged);
    QSignalSpy baselineSpy(&model, &AmpToneModel::baselineSlotsChanged);
    // Restores name and slots from the baseline with one notification each and leaves the baseline
    // itself alone. The model stays loaded and no unsaved change remains.
    model.revertToBaseline();
    QCOMPARE(model.toneName(), u"Tone"_s);
    compareChains(model.effectSlots(), sevenSlots());
    QVERIFY(!model.hasUnsavedChanges());
    QVERIFY(model.isToneLoaded());
    QCOMPARE(slotsSpy.count(), 1);
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(baselineSpy.count(), 0);
}

// undoPayload is empty while no baseline exists, and otherwise describes the baseline.
void TestAmpToneModel::undoPayload()
{
    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), false);
    QVERIFY(!model.undoPayload());

    // Captured with a null name. The payload then falls back to the fixed name "Current Tone" and
    // id "current-tone-undo".
    model.load(QString(), sevenSlots(), true);
    model.setParameter(u"Twin"_s, 0, 0.99f);
    auto payload = model.undoPayload();
    QVERIFY(payload);
    QCOMPARE(payload->meta.name, u"Current Tone"_s);
    QCOMPARE(payload->meta.id, u"current-tone-undo"_s);
    QCOMPARE(payload->sigpath.size(), 7);
    // The baseline's values, not the edited ones, under canonical identifiers.
    QCOMPARE(payload->sigpath.at(3).params.at(0).value, 0.1f);
    QCOMPARE(payload->sigpath.at(5).dspId, u"DelayMono"_s);

    // After committing under a name, the payload carries that name and the committed 0.99, since
    // the baseline now holds the edit.
    model.commitBaseline(u"Named"_s);
    payload = model.undoPayload();
    QVERIFY(payload);
    QCOMPARE(payload->meta.name, u"Named"_s);
    QCOMPARE(payload->sigpath.at(3).params.at(0).value, 0.99f);
}

// makePayload turns a chain into a tone payload with fixed defaults: bpm 120, no loudness or extra
// gain, version "0", and an empty icon and description.
void TestAmpToneModel::makePayload()
{
    const Chain chain = {
        slot(u"bias.reve"_s, true, { 0.25f, 0.75f }),
        slot(u"Twin"_s, false, {}, u"NotAnAlias"_s),
        slot(u"DelayMono"_s, true, { 0.5f }, u"DelayMultiHead"_s),
    };
    // The payload uses canonical identifiers. The dspId bias.reve becomes bias.reverb, while Twin
    // and DelayMono keep their dspId and their wire identifiers are dropped.
    const ZozavTonePayload payload = AmpToneModel::makePayload(chain, u"Name"_s, u"the-id"_s);
    QCOMPARE(payload.bpm, std::optional<float>(120.0f));
    QVERIFY(!payload.loudness);
    QVERIFY(!payload.extraGain);
    QCOMPARE(payload.sigpath.size(), 3);
    QCOMPARE(payload.sigpath.at(0).dspId, u"bias.reverb"_s);
    QVERIFY(payload.sigpath.at(0).active);
    // Parameters become index and value pairs numbered from 0 in list order. The empty list of the
    // second slot gives no pairs.
    QCOMPARE(payload.sigpath.at(0).params, (QList<ZozavTonePayload::Param> { { 0, 0.25f }, { 1, 0.75f } }));
    QCOMPARE(payload.sigpath.at(1).dspId, u"Twin"_s);
    QVERIFY(!payload.sigpath.at(1).active);
    QVERIFY(payload.sigpath.at(1).params.isEmpty());
    QCOMPARE(payload.sigpath.at(2).dspId, u"DelayMono"_s);
    QCOMPARE(payload.meta.name, u"Name"_s);
    QCOMPARE(payload.meta.id, u"the-id"_s);
    QCOMPARE(payload.meta.version, u"0"_s);
    QVERIFY(payload.meta.icon.isEmpty());
    QVERIFY(payload.meta.description.isEmpty());

    // The JSON form leaves the absent levels out.
    const auto json = payload.toJsonObject();
    QVERIFY(json.hasValue());
    QVERIFY(!json.value().contains(u"loudness"_s));
    QVERIFY(!json.value().contains(u"extraGain"_s));
}

// snapshotPayload reuses makePayload with a fresh id for each call. Its name defaults to the
// current tone name unless one is given.
void TestAmpToneModel::snapshotPayload()
{
    AmpToneModel model;
    model.load(u"Live"_s, sevenSlots(), false);
    const ZozavTonePayload first = model.snapshotPayload();
    const ZozavTonePayload second = model.snapshotPayload(u"Given"_s);
    QCOMPARE(first.meta.name, u"Live"_s);
    QCOMPARE(second.meta.name, u"Given"_s);
    // The id is a 36-character uppercase UUID that QUuid parses. Two calls give different ids.
    QCOMPARE(first.meta.id.size(), 36);
    QCOMPARE(first.meta.id, first.meta.id.toUpper());
    QVERIFY(!QUuid::fromString(first.meta.id).isNull());
    QVERIFY(first.meta.id != second.meta.id);
    QCOMPARE(first.sigpath, AmpToneModel::makePayload(sevenSlots(), u"Live"_s, first.meta.id).sigpath);
}

// Only the slot at position 3 is varied. gainCategory -1 means no image is expected.
void TestAmpToneModel::ampSummary_data()
{
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<bool>("hasAmp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("gainCategory"); // -1 for none

    auto withAmp = [](const QString &ampId) {
        Chain chain = sevenSlots();
        chain[3].dspId = ampId;
        return chain;
    };
    QTest::newRow("clean") << withAmp(u"Twin"_s) << true << u"Black Duo"_s << u"waveform"_s
                           << int(AmpGainCategory::Clean);
    QTest::newRow("crunch") << withAmp(u"AC Boost"_s) << true << u"AC Boost"_s << u"guitars"_s
                            << int(AmpGainCategory::Crunch);
    QTest::newRow("high gain") << withAmp(u"EVH"_s) << true << u"Insane"_s << u"bolt.fill"_s
                               << int(AmpGainCategory::HighGain);
    QTest::newRow("acoustic") << withAmp(u"FlatAcoustic"_s) << true << u"Flat Acoustic"_s << u"guitars.fill"_s
                              << int(AmpGainCategory::Acoustic);
    QTest::newRow("bass") << withAmp(u"GK800"_s) << true << u"RB-800"_s << u"speaker.wave.3.fill"_s
                          << int(AmpGainCategory::Bass);
    QTest::newRow("no amp in the chain") << withAmp(u"Fuzz"_s) << false << QString() << QString() << -1;
    // Amp lookup is case-sensitive: "twin" is not recognised, so there is neither info nor an
    // image.
    QTest::newRow("amp identifier in another case")
        << withAmp(u"twin"_s) << false << QString() << QString() << -1;
    QTest::newRow("empty chain") << Chain {} << false << QString() << QString() << -1;

    // The amp at position 1 precedes the one at position 3. The summary comes from the first amp
    // in chain order, not from the usual amp position.
    Chain twoAmps = withAmp(u"EVH"_s);
    twoAmps[1] = slot(u"Plexi"_s, true, {});
    QTest::newRow("first amp in order decides")
        << twoAmps << true << u"Plexiglass"_s << u"guitars"_s << int(AmpGainCategory::Crunch);
}

// Checks ampInfo and ampImage separately. The image is expected exactly when the row gives a
// category, and then it equals the category image.
void TestAmpToneModel::ampSummary()
{
    QFETCH(Chain, chain);
    QFETCH(bool, hasAmp);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(int, gainCategory);

    AmpToneModel model;
    model.load(u"Tone"_s, chain, false);
    const auto info = model.ampInfo();
    const auto image = model.ampImage();
    QCOMPARE(info.has_value(), hasAmp);
    QCOMPARE(image.has_value(), gainCategory >= 0);
    if (info) {
        QCOMPARE(info->name, name);
        QCOMPARE(info->icon, icon);
    }
    if (image)
        QCOMPARE(*image, ToneImage::category(AmpGainCategory::Value(gainCategory)));
}

// reset clears the tone and the baseline in one step. Each of isToneLoaded and hasUnsavedChanges
// notifies exactly once.
void TestAmpToneModel::reset()
{
    AmpToneModel model;
    model.load(u"Tone"_s, sevenSlots(), true);
    model.setToneName(u"Edited"_s);
    QVERIFY(model.hasUnsavedChanges());
    QSignalSpy unsavedSpy(&model, &AmpToneModel::hasUnsavedChangesChanged);
    QSignalSpy loadedSpy(&model, &AmpToneModel::isToneLoadedChanged);

    model.reset();
    QVERIFY(!model.isToneLoaded());
    QVERIFY(model.effectSlots().isEmpty());
    QVERIFY(model.toneName().isEmpty());
    QVERIFY(model.baselineSlots().isEmpty());
    QVERIFY(model.baselineToneName().isEmpty());
    QVERIFY(!model.hasUnsavedChanges());
    QCOMPARE(unsavedSpy.count(), 1);
    QCOMPARE(loadedSpy.count(), 1);

    // After a reset the first load without capture replaces and captures nothing.
    model.load(u"Again"_s, sevenSlotsOtherValues(), false);
    compareChains(model.effectSlots(), sevenSlotsOtherValues());
    QVERIFY(model.baselineSlots().isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAmpToneModel)
#include "tst_amptonemodel.moc"
