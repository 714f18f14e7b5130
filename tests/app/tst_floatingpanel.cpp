// The floating panel: its size and home on the screen from the stored
// settings, the window the controller builds and toggles, and its content's
// view-model on a simulated amp (which effects get a button, when undo and
// the effect buttons are enabled, the background rule).
#include "ChainSlotList.h"
#include "ColorAtAlpha.h"
#include "EffectInfo.h"
#include "EffectToggleButton.h"
#include "FloatingPanelController.h"
#include "FloatingPanelView.h"
#include "PopoverWindow.h"
#include "RecentTones.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "Theme.h"
#include "ViewFixture.h"
#include "ViewHarness.h"
#include "WindowDrag.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;

namespace {

const QString ampId = u"C0:FF:EE:00:00:40"_s;

Slot slot(const QString &dspId, bool active = true)
{
    return Slot { dspId, std::nullopt, active, { 0.5f, 0.5f } };
}

QStringList ids(const QList<Slot> &chain)
{
    QStringList result;
    for (const Slot &each : chain)
        result.append(each.dspId);
    return result;
}

QStringList ids(const QList<ChainSlotList::Row> &rows)
{
    QStringList result;
    for (const ChainSlotList::Row &row : rows)
        result.append(row.slot.dspId);
    return result;
}

// A panel view-model over a Zozav 40 on virtual time.
struct PanelFixture : ViewFixture
{
    RecentTones &recents = recentTones;
    SimulatedAmp *amp = nullptr;
    FloatingPanelView panel;

    PanelFixture()
    {
        amp = central->addAmp(ampId, u"Zozav 40"_s)->amp();
        panel.start(environment);
    }

    bool connect()
    {
        if (!connectTo(ampId))
            return false;
        run(1.0);
        return true;
    }
    std::optional<Slot> live(const QString &dspId) const
    {
        const auto index = manager->ampToneModel()->indexOfSlot(dspId);
        return index ? manager->ampToneModel()->slotAt(*index) : std::nullopt;
    }
};

} // namespace

class TestFloatingPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }

    void sizeAndHomeFollowTheStoredTexts_data();
    void sizeAndHomeFollowTheStoredTexts();
    void homeStaysInsideAnAreaAwayFromTheOrigin();
    void thePanelIsBuiltHiddenAndTogglesHome();
    void aLayoutChangeWhileHiddenReplacesWithoutShowing();
    void aToggleBeforeThePanelIsBuiltDoesNothing();
    void aDragMovesTheWindowWhereTheSystemDoesNot();
    void theRecentsOpenBesideTheButtonAndCloseAtAPressOutside();

    void visibleSlots_data();
    void visibleSlots();
    void undoFollowsTheTransfer_data();
    void undoFollowsTheTransfer();
    void background_data();
    void background();
    void effectButtonsSwitchTheEffectOnTheAmp();
    void effectButtonsWaitWhileAToneIsSent();
    void undoRevertsAndSendsTheBaseline();
    void theButtonListChangesOnlyTheRowThatChanged();
    void effectButtonLooks_data();
    void effectButtonLooks();
    void theDisplayFollowsTheAmp();
};

void TestFloatingPanel::sizeAndHomeFollowTheStoredTexts_data()
{
    QTest::addColumn<QVariant>("orientation");
    QTest::addColumn<QVariant>("scale");
    QTest::addColumn<QRect>("frame");
    // A 1440 x 900 screen at the origin; y points down.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QRect(420, 832, 600, 56);
    QTest::newRow("horizontal") << QVariant(u"horizontal"_s) << QVariant(u"default"_s)
                                << QRect(420, 832, 600, 56);
    QTest::newRow("vertical") << QVariant(u"vertical"_s) << QVariant() << QRect(1360, 255, 68, 390);
    QTest::newRow("Vertical is not vertical")
        << QVariant(u"Vertical"_s) << QVariant() << QRect(420, 832, 600, 56);
    QTest::newRow("any other text") << QVariant(u"sideways"_s) << QVariant(u"huge"_s)
                                    << QRect(420, 832, 600, 56);
    // 720 x 67.2 and 81.6 x 468, rounded to whole pixels.
    QTest::newRow("larger") << QVariant() << QVariant(u"larger"_s) << QRect(360, 821, 720, 67);
    QTest::newRow("Larger is not larger") << QVariant() << QVariant(u"Larger"_s) << QRect(420, 832, 600, 56);
    QTest::newRow("vertical, larger")
        << QVariant(u"vertical"_s) << QVariant(u"larger"_s) << QRect(1346, 216, 82, 468);
}

void TestFloatingPanel::sizeAndHomeFollowTheStoredTexts()
{
    QFETCH(QVariant, orientation);
    QFETCH(QVariant, scale);
    QFETCH(QRect, frame);
    TestSettings settings;
    if (orientation.isValid())
        QSettings().setValue(u"floatingPanelOrientation"_s, orientation);
    if (scale.isValid())
        QSettings().setValue(u"floatingPanelScale"_s, scale);
    QSettings store;
    const FloatingPanelController controller(store);
    const bool vertical = controller.isVertical();
    const bool larger = controller.isLarger();
    QCOMPARE(FloatingPanelController::panelSize(vertical, larger), frame.size());
    QCOMPARE(FloatingPanelController::homeFrame(QRect(0, 0, 1440, 900), vertical, larger), frame);
}

void TestFloatingPanel::homeStaysInsideAnAreaAwayFromTheOrigin()
{
    // A panel at the top and one at the left take the area's own origin:
    // the bottom edge is y + height, never QRect::bottom().
    const QRect area(100, 30, 1280, 770);
    QCOMPARE(FloatingPanelController::homeFrame(area, false, false), QRect(440, 732, 600, 56));
    QCOMPARE(FloatingPanelController::homeFrame(area, true, false), QRect(1300, 220, 68, 390));
    const QRect frame = FloatingPanelController::homeFrame(area, false, false);
    QCOMPARE(frame.y() + frame.height() + FloatingPanelController::edgeMargin, area.y() + area.height());
}

void TestFloatingPanel::thePanelIsBuiltHiddenAndTogglesHome()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    QQuickWindow *panel = controller.panel();
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    const Qt::WindowFlags flags = panel->flags();
    for (const Qt::WindowType flag :
        { Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus })
        QVERIFY(flags.testFlag(flag));
    QCOMPARE(panel->format().alphaBufferSize(), 8);
    const QRect home = FloatingPanelController::homeFrame(
        QGuiApplication::primaryScreen()->availableGeometry(), false, false);
    QCOMPARE(panel->geometry(), home);

    // A second build keeps the first panel.
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    QCOMPARE(controller.panel(), panel);

    controller.toggle();
    QVERIFY(panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(controller.panelView()->size(), QSizeF(home.size()));
    panel->setPosition(5, 5);
    controller.toggle();
    QVERIFY(!panel->isVisible());
    controller.toggle();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), home);
    controller.toggle();
}

void TestFloatingPanel::aLayoutChangeWhileHiddenReplacesWithoutShowing()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    f.userSettings.setFloatingPanelScale(u"larger"_s);
    f.userSettings.setFloatingPanelOrientation(u"vertical"_s);
    controller.positionPanel();
    QVERIFY(!controller.panel()->isVisible());
    QCOMPARE(controller.panel()->geometry(),
        FloatingPanelController::homeFrame(
            QGuiApplication::primaryScreen()->availableGeometry(), true, true));
}

void TestFloatingPanel::aToggleBeforeThePanelIsBuiltDoesNothing()
{
    TestSettings settings;
    QSettings store;
    FloatingPanelController controller(store);
    QSignalSpy shown(&controller, &FloatingPanelController::shownChanged);
    controller.toggle();
    controller.positionPanel();
    QVERIFY(!controller.panel());
    QVERIFY(!controller.isShown());
    QCOMPARE(shown.count(), 0);
}

void TestFloatingPanel::aDragMovesTheWindowWhereTheSystemDoesNot()
{
    // The offscreen platform has no system move, as some window systems.
    QQuickWindow window;
    window.setGeometry(200, 300, 100, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowDrag drag;
    drag.press(&window, QPointF(210, 310));
    QVERIFY(drag.isMovingByHand());
    drag.move(QPointF(240, 300));
    QCOMPARE(window.position(), QPoint(230, 290));
    drag.move(QPointF(200, 330));
    QCOMPARE(window.position(), QPoint(190, 320));
    drag.release();
    drag.move(QPointF(0, 0));
    QCOMPARE(window.position(), QPoint(190, 320));
    drag.press(nullptr, QPointF(0, 0));
    QVERIFY(!drag.isMovingByHand());
}

void TestFloatingPanel::theRecentsOpenBesideTheButtonAndCloseAtAPressOutside()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    controller.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(controller.panel()));
    auto *panel = controller.panelView()->property("viewModel").value<FloatingPanelView *>();
    QVERIFY(panel);
    QQuickItem *button = ViewHarness::findItem(controller.panelView(), u"recentsButton"_s);
    QVERIFY(button);

    // The offscreen platform cannot grab the pointer; a desktop does.
    const char *noGrab = "This plugin does not support grabbing the mouse";
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    ViewHarness::click(button);
    QVERIFY(panel->showRecents());
    auto *popover = controller.panelView()->findChild<PopoverWindow *>();
    QVERIFY(popover);
    QTRY_VERIFY(popover->isVisible());
    QCOMPARE(popover->transientParent(), controller.panel());
    QCOMPARE(popover->position(), popover->placement());
    // Above the button of the panel at the bottom of the screen.
    const QPointF buttonTop = button->mapToGlobal(QPointF(0, 0));
    QVERIFY(popover->y() + popover->height() <= buttonTop.y());
    QVERIFY(ViewHarness::visibleTexts(popover->contentItem()).contains(u"No recent tones"_s));

    // A press outside it (the recents button among others) only closes it.
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    const QPointF outside(-20, popover->height() + 20);
    QMouseEvent press(QEvent::MouseButtonPress, outside, popover->mapToGlobal(outside), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(popover, &press);
    QVERIFY(!popover->isVisible());
    QVERIFY(!panel->showRecents());
    controller.toggle();
}

void TestFloatingPanel::visibleSlots_data()
{
    QTest::addColumn<QList<Slot>>("chain");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QList<Slot>() << QStringList();
    QTest::newRow("full chain in order")
        << QList<Slot> { slot(u"bias.noisegate"_s), slot(u"LA2AComp"_s), slot(u"KlonCentaurSilver"_s),
               slot(u"AmericanHighGain"_s), slot(u"Flanger"_s), slot(u"VintageDelay"_s),
               slot(u"bias.reverb"_s) }
        << QStringList { u"bias.noisegate"_s, u"LA2AComp"_s, u"KlonCentaurSilver"_s, u"AmericanHighGain"_s,
               u"Flanger"_s, u"VintageDelay"_s, u"bias.reverb"_s };
    QTest::newRow("two of one category: the first") << QList<Slot> { slot(u"Overdrive"_s),
        slot(u"KlonCentaurSilver"_s) } << QStringList { u"Overdrive"_s };
    QTest::newRow("unknown effect: no button")
        << QList<Slot> { slot(u"NoSuchPedal"_s), slot(u"bias.reverb"_s) } << QStringList { u"bias.reverb"_s };
    QTest::newRow("category order, not chain order") << QList<Slot> { slot(u"bias.reverb"_s),
        slot(u"bias.noisegate"_s) } << QStringList { u"bias.noisegate"_s, u"bias.reverb"_s };
}

void TestFloatingPanel::visibleSlots()
{
    QFETCH(QList<Slot>, chain);
    QFETCH(QStringList, expected);
    for (const Slot &each : chain) {
        if (each.dspId != u"NoSuchPedal"_s)
            QVERIFY2(EffectInfo::lookup(each.dspId), qPrintable(each.dspId));
    }
    QCOMPARE(ids(FloatingPanelView::visibleSlots(chain)), expected);
}

void TestFloatingPanel::undoFollowsTheTransfer_data()
{
    QTest::addColumn<ToneTransferState>("transfer");
    QTest::addColumn<bool>("undoWithChanges");
    QTest::addColumn<bool>("effects");
    QTest::newRow("idle") << ToneTransferState::idle() << true << true;
    QTest::newRow("refreshing") << ToneTransferState::refreshing() << true << true;
    QTest::newRow("sending") << ToneTransferState::sending(std::nullopt) << false << false;
    QTest::newRow("awaiting preset ack") << ToneTransferState::awaitingPresetAck() << false << false;
    QTest::newRow("awaiting tone payload") << ToneTransferState::awaitingTonePayload() << false << false;
}

void TestFloatingPanel::undoFollowsTheTransfer()
{
    QFETCH(ToneTransferState, transfer);
    QFETCH(bool, undoWithChanges);
    QFETCH(bool, effects);
    QCOMPARE(FloatingPanelView::canUndo(true, transfer), undoWithChanges);
    QCOMPARE(FloatingPanelView::canUndo(false, transfer), false);
    QCOMPARE(FloatingPanelView::effectsEnabled(transfer), effects);
}

void TestFloatingPanel::background_data()
{
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("themed");
    QTest::addColumn<FloatingPanelView::Background>("expected");
    QTest::newRow("opaque, themed") << true << true << FloatingPanelView::Background::ThemeGradient;
    QTest::newRow("opaque") << true << false << FloatingPanelView::Background::ControlBackground;
    QTest::newRow("translucent, themed") << false << true << FloatingPanelView::Background::Material;
    QTest::newRow("translucent") << false << false << FloatingPanelView::Background::Material;
}

void TestFloatingPanel::background()
{
    QFETCH(bool, opaque);
    QFETCH(bool, themed);
    QFETCH(FloatingPanelView::Background, expected);
    QCOMPARE(FloatingPanelView::background(opaque, themed), expected);

    PanelFixture f;
    QSignalSpy layout(&f.panel, &FloatingPanelView::layoutChanged);
    f.userSettings.setFloatingPanelOpaque(opaque);
    f.userSettings.setFloatingPanelThemeBackground(themed);
    QCOMPARE(f.panel.background(), expected);
    QCOMPARE(f.panel.themedBackground(), expected == FloatingPanelView::Background::ThemeGradient);
    QCOMPARE(f.panel.backgroundColor().alphaF() < 1.0, expected == FloatingPanelView::Background::Material);
    // The defaults (opaque, not themed) are no change.
    QCOMPARE(layout.isEmpty(), opaque && !themed);
}

void TestFloatingPanel::effectButtonsSwitchTheEffectOnTheAmp()
{
    PanelFixture f;
    QCOMPARE(f.panel.effects()->count(), 0);
    QVERIFY(!f.panel.isConnected());
    QVERIFY(f.connect());
    QVERIFY(f.panel.isConnected());
    QCOMPARE(ids(f.panel.effects()->rows()),
        (QStringList { u"bias.noisegate"_s, u"LA2AComp"_s, u"KlonCentaurSilver"_s, u"AmericanHighGain"_s,
            u"Flanger"_s, u"VintageDelay"_s, u"bias.reverb"_s }));
    QVERIFY(!f.panel.undoEnabled());
    QCOMPARE(f.panel.undoOpacity(), FloatingPanelView::disabledOpacity);

    // The flanger is off on this amp: its button switches it on.
    QVERIFY(!f.live(u"Flanger"_s)->active);
    f.panel.toggleEffect(4);
    QVERIFY(f.live(u"Flanger"_s)->active);
    QVERIFY(f.panel.effects()->data(f.panel.effects()->index(4), ChainSlotList::ActiveRole).toBool());
    QVERIFY(f.panel.undoEnabled());
    QCOMPARE(f.panel.undoOpacity(), 1.0);
    f.run(0.3);
    QVERIFY(f.amp->currentTone().sigpath[4].active);

    // Rows past the list do nothing.
    f.panel.toggleEffect(7);
    f.panel.toggleEffect(-1);
    QVERIFY(f.live(u"Flanger"_s)->active);
}

void TestFloatingPanel::effectButtonsWaitWhileAToneIsSent()
{
    PanelFixture f;
    QVERIFY(f.connect());
    QVERIFY(f.panel.effectsEnabled());
    QSignalSpy controls(&f.panel, &FloatingPanelView::controlsChanged);
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    tone.meta.name = u"Sent Tone"_s;
    f.manager->sendTone(tone, std::nullopt);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QVERIFY(!f.panel.effectsEnabled());
    QCOMPARE(f.panel.effectsOpacity(), FloatingPanelView::disabledOpacity);
    QVERIFY(!f.panel.undoEnabled());
    QVERIFY(controls.count() >= 1);

    // A switch flipped now would be cancelled by the send: nothing changes.
    const bool before = f.live(u"Flanger"_s)->active;
    f.panel.toggleEffect(4);
    QCOMPARE(f.live(u"Flanger"_s)->active, before);

    f.run(3.0);
    QVERIFY(!f.manager->state().transfer.isTransferInFlight());
    QVERIFY(f.panel.effectsEnabled());
    QCOMPARE(f.panel.effectsOpacity(), 1.0);
    f.panel.toggleEffect(4);
    QCOMPARE(f.live(u"Flanger"_s)->active, !before);
}

void TestFloatingPanel::undoRevertsAndSendsTheBaseline()
{
    PanelFixture f;
    // Nothing to undo: nothing happens.
    f.panel.undo();
    QVERIFY(!f.manager->state().transfer.isTransferInFlight());
    QVERIFY(f.connect());
    f.panel.toggleEffect(4);
    f.run(0.3);
    QVERIFY(f.panel.undoEnabled());
    f.panel.undo();
    QVERIFY(!f.live(u"Flanger"_s)->active);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QVERIFY(!f.panel.undoEnabled());
    f.run(3.0);
    QVERIFY(!f.amp->currentTone().sigpath[4].active);
    QVERIFY(!f.panel.undoEnabled());
    QCOMPARE(f.panel.undoOpacity(), FloatingPanelView::disabledOpacity);
}

void TestFloatingPanel::theButtonListChangesOnlyTheRowThatChanged()
{
    ChainSlotList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    const auto rowsOf = [](const QList<Slot> &chain) {
        QList<ChainSlotList::Row> rows;
        for (int position = 0; position < chain.size(); ++position)
            rows.append(
                { .position = position, .slot = chain.at(position), .on = chain.at(position).active });
        return rows;
    };
    const QList<Slot> chain { slot(u"bias.noisegate"_s), slot(u"Overdrive"_s, false),
        slot(u"bias.reverb"_s) };
    list.setRows(rowsOf(chain));
    QCOMPARE(list.count(), 3);

    QList<Slot> flipped = chain;
    flipped[1].active = true;
    list.setRows(rowsOf(flipped));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(list.data(list.index(1), ChainSlotList::ActiveRole), QVariant(true));
    QCOMPARE(list.data(list.index(1), ChainSlotList::SlotRole).value<Slot>(), flipped[1]);

    list.setRows(rowsOf(flipped));
    QCOMPARE(changed.count(), 1);
    // Another effect in a slot changes that row alone.
    QList<Slot> swapped = flipped;
    swapped[2] = slot(u"bias.delay"_s);
    list.setRows(rowsOf(swapped));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.data(list.index(2), ChainSlotList::DspIdRole), QVariant(u"bias.delay"_s));
    // A shorter chain removes rows; the list is never reset.
    list.setRows(rowsOf({ slot(u"bias.reverb"_s) }));
    QCOMPARE(list.count(), 1);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(reset.count(), 0);
}

void TestFloatingPanel::effectButtonLooks_data()
{
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<QString>("letter");
    QTest::newRow("noise gate") << u"bias.noisegate"_s << u"N"_s;
    QTest::newRow("compressor") << u"LA2AComp"_s << u"C"_s;
    QTest::newRow("drive") << u"Overdrive"_s << u"D"_s;
    QTest::newRow("amp") << u"AmericanHighGain"_s << u"A"_s;
    QTest::newRow("modulation") << u"Flanger"_s << u"M"_s;
    QTest::newRow("delay") << u"VintageDelay"_s << u"Y"_s;
    QTest::newRow("reverb") << u"bias.reverb"_s << u"R"_s;
}

void TestFloatingPanel::effectButtonLooks()
{
    QFETCH(QString, dspId);
    QFETCH(QString, letter);
    ViewFixture f;
    EffectToggleButton button;
    button.setSlot(slot(dspId, false));
    button.start(f.environment);
    QCOMPARE(button.letter(), letter);
    QCOMPARE(button.toolTip(), EffectInfo::lookup(dspId)->name);
    const EffectCategory category = *EffectInfo::categoryForDspId(dspId);
    for (const ColorScheme scheme : { ColorScheme::Dark, ColorScheme::Light }) {
        f.environment.theme().setColorScheme(scheme);
        const Theme &theme = f.environment.theme();
        const bool dark = scheme == ColorScheme::Dark;
        const QColor categoryColor
            = ColorPalette::effectCategoryColor(category, theme.palette(), theme.colorScheme());
        button.setSlot(slot(dspId, false));
        // The secondary text colour is the primary at 60 %.
        QCOMPARE(button.fillColor(), dark ? atAlpha(Qt::white, 0.16) : atAlpha(theme.primary(), 0.6 * 0.18));
        QCOMPARE(button.letterColor(), atAlpha(theme.primary(), 0.6 * (dark ? 0.55 : 0.4)));
        button.setSlot(slot(dspId, true));
        QCOMPARE(button.fillColor(), atAlpha(categoryColor, dark ? 0.32 : 0.16));
        QCOMPARE(button.letterColor(), categoryColor);
    }
}

void TestFloatingPanel::theDisplayFollowsTheAmp()
{
    PanelFixture f;
    QSignalSpy display(f.panel.display(), &AmpDisplayFields::changed);
    QCOMPARE(f.panel.display()->name(), f.manager->ampDisplayState().name);
    QVERIFY(f.connect());
    QVERIFY(display.count() >= 1);
    QCOMPARE(f.panel.display()->name(), u"40 Lead"_s);
    QVERIFY(f.panel.display()->showsAmpInfo());
    QVERIFY(!f.panel.display()->showsCreator());
    QCOMPARE(f.panel.display()->ampName(), f.manager->ampDisplayState().ampInfo->name);

    QVERIFY(!f.panel.isVertical());
    QCOMPARE(f.panel.panelSize(), QSize(600, 56));
    f.userSettings.setFloatingPanelOrientation(u"vertical"_s);
    QVERIFY(f.panel.isVertical());
    QCOMPARE(f.panel.panelSize(), QSize(68, 390));
}

QTEST_MAIN(TestFloatingPanel)
#include "tst_floatingpanel.moc"
