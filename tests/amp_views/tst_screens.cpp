// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every face of the amp views drawn through the view harness, in light and
// dark and in two themes, each grabbed to build/screenshots/amp_views/.
// Each face also checks the texts it shows.
#include "BoardView.h"
#include "EffectSlotView.h"
#include "NowPlayingBar.h"
#include "ScreenSuite.h"
#include "ShownScreen.h"
#include "SimulatedAmp.h"
#include "SimulatedAmpBehaviour.h"
#include "SimulatedPeripheral.h"
#include "ViewFixture.h"
#include "ViewHarness.h"
#include "ZozavConnectionView.h"

#include <QQmlEngineExtensionPlugin>
#include <QTest>

// Each test builds a Screen over a ViewFixture, shows a QML view or the inline bar host through
// its harness, drives the fixture's simulated central and manager, checks which texts are shown or
// hidden, and then grabs an image. Time moves only through run and settle. The order of the run
// calls and their durations therefore decide which step of a scan, connection or transfer is on
// screen at each check. The QML plugin is imported statically, and the inline host imports its
// Ampwright.Browser module.
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

// The amp used by the scan, steps and hint tests; otherId is the second amp, used in the two-amp
// scan list and by the tests that connect directly.
const QString ampId = u"C0:FF:EE:00:00:40"_s;
const QString otherId = u"C0:FF:EE:00:00:02"_s;
// The connection view size for most tests; slotCardsOnTheScreen shows its view at 720x760 instead.
const QSize screenSize(720, 480);

// One appearance of one face.
struct Screen : ShownScreen<ViewFixture>
{
    // Names the screenshot folder amp_views; fixture and harness come from ShownScreen.
    Screen()
        : ShownScreen(u"amp_views"_s)
    {
    }

    ZozavConnectionView *connectionScreen() const
    {
        // Reads the viewModel property of the root item the harness last showed, so it is only
        // meaningful after ZozavConnectionView.qml is shown, and it is null if the property holds
        // another type.
        return harness.view()->property("viewModel").value<ZozavConnectionView *>();
    }
};

// An amp that says nothing on its own, answers after `delay` seconds and
// takes `toneDelay` seconds per block of its tone.
SimulatedAmpBehaviour slowAmp(double delay, double toneDelay = 0)
{
    SimulatedAmpBehaviour behaviour = SimulatedAmpBehaviour::zozav40();
    behaviour.sendsSerialOnSubscribe = false;
    behaviour.responseDelay = delay;
    behaviour.replyChunkInterval = toneDelay;
    return behaviour;
}

// Inline QML host for the bar: the test's environment is passed in through the required property,
// and containerSize follows the host's size, 640x120 in nowPlayingBar.
const QByteArray barHost = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    id: host
    required property ViewEnvironment environment

    NowPlayingBar {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        environment: host.environment
        containerSize: Qt.size(host.width, host.height)
        thumbnail: Component { ToneThumbnail { environment: host.environment } }
    }
}
)";

} // namespace

class TestScreens : public ScreenSuite
{
    Q_OBJECT

public:
    TestScreens()
        : ScreenSuite(ScreenAppearance::WithThemes)
    {
    }

private slots:

    void noAmp();
    void scanning();
    void stepsCard();
    void stepsHints();
    void slotCards();
    void slotCardsOnTheScreen();
    void nowPlayingBar();
};

void TestScreens::noAmp()
{
    Screen s;
    QVERIFY(s.harness.show(u"ZozavConnectionView.qml"_s, {}, screenSize, 0));
    QVERIFY(s.shows({ u"No Amp Connected"_s, u"Tap Scan to find your Zozav amp"_s, u"Scan"_s }));
    QVERIFY(!s.harness.grab(u"no-amp"_s).isEmpty());

    // The manager's last error, as plain text.
    s.fixture.manager->setLastError(u"Bluetooth is not <b>available</b>"_s);
    s.harness.settle();
    // The error is shown with its tags as typed, and it takes the place of the tap-to-scan hint.
    QVERIFY(s.shows({ u"Bluetooth is not <b>available</b>"_s }));
    QVERIFY(s.hides(u"Tap Scan to find your Zozav amp"_s));
    QVERIFY(!s.harness.grab(u"no-amp-last-error"_s).isEmpty());
}

void TestScreens::scanning()
{
    Screen s;
    QVERIFY(s.harness.show(u"ZozavConnectionView.qml"_s, {}, screenSize, 0));
    // Starts the scan through the view model of the shown view.
    s.connectionScreen()->scan();
    s.run(0.1);
    QVERIFY(s.shows({ u"Scanning for Zozav amps…"_s, u"Stop Scanning"_s }));
    // Right after the scan starts, the long-wait hint must not be there yet; it appears only after
    // the 10 s run below.
    QVERIFY(s.hides(u"Hang in there… this can take some time."_s));
    QVERIFY(!s.harness.grab(u"scanning"_s).isEmpty());

    // Ten more seconds bring the first hint and five more the retry hint; the hints depend on
    // elapsed time, so these runs must stay in this order.
    s.run(10.0, 400);
    QVERIFY(s.shows({ u"Hang in there… this can take some time."_s }));
    QVERIFY(!s.harness.grab(u"scanning-hint"_s).isEmpty());
    s.run(5.0, 400);
    QVERIFY(s.shows({ u"Try turning your amp off and on."_s }));
    QVERIFY(!s.harness.grab(u"scanning-retry-hint"_s).isEmpty());

    // Two amps are found while scanning; the second name holds markup so the check sees it shown
    // as typed, and each row shows its signal strength as "RSSI: n dBm".
    s.fixture.central->addAmp(ampId, u"Zozav 40"_s, -67);
    s.fixture.central->addAmp(otherId, u"Stage <i>Zozav 2</i>"_s, -52);
    s.run(0.1);
    QVERIFY(s.shows({ u"Zozav 40"_s, u"RSSI: -67 dBm"_s, u"Stage <i>Zozav 2</i>"_s, u"RSSI: -52 dBm"_s,
        u"Stop Scanning"_s }));
    // Once amps are listed the scanning heading goes, but the Stop Scanning button stays.
    QVERIFY(s.hides(u"Scanning for Zozav amps…"_s));
    QVERIFY(!s.harness.grab(u"scanning-two-amps"_s).isEmpty());
}

void TestScreens::stepsCard()
{
    Screen s;
    // A link that takes its time, an amp that answers late and sends its
    // tone slowly: each step can be caught.
    s.fixture.central->setConnectDelay(2.0);
    s.fixture.central->addAmp(ampId, u"Zozav 40"_s, slowAmp(3.0, 2.0));
    QVERIFY(s.harness.show(u"ZozavConnectionView.qml"_s, {}, screenSize, 0));
    s.fixture.manager->startScanning();
    s.run(0.1);
    // Index 0 picks the first listed amp, the only one added.
    s.connectionScreen()->connectToAmp(0);
    s.run(0.5);
    // Only 0.5 s after the connect, the 2 s connect delay has not passed, so the card lists every
    // step with Forget Amp while still connecting.
    QVERIFY(s.fixture.manager->state().connection.isConnecting());
    QVERIFY(s.shows({ u"Connecting to Zozav 40"_s, u"Bluetooth connected"_s, u"Amp responded"_s,
        u"Loading tone"_s, u"Forget Amp"_s }));
    QVERIFY(!s.harness.grab(u"steps-connecting"_s).isEmpty());

    // 1.6 s more puts the link at 2.1 s after the connect, past the 2 s delay but short of the
    // amp's 3 s answer, so the link is up with no contact yet.
    s.run(1.6);
    QVERIFY(s.fixture.manager->state().connection.isConnected());
    QVERIFY(!s.fixture.manager->state().ampContactMade);
    QVERIFY(!s.harness.grab(u"steps-connected"_s).isEmpty());

    // Three more seconds pass the response delay: contact is made, but the tone is still Empty
    // because its blocks come 2 s apart.
    s.run(3.0, 400);
    QVERIFY(s.fixture.manager->state().ampContactMade);
    QVERIFY(s.fixture.manager->state().amp == AmpViewState::Empty);
    QVERIFY(!s.harness.grab(u"steps-amp-responded"_s).isEmpty());

    // Polls in 0.05 s steps for at most 200 steps (10 s) until the tone is Loaded, so no exact
    // duration has to be known; the QVERIFY after the loop catches a tone that never loads.
    for (int i = 0; i < 200 && s.fixture.manager->state().amp != AmpViewState::Loaded; ++i)
        s.fixture.run(0.05);
    s.harness.settle(400);
    QVERIFY(s.fixture.manager->state().amp == AmpViewState::Loaded);
    // The Loading tone step stays listed once loading has completed.
    QVERIFY(s.shows({ u"Loading tone"_s }));
    QVERIFY(!s.harness.grab(u"steps-loaded"_s).isEmpty());
}

void TestScreens::stepsHints()
{
    Screen s;
    // Waiting for the remembered amp, which is switched off.
    ViewFixture waiting(ZozavCentralState::PoweredOn, ZozavSavedAmp { ampId, u"Stage Zozav 40"_s });
    waiting.central->addAmp(ampId, u"Zozav 40"_s, slowAmp(30.0));
    waiting.central->setAdvertising(ampId, false);
    ViewHarness harness(waiting.environment, u"amp_views"_s);
    // A harness built outside Screen needs the suite's appearance applied by hand before the view
    // is shown.
    ScreenAppearance::apply(harness);
    QVERIFY(harness.show(u"ZozavConnectionView.qml"_s, {}, screenSize, 0));
    // After 15.1 s with the amp not advertising, the stuck hint shows, and the header uses the
    // saved name rather than the advertised one.
    waiting.run(15.1);
    harness.settle(400);
    QVERIFY(harness.visibleTexts().contains(u"If you're stuck here, try restarting your amp."_s));
    QVERIFY(harness.visibleTexts().contains(u"Connecting to Stage Zozav 40"_s));
    QVERIFY(!harness.grab(u"steps-stuck-hint"_s).isEmpty());

    // The amp wakes but stays silent: after 6 s the slow hint.
    waiting.central->setAdvertising(ampId, true);
    waiting.run(6.1);
    harness.settle(400);
    // The link comes up within the 6.1 s, but the amp's 30 s response delay keeps it silent, so
    // the slow hint has replaced the stuck hint.
    QVERIFY(waiting.manager->state().connection.isConnected());
    QVERIFY(harness.visibleTexts().contains(u"The Zozav can take up to 10 seconds to wake up."_s));
    QVERIFY(!harness.visibleTexts().contains(u"If you're stuck here, try restarting your amp."_s));
    QVERIFY(!harness.grab(u"steps-slow-hint"_s).isEmpty());
    Q_UNUSED(s);
}

void TestScreens::slotCards()
{
    Screen s;
    s.fixture.central->addAmp(otherId, u"Zozav 2"_s);
    // Connects directly through the fixture, then runs one second so that the simulated amp's
    // default tone is in the model the cards read.
    QVERIFY(s.fixture.connectTo(otherId));
    s.fixture.run(1.0);
    const QSize cardSize(560, 0);

    // Overdrive, switched off; Twin, on.
    QVERIFY(s.harness.show(u"EffectSlotView.qml"_s, { { u"slotIndex"_s, 2 } }, cardSize));
    QVERIFY(s.shows({ u"OFF"_s, u"Over Drive"_s, u"Drive"_s }));
    QVERIFY(!s.harness.grab(u"slot-card-off"_s).isEmpty());
    QVERIFY(s.harness.show(u"EffectSlotView.qml"_s, { { u"slotIndex"_s, 3 } }, cardSize));
    QVERIFY(s.shows({ u"ON"_s, u"Black Duo"_s, u"Amp"_s }));
    QVERIFY(!s.harness.grab(u"slot-card-on"_s).isEmpty());

    // Expanded, with a switch among its values.
    AmpToneModel &model = *s.fixture.manager->ampToneModel();
    // Edits a copy of the chain and writes it back whole: slot 1 gets a compressor with three
    // values and slot 5 an id the view does not know, both switched on.
    QList<AmpToneModel::EffectSlot> chain = model.effectSlots();
    chain[1] = AmpToneModel::EffectSlot { u"LA2AComp"_s, std::nullopt, true, { 0.7f, 0.45f, 0.3f } };
    chain[5] = AmpToneModel::EffectSlot { u"_missing.delay"_s, std::nullopt, true, { 0.5f } };
    model.setEffectSlots(chain);
    QVERIFY(s.harness.show(
        u"EffectSlotView.qml"_s, { { u"slotIndex"_s, 1 }, { u"expanded"_s, true } }, cardSize));
    // 0.45 and 0.3 show as 45% and 30%; the first value, 0.7, is the switch, shown by its label
    // Limit.
    QVERIFY(s.shows({ u"LA Comp"_s, u"Effect"_s, u"Limit/Compress"_s, u"Limit"_s, u"Gain"_s, u"45%"_s,
        u"Peak Reduction"_s, u"30%"_s }));
    QVERIFY(!s.harness.grab(u"slot-card-expanded-switch"_s).isEmpty());

    // A missing effect: its notice, no values.
    QVERIFY(s.harness.show(
        u"EffectSlotView.qml"_s, { { u"slotIndex"_s, 5 }, { u"expanded"_s, true } }, cardSize));
    QVERIFY(s.shows({ u"Unknown Delay"_s,
        u"This slot is present on the amp, but its live-state payload does not expose a reliable effect ID yet."_s }));
    // E.Level is a value label of the delay card (see slotCardsOnTheScreen), so its absence shows
    // that no values are drawn for the unknown slot.
    QVERIFY(s.hides(u"E.Level"_s));
    QVERIFY(!s.harness.grab(u"slot-card-missing"_s).isEmpty());

    // The noise gate disabled in the settings, the pointer over its pill.
    s.fixture.userSettings.setDisableNoiseGate(true);
    QQuickItem *gate = s.harness.show(
        u"EffectSlotView.qml"_s, { { u"slotIndex"_s, 0 }, { u"expanded"_s, true } }, cardSize);
    // show returns the root item, here the card, and its viewModel is used to set the hover.
    QVERIFY(gate);
    auto *card = gate->property("viewModel").value<EffectSlotView *>();
    QVERIFY(card);
    // The hover is set on the view model directly, without a pointer event.
    card->setHoveringDisabledPill(true);
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Disabled"_s, u"Noisegate"_s, u"You disabled this in settings."_s, u"Threshold"_s }));
    // The Disabled pill takes the place of the ON state.
    QVERIFY(s.hides(u"ON"_s));
    // Its picker and values take no input.
    const QList<QQuickItem *> controls
        = s.harness.findItems(gate, "QQuickSlider") + s.harness.findItems(gate, "QQuickComboBox");
    // Exactly three sliders and combo boxes are expected on the noise gate card, and every one of
    // them must be disabled.
    QCOMPARE(controls.size(), 3);
    for (QQuickItem *control : controls)
        QVERIFY(!control->isEnabled());
    QVERIFY(!s.harness.grab(u"slot-card-disabled-popover"_s).isEmpty());
}

void TestScreens::slotCardsOnTheScreen()
{
    Screen s;
    s.fixture.central->addAmp(otherId, u"Zozav 2"_s);
    // Shown taller than the other connection screens, leaving room for the board.
    QVERIFY(s.harness.show(u"ZozavConnectionView.qml"_s, {}, QSize(720, 760), 0));
    s.fixture.manager->startScanning();
    s.run(0.1);
    s.connectionScreen()->connectToAmp(0);
    s.run(1.0);
    // 1.0 s and then 0.7 s with a 500 ms settle carry the connection on until the board is shown.
    s.run(0.7, 500);
    QVERIFY(s.connectionScreen()->showsBoard());
    QQuickItem *board = s.harness.findItem(u"board"_s);
    QVERIFY(board);
    // Toggling slot 5, the delay, expands it, so its E.Level and BPM values are among the texts
    // checked.
    board->property("viewModel").value<BoardView *>()->toggleSlot(5);
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Noisegate"_s, u"Sustain Comp"_s, u"Over Drive"_s, u"Black Duo"_s, u"Digital Chorus"_s,
        u"Digital Delay"_s, u"E.Level"_s, u"BPM"_s }));
    QVERIFY(!s.harness.grab(u"slot-cards"_s).isEmpty());
}

void TestScreens::nowPlayingBar()
{
    Screen s;
    s.fixture.central->addAmp(otherId, u"Zozav 2"_s);
    QVERIFY(s.fixture.connectTo(otherId));
    s.fixture.run(1.0);
    const QSize area(640, 120);

    // The amp of the chain stands in for a creator; idle and loaded.
    QVERIFY(s.harness.showSource(barHost, {}, area, 0));
    QVERIFY(s.shows({ u"Sim Clean"_s, u"Black Duo"_s, u"Current Tone"_s }));
    QVERIFY(!s.harness.grab(u"bar-amp-info"_s).isEmpty());

    // A reference with markup in an overlong name and a creator, whose payload is the simulator's
    // default Zozav2 tone.
    ToneReference reference;
    reference.id = u"cloud-1"_s;
    reference.name = u"Brown <b>Sound</b> of a very long name that does not fit"_s;
    reference.payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2);
    reference.image = ToneImage::category(AmpGainCategory::HighGain);
    reference.creatorName = u"Zozav Artist"_s;
    s.fixture.manager->sendTone(reference.payload, reference);
    s.harness.settle();
    // Right after the send, the bar shows Sending… in place of the Current Tone label.
    QVERIFY(s.shows({ u"Sending…"_s }));
    QVERIFY(s.hides(u"Current Tone"_s));
    QVERIFY(!s.harness.grab(u"bar-sending"_s).isEmpty());

    // Five seconds let the transfer finish; the bar then shows the reference's name and creator in
    // place of the chain's amp name.
    s.run(5.0);
    QVERIFY(s.fixture.manager->state().transfer.isIdle());
    QVERIFY(s.shows({ reference.name, u"Zozav Artist"_s, u"Current Tone"_s }));
    QVERIFY(s.hides(u"Black Duo"_s));
    QVERIFY(!s.harness.grab(u"bar-creator"_s).isEmpty());
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
