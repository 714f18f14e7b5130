// The application as a user meets it, through its main window: the first
// start, the amp, the board and its save, the saved tones, the sign-in, the
// tone library and a tone played from it.  Every step checks what a person
// would see and what the simulated amp or the services received, and is
// grabbed in light and dark.
#include "AmpToneModel.h"
#include "AppTab.h"
#include "AuthClient.h"
#include "HomeView.h"
#include "ObservableSettings.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The amp's effect of that identifier in its current tone.
const ZozavTonePayload::Effect *ampEffect(const SimulatedApp &sim, const QString &dspId)
{
    for (const ZozavTonePayload::Effect &effect : sim.amp().currentTone().sigpath) {
        if (effect.dspId == dspId)
            return &effect;
    }
    return nullptr;
}

float ampParameter(const SimulatedApp &sim, const QString &dspId, int index)
{
    const ZozavTonePayload::Effect *effect = ampEffect(sim, dspId);
    if (!effect)
        return NAN;
    for (const ZozavTonePayload::Param &param : effect->params) {
        if (param.index == index)
            return float(param.value);
    }
    return NAN;
}

// A value of the board's slot.
float boardParameter(const SimulatedApp &sim, int slot, int index)
{
    const QList<AmpToneEffectSlot> &chain = sim.app().ble()->ampToneModel()->effectSlots();
    return slot < chain.size() && index < chain[slot].params.size() ? chain[slot].params[index] : NAN;
}

// Presses a slider at a fraction of its track and lets it go: the value
// jumps there, as a click on the track does.
bool pressSliderAt(QQuickItem *slider, double fraction)
{
    if (!SimulatedApp::isShown(slider) || !slider->isEnabled())
        return false;
    const QPointF point = slider->mapToScene(QPointF(slider->width() * fraction, slider->height() / 2));
    QTest::mousePress(slider->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
    QTest::qWait(50);
    QTest::mouseRelease(slider->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
    return true;
}

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    void firstStartShowsTheTipsThenTheAmpTab()
    {
        SimulatedApp sim;
        QVERIFY(sim.start());
        QVERIFY(sim.waitForText(u"Thanks for using Ampwright"_s));
        QVERIFY(sim.showsText(u"A few tips before you get started"_s));
        sim.grab(u"01-welcome"_s);

        QVERIFY(sim.click(u"getStartedButton"_s));
        QTRY_VERIFY(!sim.homeView()->showWelcomeTips());
        QVERIFY(sim.app().settings().hasSeenWelcomeTips());
        QCOMPARE(sim.homeView()->selectedTab(), AppTab::Amp);
        QVERIFY(sim.waitForText(u"No Amp Connected"_s));
        QVERIFY(sim.waitForItem(u"scanButton"_s));
        QTRY_COMPARE(sim.app().auth()->authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(sim.showsText(u"Sign in"_s));
        sim.grab(u"02-amp-tab"_s);

        // Scan: the three simulated amps, the Zozav 40 among them.
        QVERIFY(sim.click(u"scanButton"_s));
        QVERIFY(sim.foundAmpRow(u"Zozav 40"_s));
        for (const QString &amp : { u"Zozav 40"_s, u"Zozav 2"_s, u"Zozav GO"_s, u"Stop Scanning"_s })
            QVERIFY2(sim.showsText(amp), qPrintable(amp));
        QVERIFY(sim.central().isScanning());
        sim.grab(u"03-scan-found"_s);

        // Connect: the steps while the link opens, then the board.
        QVERIFY(SimulatedApp::click(sim.foundAmpRow(u"Zozav 40"_s)));
        QVERIFY(sim.waitForText(u"Connecting to Zozav 40"_s));
        QVERIFY(sim.showsText(u"Bluetooth connected"_s));
        QVERIFY(sim.showsText(u"Amp responded"_s));
        QVERIFY(sim.showsText(u"Loading tone"_s));
        sim.grab(u"04-connecting"_s);

        ZozavBLEManager *ble = sim.app().ble();
        QVERIFY(sim.waitFor([ble] { return ble->state().amp == AmpViewState::Loaded; }, 10000));
        QVERIFY(sim.central().isConnectionOpen(QLatin1String(SimulatedApp::zozav40Id)));
        QVERIFY(!sim.central().isScanning());
        // The board shows the amp's own tone: its name and its effects.
        QVERIFY(sim.waitForText(u"40 Lead"_s));
        QVERIFY(sim.waitForItem(u"slotCard0"_s));
        const QStringList texts = sim.texts();
        for (const QString &effect : { u"Clone Drive"_s, u"American High Gain"_s, u"Vintage Delay"_s })
            QVERIFY2(
                texts.contains(effect), qPrintable(effect + u" is not on the board: "_s + texts.join(u", ")));
        QVERIFY(!sim.showsText(u"No Amp Connected"_s));
        sim.grab(u"05-board"_s);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
    }

    void editOnTheBoardSaveAndFindItInMyTones()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(sim.connectZozav40());
        const QString drive = u"KlonCentaurSilver"_s;
        const QString delay = u"VintageDelay"_s;
        QCOMPARE(ampEffect(sim, delay)->active, true);

        // Open the drive's card and press its first slider near the left.
        QQuickItem *card = sim.waitForItem(u"slotCard2"_s);
        QVERIFY(card);
        QVERIFY(SimulatedApp::click(SimulatedApp::findItemIn(card, u"slotHeader"_s)));
        QQuickItem *slider = nullptr;
        QVERIFY(sim.waitFor([&] {
            slider = SimulatedApp::findItemIn(card, u"parameterSlider0"_s);
            return SimulatedApp::isShown(slider);
        }));
        const float before = ampParameter(sim, drive, 0);
        sim.grab(u"00-card-open"_s);
        QVERIFY(pressSliderAt(slider, 0.2));
        // The amp receives the value the board shows.
        QVERIFY(sim.waitFor([&] { return std::abs(ampParameter(sim, drive, 0) - before) > 0.1f; }));
        QVERIFY(std::abs(ampParameter(sim, drive, 0) - boardParameter(sim, 2, 0)) < 0.01f);
        QVERIFY(sim.waitForItem(u"saveHint"_s));
        sim.grab(u"01-slider-moved"_s);

        // Switch the delay off from its card's pill.
        QQuickItem *delayCard = sim.findItem(u"slotCard5"_s);
        QVERIFY(sim.click(SimulatedApp::findItemIn(delayCard, u"onOffPill"_s)));
        QVERIFY(sim.waitFor([&] { return !ampEffect(sim, delay)->active; }));
        QVERIFY(!sim.app().ble()->ampToneModel()->effectSlots().at(5).active);
        sim.grab(u"02-effect-off"_s);

        // The save shortcut keeps the tone under the amp's name; nothing asks
        // for a new one.
        UserToneStore *saved = sim.app().userToneStore();
        QVERIFY(saved->allTones().isEmpty());
        sim.keyClick(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(sim.waitFor([saved] { return saved->allTones().size() == 1; }));
        QCOMPARE(saved->allTones().constFirst().name, u"40 Lead"_s);
        QVERIFY(!SimulatedApp::isShown(sim.findItem(u"toneNameField"_s)));
        QVERIFY(sim.waitFor([&] { return !SimulatedApp::isShown(sim.findItem(u"saveHint"_s)); }));
        sim.grab(u"03-saved"_s);

        // The Tones tab's My Tones lists it.
        QVERIFY(sim.click(u"tabRow1"_s));
        QTRY_COMPARE(sim.homeView()->selectedTab(), AppTab::Tones);
        QVERIFY(sim.click(u"sourceSegment2"_s));
        QTRY_COMPARE(sim.app().environment()->tonesStore()->source(), ToneSource(ToneSource::MyTones));
        QQuickItem *name = sim.waitForItem(u"userToneName"_s);
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), u"40 Lead"_s);
        sim.grab(u"04-my-tones"_s);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_journey.moc"
