// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The effect slot card's view-model on a Zozav 2 simulated on virtual time:
// what a card shows for a slot, and what reaches the amp for each edit.
#include "BoardActions.h"
#include "ColorAtAlpha.h"
#include "EffectSlotPrinting.h"
#include "EffectSlotView.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyReader.h"
#include "SimulatedPeripheral.h"
#include "ViewFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Slot = AmpToneModel::EffectSlot;

namespace {

// The one address both registers the simulated amp in the constructor and is dialled by connect(),
// so the two must stay equal.
const QString ampId = u"C0:FF:EE:00:00:02"_s;

// Builds an EffectSlot by aggregate order (id, wire id, on/off, values); the wire id is left empty
// unless given, as most rows hold a slot as the catalogue names it.
Slot slot(const QString &dspId, bool active, QList<float> params, std::optional<QString> wire = std::nullopt)
{
    return Slot { dspId, std::move(wire), active, std::move(params) };
}

// A card fixture: a Zozav 2 whose default tone is
// noise gate, BlueComp, Overdrive (off), Twin, ChorusAnalog, DelayMono, reverb.
struct CardFixture : ViewFixture
{
    // Set once in the constructor from the central simulation; every test reads and clears the
    // frames this amp received, and some turn its knobs or set its tone.
    SimulatedAmp *amp = nullptr;
    // The card under test (gone before the environment it started on).
    EffectSlotView card;

    // The amp has to exist on the central before connect() can reach it, so it is added here
    // rather than at connection time.
    CardFixture() { amp = central->addAmp(ampId, u"Zozav 2"_s)->amp(); }

    // Returns false when the connection fails, so callers can wrap it in QVERIFY.
    bool connect()
    {
        if (!connectTo(ampId))
            return false;
        // A second of virtual time lets the connection settle; clearing the records afterwards
        // means edits() reports only frames the test itself caused, not those sent while
        // connecting.
        run(1.0);
        amp->clearRecords();
        return true;
    }

    // Connects, places `placed` at `position` when given, and starts the
    // card on that slot.
    bool showCard(int position, const std::optional<Slot> &placed = std::nullopt)
    {
        // Connecting comes first because place() edits the live chain held by the manager; the
        // slot index is set before start() so the card begins already bound to that position.
        if (!connect())
            return false;
        if (placed)
            place(position, *placed);
        card.setSlotIndex(position);
        card.start(environment);
        return true;
    }

    // Puts a slot at a position of the live chain (past the end, the chain
    // grows with copies of its noise gate).
    void place(int position, const Slot &placed)
    {
        // For example, with the default seven slots and position 8, two copies of the noise gate
        // are appended (size 7 to 9) and index 8 is then replaced, so position 7 holds a noise
        // gate.
        QList<Slot> chain = manager->ampToneModel()->effectSlots();
        while (chain.size() <= position)
            chain.append(chain.constFirst());
        chain[position] = placed;
        // The whole list is written back at once, so one call can both grow the chain and change
        // one slot.
        manager->ampToneModel()->setEffectSlots(chain);
    }

    // What reached the amp since the last look: "switch <id> on|off",
    // "value <id> <index> <value>", "swap <old> <new>".
    QStringList edits()
    {
        // Virtual time must pass for frames the card sent to reach the simulated amp before they
        // are read.
        run(0.2);
        QStringList result;
        for (const SimulatedFrame &frame : amp->received()) {
            // Only command 0x01 frames are decoded, and only the three subs below; any other frame
            // is dropped silently, so an unexpected kind of edit shows up as a missing line rather
            // than a wrong one.
            if (frame.cmd != 0x01)
                continue;
            SimulatedBodyReader body(frame.body);
            if (frame.sub == 0x15) {
                const auto id = body.shortString();
                const auto on = body.boolean();
                // A field the body lacks prints as "?", or as "off" for the flag, so a short frame
                // still yields a line the test can compare.
                result << u"switch %1 %2"_s.arg(id.value_or(u"?"_s), on.value_or(false) ? u"on"_s : u"off"_s);
            } else if (frame.sub == 0x04) {
                const auto id = body.shortString();
                const auto index = body.byte();
                const auto value = body.float32();
                // The value prints with two decimals (0.7f gives "0.70"); a missing index prints
                // as 255 and a missing value as -1.00.
                result << u"value %1 %2 %3"_s.arg(id.value_or(u"?"_s))
                              .arg(index.value_or(255))
                              .arg(double(value.value_or(-1)), 0, 'f', 2);
            } else if (frame.sub == 0x06) {
                const auto oldId = body.shortString();
                const auto newId = body.shortString();
                result << u"swap %1 %2"_s.arg(oldId.value_or(u"?"_s), newId.value_or(u"?"_s));
            }
        }
        // Clearing here makes each call report only what arrived since the previous one; tests
        // call edits() just to discard frames.
        amp->clearRecords();
        return result;
    }
};

// Each row as the card shows it: "name=value%/maximum" for a slider,
// "name=label (on|off)" for a switch, with "[off]" when the control is
// disabled.
QStringList shownRows(const EffectSlotView &card)
{
    QStringList rows;
    for (const auto &row : card.parameters()->rows()) {
        // For example, a slider named "Level" with value text "110%" and maximum 1.2 prints
        // "Level=110%/1.2", and an on switch prints "Limit/Compress=Limit (on)".
        QString text = row.isSwitch
            ? u"%1=%2 (%3)"_s.arg(row.name, row.switchLabel, row.switchOn ? u"on"_s : u"off"_s)
            : u"%1=%2/%3"_s.arg(row.name, row.valueText).arg(row.maximum);
        if (!row.enabled)
            text += u" [off]"_s;
        rows << text;
    }
    return rows;
}

} // namespace

// Each test builds its own CardFixture, so no amp state or card carries over between tests or data
// rows.
class TestEffectSlot : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void disabledBySettingIsTheNoiseGatePosition_data();
    void disabledBySettingIsTheNoiseGatePosition();
    void toggleSendsTheCanonicalId_data();
    void toggleSendsTheCanonicalId();
    void swapsSendHalfValues();
    void invertedDelayValueShownAndSentBack();
    void switchesSendOneOrZero();
    void aDraggedSliderIgnoresTheEcho();
    void pulsesWhileExpandedAndOn();
    void cardBeyondTheChainDrawsAndSendsNothing();
    void rowsChangeOneByOne();
};

void TestEffectSlot::shows_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<Slot>("shown");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("pickerIndex");
    QTest::addColumn<QStringList>("rows");

    // The fifth DelayMono value is shown inverted: a stored 0.2 appears as 1 − 0.2 = 80%.
    QTest::newRow("inverted delay value")
        << 5 << slot(u"DelayMono"_s, true, { 0.3f, 0.35f, 0.4f, 0.0f, 0.2f }) << u"Digital Delay"_s
        << u"Delay"_s << 0
        << QStringList { u"E.Level=30%/1"_s, u"F.Back=35%/1"_s, u"D.Time=40%/1"_s, u"Mode=0%/1"_s,
               u"BPM=80%/1"_s };
    // Here it is the fourth value that is inverted: 0.25 shows as 75%.
    QTest::newRow("vintage delay inverts its fourth value")
        << 5 << slot(u"VintageDelay"_s, true, { 0.1f, 0.2f, 0.3f, 0.25f }) << u"Vintage Delay"_s << u"Delay"_s
        << 2 << QStringList { u"Repeat Rate=10%/1"_s, u"Intensity=20%/1"_s, u"Echo=30%/1"_s, u"BPM=75%/1"_s };
    // The level's maximum is 1.2, so a stored 1.1 shows as 110% of a slider that runs to 1.2.
    QTest::newRow("eq level runs to 120%")
        << 4 << slot(u"GuitarEQ6"_s, true, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.1f }) << u"Guitar EQ"_s
        << u"Mod"_s << 10
        << QStringList { u"100=50%/1"_s, u"200=50%/1"_s, u"400=50%/1"_s, u"800=50%/1"_s, u"1.6K=50%/1"_s,
               u"3.2K=100%/1"_s, u"Level=110%/1.2"_s };
    // The switch counts as on from 0.5 up; the next row shows 0.49 as off.
    QTest::newRow("switch at 0.5 is on")
        << 1 << slot(u"LA2AComp"_s, true, { 0.5f, 0.6f, 0.4f }) << u"LA Comp"_s << u"Comp"_s << 0
        << QStringList { u"Limit/Compress=Limit (on)"_s, u"Gain=60%/1"_s, u"Peak Reduction=40%/1"_s };
    QTest::newRow("switch at 0.49 is off")
        << 1 << slot(u"LA2AComp"_s, true, { 0.49f, 0.6f, 0.4f }) << u"LA Comp"_s << u"Comp"_s << 0
        << QStringList { u"Limit/Compress=Compress (off)"_s, u"Gain=60%/1"_s, u"Peak Reduction=40%/1"_s };
    // Rows follow the shorter of the values and the names: two values give two rows, and three
    // values for a one-name effect give one row.
    QTest::newRow("fewer values than names")
        << 3 << slot(u"Plexi"_s, true, { 0.25f, 0.75f }) << u"Plexiglass"_s << u"Amp"_s << 9
        << QStringList { u"Gain=25%/1"_s, u"Treble=75%/1"_s };
    QTest::newRow("more values than names")
        << 2 << slot(u"Booster"_s, true, { 0.5f, 0.1f, 0.2f }) << u"Booster"_s << u"Drive"_s << 0
        << QStringList { u"Gain=50%/1"_s };
    QTest::newRow("switched off") << 2 << slot(u"Booster"_s, false, { 0.5f }) << u"Booster"_s << u"Drive"_s
                                  << 0 << QStringList { u"Gain=50%/1 [off]"_s };
    // A "_missing." id gets a generated name and no rows, and the picker index -1.
    QTest::newRow("missing effect") << 5 << slot(u"_missing.delay"_s, true, { 0.5f, 0.5f })
                                    << u"Unknown Delay"_s << u"Delay"_s << -1 << QStringList {};
    QTest::newRow("missing effect of two words") << 4 << slot(u"_missing.MOD fx"_s, true, {})
                                                 << u"Unknown Mod Fx"_s << u"Mod"_s << -1 << QStringList {};
    // An id the catalogue lacks keeps its id as its name, and its values get numbered generic
    // names.
    QTest::newRow("effect the catalogue lacks")
        << 2 << slot(u"FutureFuzz"_s, true, { 0.1f, 0.2f }) << u"FutureFuzz"_s << u"Drive"_s << -1
        << QStringList { u"Parameter 1=10%/1"_s, u"Parameter 2=20%/1"_s };
    // A Booster at position 6 is labelled Reverb, and the picker finds no entry for it, so the
    // index is -1.
    QTest::newRow("the position decides the category")
        << 6 << slot(u"Booster"_s, true, { 0.5f }) << u"Booster"_s << u"Reverb"_s << -1
        << QStringList { u"Gain=50%/1"_s };
    // The chain is grown to reach position 8, and there a noise gate is found in the picker at
    // index 0.
    QTest::newRow("past the seventh position")
        << 8 << slot(u"bias.noisegate"_s, true, { 0.5f, 0.25f }) << u"Noisegate"_s << u"Noisegate"_s << 0
        << QStringList { u"Threshold=50%/1"_s, u"Decay=25%/1"_s };
}

void TestEffectSlot::shows()
{
    QFETCH(int, position);
    QFETCH(Slot, shown);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(int, pickerIndex);
    QFETCH(QStringList, rows);
    CardFixture f;
    // The slot is placed before the card starts, so everything checked below comes from that slot
    // and not the default tone.
    QVERIFY(f.showCard(position, shown));

    QVERIFY(f.card.exists());
    QCOMPARE(f.card.displayName(), name);
    QCOMPARE(f.card.categoryLabel(), category);
    QCOMPARE(f.card.effectIndex(), pickerIndex);
    QCOMPARE(shownRows(f.card), rows);
    QCOMPARE(f.card.isMissingEffect(), shown.dspId.startsWith(u"_missing."_s));
    QCOMPARE(f.card.pillText(), shown.active ? u"ON"_s : u"OFF"_s);
    QCOMPARE(f.card.barOpacity(), shown.active ? 0.8 : 0.25);
    // Positions past 7 are capped before the modulo: position 5 uses colour 5, and positions 7 and
    // 8 both use colour 0, the noise gate's.
    QCOMPARE(f.card.categoryColor(), f.environment.theme().effectCategoryColor(qMin(position, 7) % 7));
    QVERIFY(f.card.isPickerEnabled());
    QVERIFY(!f.card.isDisabledBySettings());
}

void TestEffectSlot::disabledBySettingIsTheNoiseGatePosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("disabled");
    // Only positions 0 and 7 count as the noise gate; the setting leaves the amp at position 3
    // untouched.
    QTest::newRow("noise gate, setting on") << 0 << true << true;
    QTest::newRow("position 7, setting on") << 7 << true << true;
    QTest::newRow("amp, setting on") << 3 << true << false;
    QTest::newRow("noise gate, setting off") << 0 << false << false;
    QTest::newRow("position 7, setting off") << 7 << false << false;
}

void TestEffectSlot::disabledBySettingIsTheNoiseGatePosition()
{
    QFETCH(int, position);
    QFETCH(bool, setting);
    QFETCH(bool, disabled);
    CardFixture f;
    QVERIFY(f.showCard(position, slot(u"bias.noisegate"_s, true, { 0.5f, 0.25f })));
    // The spy starts after the card is shown, so it counts only the setting change: one changed
    // signal when the card becomes disabled, none otherwise.
    QSignalSpy changed(&f.card, &EffectSlotView::changed);
    f.userSettings.setDisableNoiseGate(setting);
    QCOMPARE(changed.count(), disabled ? 1 : 0);

    QCOMPARE(f.card.isDisabledBySettings(), disabled);
    QCOMPARE(f.card.isPickerEnabled(), !disabled);
    for (const auto &row : f.card.parameters()->rows())
        QCOMPARE(row.enabled, !disabled);
    // The popover needs both the hover and the disabled state; ending the hover hides it in every
    // row.
    f.card.setHoveringDisabledPill(true);
    QCOMPARE(f.card.showsDisabledPopover(), disabled);
    f.card.setHoveringDisabledPill(false);
    QVERIFY(!f.card.showsDisabledPopover());
    // The card still expands.
    QSignalSpy expand(&f.card, &EffectSlotView::expandToggleRequested);
    // Expanding is requested through a signal, which still fires on a disabled card.
    f.card.requestToggleExpanded();
    QCOMPARE(expand.count(), 1);
}

void TestEffectSlot::toggleSendsTheCanonicalId_data()
{
    QTest::addColumn<Slot>("placed");
    QTest::addColumn<QString>("sent");
    // Whether the slot carries DelayMW as its wire id or as its own id, the toggle goes out as
    // DelayMono.
    QTest::newRow("wire id DelayMW") << slot(u"DelayMono"_s, true, { 0.3f, 0.35f, 0.4f, 0.0f, 0.5f },
        u"DelayMW"_s) << u"switch DelayMono off"_s;
    QTest::newRow("DelayMW held as it came")
        << slot(u"DelayMW"_s, false, { 0.3f, 0.35f, 0.4f, 0.0f, 0.5f }) << u"switch DelayMono on"_s;
    QTest::newRow("catalogue id") << slot(u"DelayReverse"_s, true, { 0.5f }) << u"switch DelayReverse off"_s;
}

void TestEffectSlot::toggleSendsTheCanonicalId()
{
    QFETCH(Slot, placed);
    QFETCH(QString, sent);
    CardFixture f;
    QVERIFY(f.showCard(5, placed));
    // One toggle sends a single switch frame and flips both the model's slot and the card's state.
    f.card.toggle();
    QCOMPARE(f.edits(), QStringList { sent });
    QCOMPARE(f.manager->ampToneModel()->slotAt(5)->active, !placed.active);
    QCOMPARE(f.card.isActive(), !placed.active);

    // The shared action does the same for the floating panel.
    toggleEffectSlot(*f.manager->ampToneModel()->slotAt(5), *f.manager);
    QCOMPARE(f.edits().size(), 1);
    QCOMPARE(f.manager->ampToneModel()->slotAt(5)->active, placed.active);
}

void TestEffectSlot::swapsSendHalfValues()
{
    CardFixture f;
    // Nothing is placed, so slot 1 holds the default tone's BlueComp, shown as "Sustain Comp".
    QVERIFY(f.showCard(1));
    QCOMPARE(f.card.displayName(), u"Sustain Comp"_s);

    // The effect already in the slot sends nothing.
    f.card.chooseEffect(f.card.effectIndex());
    QVERIFY(f.edits().isEmpty());

    // The index is looked up by name so the test does not depend on the order of the picker's
    // list.
    const int la2a = f.card.effectNames().indexOf(u"LA Comp"_s);
    f.card.chooseEffect(la2a);
    QCOMPARE(f.edits(), QStringList { u"swap BlueComp LA2AComp"_s });
    // The swapped-in effect starts with 0.5 for each of its three values, and stays on.
    QCOMPARE(*f.manager->ampToneModel()->slotAt(1), slot(u"LA2AComp"_s, true, { 0.5f, 0.5f, 0.5f }));
    QCOMPARE(f.card.effectIndex(), la2a);
    QCOMPARE(shownRows(f.card),
        (QStringList { u"Limit/Compress=Limit (on)"_s, u"Gain=50%/1"_s, u"Peak Reduction=50%/1"_s }));

    // An id the catalogue lacks gets no values.
    f.card.replaceEffect(u"FutureComp"_s);
    QCOMPARE(f.edits(), QStringList { u"swap LA2AComp FutureComp"_s });
    QCOMPARE(*f.manager->ampToneModel()->slotAt(1), slot(u"FutureComp"_s, true, {}));
    QCOMPARE(f.card.effectIndex(), -1);
    // An index past the list sends nothing.
    f.card.chooseEffect(99);
    QVERIFY(f.edits().isEmpty());
}

void TestEffectSlot::invertedDelayValueShownAndSentBack()
{
    CardFixture f;
    // The tone is changed on the amp before connecting, so the model reads 0.2 from the amp at
    // connection.
    ZozavTonePayload tone = f.amp->currentTone();
    tone.sigpath[5].params[4].value = 0.2f;
    f.amp->setCurrentTone(tone);
    QVERIFY(f.showCard(5));
    QCOMPARE(f.card.displayName(), u"Digital Delay"_s);
    QCOMPARE(shownRows(f.card).at(4), u"BPM=80%/1"_s);
    QVERIFY(qAbs(f.card.parameters()->rows().at(4).value - 0.8) < 1e-6);

    f.card.beginSliderDrag(4);
    f.card.moveSlider(4, 0.3);
    f.card.endSliderDrag(4);
    // The slider moved to 0.3 goes out re-inverted as 1 − 0.3 = 0.70, and the model stores 0.7.
    QCOMPARE(f.edits(), QStringList { u"value DelayMono 4 0.70"_s });
    QVERIFY(qFuzzyCompare(f.manager->ampToneModel()->slotAt(5)->params[4], 0.7f));
    QCOMPARE(shownRows(f.card).at(4), u"BPM=30%/1"_s);
    // A value that is not inverted goes as it is.
    f.card.moveSlider(2, 0.65);
    QCOMPARE(f.edits(), QStringList { u"value DelayMono 2 0.65"_s });
}

void TestEffectSlot::switchesSendOneOrZero()
{
    CardFixture f;
    QVERIFY(f.showCard(1, slot(u"LA2AComp"_s, true, { 0.5f, 0.6f, 0.4f })));
    f.card.flipSwitch(0, false);
    // A switch sends exactly 0 or 1, whatever value it held before.
    QCOMPARE(f.edits(), QStringList { u"value LA2AComp 0 0.00"_s });
    QCOMPARE(shownRows(f.card).at(0), u"Limit/Compress=Compress (off)"_s);
    f.card.flipSwitch(0, true);
    QCOMPARE(f.edits(), QStringList { u"value LA2AComp 0 1.00"_s });
    QCOMPARE(shownRows(f.card).at(0), u"Limit/Compress=Limit (on)"_s);
    // A switch never takes part in a slider's bookkeeping.
    QVERIFY(!f.card.activeDragParam());
}

void TestEffectSlot::aDraggedSliderIgnoresTheEcho()
{
    CardFixture f;
    QVERIFY(f.showCard(5));
    QCOMPARE(shownRows(f.card).at(1), u"F.Back=35%/1"_s);

    f.card.beginSliderDrag(2);
    f.card.moveSlider(2, 0.9);
    QCOMPARE(shownRows(f.card).at(2), u"D.Time=90%/1"_s);
    // A drag sends each move as it happens, not only when it ends.
    QCOMPARE(f.edits(), QStringList { u"value DelayMono 2 0.90"_s });
    // The amp reports other values meanwhile: the dragged slider stays
    // under the pointer, the others follow.
    f.amp->turnKnob(u"DelayMono"_s, 2, 0.1f);
    f.amp->turnKnob(u"DelayMono"_s, 1, 0.6f);
    f.run(0.2);
    QVERIFY(qFuzzyCompare(f.manager->ampToneModel()->slotAt(5)->params[2], 0.1f));
    QCOMPARE(shownRows(f.card).at(2), u"D.Time=90%/1"_s);
    QCOMPARE(shownRows(f.card).at(1), u"F.Back=60%/1"_s);
    // At the end of the drag the slider shows the model, and nothing more is sent.
    f.edits();
    f.card.endSliderDrag(2);
    QCOMPARE(shownRows(f.card).at(2), u"D.Time=10%/1"_s);
    QVERIFY(f.edits().isEmpty());
}

void TestEffectSlot::pulsesWhileExpandedAndOn()
{
    CardFixture f;
    QVERIFY(f.showCard(5));
    QVERIFY(f.card.isActive());
    QVERIFY(!f.card.isPulsing());
    // The card pulses only while it is both expanded and on; turning it off or collapsing it stops
    // the pulse.
    f.card.setExpanded(true);
    QVERIFY(f.card.isPulsing());
    QCOMPARE(f.card.dotGlowColor(), atAlpha(f.environment.theme().slotActive(), 0.6));
    f.card.toggle();
    QVERIFY(!f.card.isActive());
    QVERIFY(!f.card.isPulsing());
    QCOMPARE(f.card.dotColor(), atAlpha(f.environment.theme().statusOff(), 0.5));
    QCOMPARE(f.card.dotGlowColor(), QColor(Qt::transparent));
    f.card.toggle();
    QVERIFY(f.card.isPulsing());
    f.card.setExpanded(false);
    QVERIFY(!f.card.isPulsing());
}

void TestEffectSlot::cardBeyondTheChainDrawsAndSendsNothing()
{
    CardFixture f;
    // Position 9 is not placed, so it lies past the seven default slots.
    QVERIFY(f.showCard(9));
    QVERIFY(!f.card.exists());
    QCOMPARE(f.card.parameters()->rowCount(), 0);
    // Each of these would send a frame for a slot that exists; here none reaches the amp.
    f.card.toggle();
    f.card.moveSlider(0, 0.5);
    f.card.flipSwitch(0, true);
    f.card.replaceEffect(u"Booster"_s);
    QVERIFY(f.edits().isEmpty());
}

void TestEffectSlot::rowsChangeOneByOne()
{
    CardFixture f;
    // The tester is attached before the card starts, so it checks every change the model makes
    // from its first rows on.
    QAbstractItemModelTester tester(
        f.card.parameters(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.showCard(2));
    QCOMPARE(f.card.parameters()->rowCount(), 3);
    QSignalSpy changed(f.card.parameters(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(f.card.parameters(), &QAbstractItemModel::modelReset);

    // Position 2 is the default Overdrive with three rows; turning its second knob changes row 1
    // alone, through one dataChanged.
    f.amp->turnKnob(u"Overdrive"_s, 1, 0.9f);
    f.run(0.2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);

    // Swaps to effects of other sizes add and drop rows at the end.
    f.card.replaceEffect(u"SABdriver"_s);
    QCOMPARE(f.card.parameters()->rowCount(), 4);
    f.card.replaceEffect(u"Booster"_s);
    QCOMPARE(f.card.parameters()->rowCount(), 1);
    QCOMPARE(reset.count(), 0);
}

// The card's view-model is tested without a window, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestEffectSlot)
#include "tst_effectslot.moc"
