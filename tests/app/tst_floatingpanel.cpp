// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include "PanelToolTip.h"
#include "PopoverWindow.h"
#include "RecentTones.h"
#include "RecentsPopover.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "Theme.h"
#include "ViewFixture.h"
#include "ViewHarness.h"
#include "WindowDrag.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Statically linked QML plugins must be imported by name, or the engine that ViewHarness creates
// cannot resolve their modules when the panel's QML loads.
Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;

namespace {

// One identifier serves both the amp the fixture adds to the simulated central and the later
// connectTo(), so the two calls must agree on it.
const QString ampId = u"C0:FF:EE:00:00:40"_s;

// Builds a chain slot for a DSP id with the remaining fields fixed. Two slots built with the same
// id and state therefore compare equal, which the row-diff test relies on when it reads a slot
// back through SlotRole.
Slot slot(const QString &dspId, bool active = true)
{
    return Slot { dspId, std::nullopt, active, { 0.5f, 0.5f } };
}

// Flattens a chain to its DSP ids in chain order, so a QCOMPARE on a QStringList shows readable
// ids when it fails.
QStringList ids(const QList<Slot> &chain)
{
    QStringList result;
    for (const Slot &each : chain)
        result.append(each.dspId);
    return result;
}

// Same flattening for the rows the panel exposes, in row order; an empty list gives an empty
// QStringList.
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
    // An alias, not a second store: tones recorded through it land in the fixture's own
    // recentTones, which the panel's recents popover reads.
    RecentTones &recents = recentTones;
    // Set in the constructor from the central's newly added amp; tests use it to check what the
    // amp itself holds after a send has had virtual time to arrive.
    SimulatedAmp *amp = nullptr;
    // Constructed before the constructor body runs but not started until the amp exists, so
    // start() sees an environment that already knows this amp.
    FloatingPanelView panel;

    // Adds the amp first and starts the view-model second; the panel is not connected yet, so it
    // begins with no effect rows.
    PanelFixture()
    {
        amp = central->addAmp(ampId, u"Zozav 40"_s)->amp();
        panel.start(environment);
    }

    // Returns false without advancing time if the connection cannot be started. Otherwise it runs
    // one second of virtual time so the handshake and the first tone read can finish before a test
    // looks at the chain.
    bool connect()
    {
        if (!connectTo(ampId))
            return false;
        run(1.0);
        return true;
    }
    // Reads the slot as the manager's tone model holds it now, not as the simulated amp holds it.
    // A local toggle therefore shows up here at once, before any send completes. An id absent from
    // the chain gives nullopt, and dereferencing that in a test would be undefined.
    std::optional<Slot> live(const QString &dspId) const
    {
        const auto index = manager->ampToneModel()->indexOfSlot(dspId);
        return index ? manager->ampToneModel()->slotAt(*index) : std::nullopt;
    }
};

} // namespace

// Data-driven tests pair each "_data" slot with a same-named slot that QFETCHes its columns. The
// later tests exercise the view-model and list model directly, without building any window.
class TestFloatingPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test builds a window, so every scene below is rendered by the software
    // backend that grabWindow() reads back.
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }

    void sizeAndHomeFollowTheStoredTexts_data();
    void sizeAndHomeFollowTheStoredTexts();
    void homeStaysInsideAnAreaAwayFromTheOrigin();
    void thePanelIsBuiltHiddenAndTogglesHome();
    void aLayoutChangeWhileHiddenReplacesWithoutShowing();
    void aToggleBeforeThePanelIsBuiltDoesNothing();
    void aDragMovesTheWindowWhereTheSystemDoesNot();
    void theRecentsOpenBesideTheButtonAndCloseAtAPressOutside();
    void theRecentsArePlacedAtTheirFinalSize();
    void theRecentsStayClearOfThePanel_data();
    void theRecentsStayClearOfThePanel();
    void oneRecentToneShowsAndResends();
    void tipsShowOutsideThePanelAndLetTheClickThrough_data();
    void tipsShowOutsideThePanelAndLetTheClickThrough();
    void tipPlacement_data();
    void tipPlacement();
    void theAmpSymbolComesBackWithTheHorizontalLayout();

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

// The expected frames follow from the 1440 x 900 area and a 12 px edge margin (732 + 56 + 12 = 800
// in the next test). Horizontal: x = (1440 − 600) / 2 = 420 and y = 900 − 56 − 12 = 832. Vertical:
// x = 1440 − 68 − 12 = 1360 and y = (900 − 390) / 2 = 255.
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
    // The stored texts are matched case-sensitively; a text that does not match exactly falls back
    // to the horizontal default frame.
    QTest::newRow("Vertical is not vertical")
        << QVariant(u"Vertical"_s) << QVariant() << QRect(420, 832, 600, 56);
    // Unknown orientation and scale texts both fall back, giving the same frame as when nothing is
    // stored.
    QTest::newRow("any other text") << QVariant(u"sideways"_s) << QVariant(u"huge"_s)
                                    << QRect(420, 832, 600, 56);
    // 720 x 67.2 and 81.6 x 468, rounded to whole pixels.
    QTest::newRow("larger") << QVariant() << QVariant(u"larger"_s) << QRect(360, 821, 720, 67);
    // Same case rule for the scale: "Larger" is not recognised and keeps the default 600 x 56.
    QTest::newRow("Larger is not larger") << QVariant() << QVariant(u"Larger"_s) << QRect(420, 832, 600, 56);
    // 68 × 1.2 = 81.6, rounded to 82, and 390 × 1.2 = 468. So x = 1440 − 82 − 12 = 1346 and y =
    // (900 − 468) / 2 = 216.
    QTest::newRow("vertical, larger")
        << QVariant(u"vertical"_s) << QVariant(u"larger"_s) << QRect(1346, 216, 82, 468);
}

// Checks the size and home frame that follow from the stored settings, through the controller's
// static helpers. No window is built here.
void TestFloatingPanel::sizeAndHomeFollowTheStoredTexts()
{
    QFETCH(QVariant, orientation);
    QFETCH(QVariant, scale);
    QFETCH(QRect, frame);
    // Scopes the settings to this test, so values written by one data row do not carry into the
    // next.
    TestSettings settings;
    // An invalid QVariant means the key is never written, which exercises the controller's default
    // and not an empty text.
    if (orientation.isValid())
        QSettings().setValue(u"floatingPanelOrientation"_s, orientation);
    if (scale.isValid())
        QSettings().setValue(u"floatingPanelScale"_s, scale);
    QSettings store;
    // The controller reads orientation and scale from the store it is given, so it must be
    // constructed after the values above are written.
    const FloatingPanelController controller(store);
    const bool vertical = controller.isVertical();
    const bool larger = controller.isLarger();
    QCOMPARE(FloatingPanelController::panelSize(vertical, larger), frame.size());
    QCOMPARE(FloatingPanelController::homeFrame(QRect(0, 0, 1440, 900), vertical, larger), frame);
}

// Area origin (100, 30). Horizontal: x = 100 + (1280 − 600) / 2 = 440 and y = 30 + 770 − 56 − 12 =
// 732. Vertical: x = 100 + 1280 − 68 − 12 = 1300 and y = 30 + (770 − 390) / 2 = 220. Using
// QRect::bottom() (799) would shift y to 731.
void TestFloatingPanel::homeStaysInsideAnAreaAwayFromTheOrigin()
{
    // A panel at the top and one at the left take the area's own origin:
    // the bottom edge is y + height, never QRect::bottom().
    const QRect area(100, 30, 1280, 770);
    QCOMPARE(FloatingPanelController::homeFrame(area, false, false), QRect(440, 732, 600, 56));
    QCOMPARE(FloatingPanelController::homeFrame(area, true, false), QRect(1300, 220, 68, 390));
    const QRect frame = FloatingPanelController::homeFrame(area, false, false);
    // Pins the bottom margin exactly: the frame's lower edge plus edgeMargin equals the area's
    // exclusive bottom.
    QCOMPARE(frame.y() + frame.height() + FloatingPanelController::edgeMargin, area.y() + area.height());
}

void TestFloatingPanel::thePanelIsBuiltHiddenAndTogglesHome()
{
    // Any QML or Qt warning fails the test, so the expected pointer-grab warnings in later tests
    // must each be announced with ignoreMessage first.
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    // Building needs the harness's engine, because the panel's QML comes from the imported app
    // module.
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    QQuickWindow *panel = controller.panel();
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    // The panel must be a frameless, always-on-top tool window that never takes focus, so clicking
    // it leaves keyboard focus wherever it was.
    const Qt::WindowFlags flags = panel->flags();
    for (const Qt::WindowType flag :
        { Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus })
        QVERIFY(flags.testFlag(flag));
    // An 8-bit alpha channel lets a translucent background show the desktop behind the window.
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
    // The root item takes the window's home size once exposed.
    QCOMPARE(controller.panelView()->size(), QSizeF(home.size()));
    // The panel is moved away by hand while shown. The following hide-and-show must put it back on
    // its home frame, not leave it at (5, 5).
    panel->setPosition(5, 5);
    controller.toggle();
    QVERIFY(!panel->isVisible());
    controller.toggle();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), home);
    // Hides the panel again before the fixture and harness are torn down.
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
    // positionPanel() applies the new settings to a hidden panel. It resizes and moves the window
    // but must not show it.
    controller.positionPanel();
    QVERIFY(!controller.panel()->isVisible());
    QCOMPARE(controller.panel()->geometry(),
        FloatingPanelController::homeFrame(
            QGuiApplication::primaryScreen()->availableGeometry(), true, true));
}

// Without buildPanel() there is no window, so toggle() and positionPanel() must return quietly and
// never report a change of shown state.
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

// WindowDrag moves the window by the pointer's offset from the press point. Press at (210, 310)
// with the window at (200, 300); the pointer at (240, 300) is 30 right and 10 up, giving (230,
// 290). The pointer at (200, 330) gives (190, 320).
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
    // After release, pointer moves no longer move the window.
    drag.release();
    drag.move(QPointF(0, 0));
    QCOMPARE(window.position(), QPoint(190, 320));
    // A press without a window starts no drag by hand.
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
    // The view-model is read from the root item's "viewModel" property, so the test drives the
    // same object the QML binds to.
    auto *panel = controller.panelView()->property("viewModel").value<FloatingPanelView *>();
    QVERIFY(panel);
    QQuickItem *button = ViewHarness::findItem(controller.panelView(), u"recentsButton"_s);
    QVERIFY(button);

    // The offscreen platform cannot grab the pointer; a desktop does.
    const char *noGrab = "This plugin does not support grabbing the mouse";
    // Each opening or closing of the popover on the offscreen platform logs this warning once.
    // Under failOnWarnings it must be announced before each of those steps.
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    ViewHarness::click(button);
    // Clicking the recents button flips showRecents; the popover window follows that property.
    QVERIFY(panel->showRecents());
    auto *popover = controller.panelView()->findChild<PopoverWindow *>();
    QVERIFY(popover);
    QTRY_VERIFY(popover->isVisible());
    QCOMPARE(popover->transientParent(), controller.panel());
    // placement() is where the popover computes it should stand; equality means it was moved there
    // and not left at a default position.
    QCOMPARE(popover->position(), popover->placement());
    // Above the button of the panel at the bottom of the screen.
    const QPointF buttonTop = button->mapToGlobal(QPointF(0, 0));
    // The panel sits at the bottom of the screen, so the popover must end at or above the button's
    // top edge.
    QVERIFY(popover->y() + popover->height() <= buttonTop.y());
    QVERIFY(ViewHarness::visibleTexts(popover->contentItem()).contains(u"No recent tones"_s));

    // A press outside it (the recents button among others) only closes it.
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    // The point is given in popover coordinates: 20 px left of its left edge and 20 px below its
    // bottom, outside the window.
    const QPointF outside(-20, popover->height() + 20);
    QMouseEvent press(QEvent::MouseButtonPress, outside, popover->mapToGlobal(outside), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the popover, as a grabbed pointer would deliver it; the popover treats a
    // press outside its bounds as a request to close.
    QGuiApplication::sendEvent(popover, &press);
    QVERIFY(!popover->isVisible());
    // Closing also resets the view-model's flag, so the next button click opens the popover again
    // and does not close it.
    QVERIFY(!panel->showRecents());
    controller.toggle();
}

// The first opening after the list grew: the window is placed from the
// list's final size, above its button and inside the screen.
void TestFloatingPanel::theRecentsArePlacedAtTheirFinalSize()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    controller.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(controller.panel()));
    auto *panel = controller.panelView()->property("viewModel").value<FloatingPanelView *>();
    auto *popover = controller.panelView()->findChild<PopoverWindow *>();
    QVERIFY(panel && popover);
    QQuickItem *button = ViewHarness::findItem(controller.panelView(), u"recentsButton"_s);
    const char *noGrab = "This plugin does not support grabbing the mouse";

    // Opened once while empty, closed, then the list grows to its eight rows.
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    // Opening once while the list is empty records the empty height, the baseline for the grown
    // height below.
    panel->setShowRecents(true);
    QTRY_VERIFY(popover->isVisible());
    const int emptyHeight = popover->height();
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    panel->setShowRecents(false);
    // Ten tones are recorded, more than the list shows, so the popover must cap at its maximum
    // list height.
    for (int i = 0; i < 10; ++i) {
        ToneReference tone;
        tone.id = u"local-"_s + QString::number(i);
        tone.name = u"Tone "_s + QString::number(i);
        tone.image = ToneImage::category(AmpGainCategory::Crunch);
        f.recents.record(tone);
    }

    QTest::ignoreMessage(QtWarningMsg, noGrab);
    panel->setShowRecents(true);
    QTRY_VERIFY(popover->isVisible());
    // Placed where its final size belongs, from the first moment on.
    QCOMPARE(
        popover->height(), emptyHeight - RecentsPopover::emptyHeight + RecentsPopover::maximumListHeight);
    // Placed from the final height at first show; checked again after settling, so it does not
    // jump once the list fills.
    QCOMPARE(popover->position(), popover->placement());
    const QRect buttonRect(button->mapToGlobal(QPointF(0, 0)).toPoint(), button->size().toSize());
    QVERIFY(popover->y() + popover->height() <= buttonRect.y());
    // Neither overlapping the recents button nor leaving the available screen area.
    QVERIFY(!popover->geometry().intersects(buttonRect));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(popover->geometry()));
    harness.settle(100);
    QCOMPARE(popover->position(), popover->placement());
    const QList<QQuickItem *> lists = ViewHarness::findItems(popover->contentItem(), "QQuickListView");
    QCOMPARE(lists.size(), 1);
    // The list holds maximumRows of the ten recorded tones.
    QCOMPARE(lists.first()->property("count").toInt(), NewestRecentTones::maximumRows);
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    panel->setShowRecents(false);
    controller.toggle();
}

void TestFloatingPanel::theRecentsStayClearOfThePanel_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("atTopRight");
    QTest::newRow("horizontal, at home") << false << false;
    QTest::newRow("horizontal, at the screen's top right") << false << true;
    QTest::newRow("vertical, at home") << true << false;
    QTest::newRow("vertical, at the screen's top right") << true << true;
}

// Wherever the panel stands, the popover lies beside it, a gap away from
// its edge, never over it.
void TestFloatingPanel::theRecentsStayClearOfThePanel()
{
    QFETCH(bool, vertical);
    QFETCH(bool, atTopRight);
    ViewHarness::failOnWarnings();
    PanelFixture f;
    // Both orientations are written explicitly, so the horizontal rows do not depend on the
    // default.
    f.userSettings.setFloatingPanelOrientation(vertical ? u"vertical"_s : u"horizontal"_s);
    for (int n = 0; n < 3; ++n) {
        ToneReference tone;
        tone.id = u"local-"_s + QString::number(n);
        tone.name = u"Tone "_s + QString::number(n);
        tone.image = ToneImage::category(AmpGainCategory::Clean);
        f.recents.record(tone);
    }
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    controller.toggle();
    QQuickWindow *panelWindow = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panelWindow));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's right edge is x + width, so this puts the panel flush against the top-right
    // corner of the available area.
    if (atTopRight)
        panelWindow->setPosition(available.x() + available.width() - panelWindow->width(), available.y());
    auto *panel = controller.panelView()->property("viewModel").value<FloatingPanelView *>();
    auto *popover = controller.panelView()->findChild<PopoverWindow *>();
    QVERIFY(panel && popover);

    const char *noGrab = "This plugin does not support grabbing the mouse";
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    panel->setShowRecents(true);
    QTRY_VERIFY(popover->isVisible());
    const QRect frame = panelWindow->geometry();
    const QRect shown = popover->geometry();
    // The failure message lists both rectangles, since a bare intersects() result would not show
    // which way they overlap.
    QVERIFY2(!shown.intersects(frame),
        qPrintable(u"the popover %1,%2 %3x%4 lies over the panel %5,%6 %7x%8"_s.arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())));
    // Of the two signed distances, the one on the side where the popover stands is positive and
    // the other negative, so the maximum is the actual gap. Example: a horizontal panel at home
    // with the popover above gives frame.y − (shown.y + shown.height).
    const int gap = vertical
        ? std::max(frame.x() - (shown.x() + shown.width()), shown.x() - (frame.x() + frame.width()))
        : std::max(frame.y() - (shown.y() + shown.height()), shown.y() - (frame.y() + frame.height()));
    QCOMPARE(gap, RecentsPopover::gap);
    QVERIFY(available.contains(shown));
    harness.settle(50);
    // Screenshots are written for visual inspection; saving is not asserted here.
    popover->grabWindow().save(ViewHarness::screenshotDirectory(u"app"_s) + u"/popover-beside-the-panel-"_s
        + (vertical ? u"vertical"_s : u"horizontal"_s) + (atTopRight ? u"-top-right.png"_s : u".png"_s));
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    panel->setShowRecents(false);
    controller.toggle();
}

// With exactly one recent tone (as one as tall as the empty note), its row
// shows, takes the pointer and sends its tone again.
void TestFloatingPanel::oneRecentToneShowsAndResends()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    // The manager records every sent tone into the recents, so clicking a row re-sends through the
    // same path as a card click.
    f.manager->setOnToneSent([&f](const ToneReference &sent) { f.recents.record(sent); });
    QVERIFY(f.connect());
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    controller.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(controller.panel()));
    auto *popover = controller.panelView()->findChild<PopoverWindow *>();
    QVERIFY(popover);

    // The tone sent first (a card clicked), the panel opened afterwards.
    ToneReference tone;
    tone.id = u"local-only"_s;
    tone.name = u"Only Tone"_s;
    tone.payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    tone.payload.meta.name = tone.name;
    tone.image = ToneImage::category(AmpGainCategory::Crunch);
    f.recents.record(tone);
    const char *noGrab = "This plugin does not support grabbing the mouse";
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    ViewHarness::click(ViewHarness::findItem(controller.panelView(), u"recentsButton"_s));
    QTRY_VERIFY(popover->isVisible());
    QQuickItem *row = ViewHarness::findItem(popover->contentItem(), u"recentRow0"_s);
    QQuickItem *list = ViewHarness::findItems(popover->contentItem(), "QQuickListView").value(0);
    QVERIFY(row && list);
    // With one tone, the popover is exactly padding, header, one row and padding tall; the list
    // itself is one row tall.
    QCOMPARE(popover->height(),
        RecentsPopover::padding + RecentsPopover::headerHeight + RecentsPopover::rowHeight
            + RecentsPopover::padding);
    QCOMPARE(list->height(), qreal(RecentsPopover::rowHeight));
    const QRectF rowInWindow = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    // The row must lie inside both the window and the list's visible rectangle, or a click on it
    // could miss or be clipped.
    QVERIFY(QRectF(0, 0, popover->width(), popover->height()).contains(rowInWindow));
    QVERIFY(list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).contains(rowInWindow));
    harness.settle(50);
    popover->grabWindow().save(ViewHarness::screenshotDirectory(u"app"_s) + u"/popover-one-tone.png"_s);

    // A click sends the tone and sets it as the current tone, while the popover stays open.
    ViewHarness::click(row);
    QVERIFY(f.manager->currentTone());
    QCOMPARE(f.manager->currentTone()->id, u"local-only"_s);
    QVERIFY(popover->isVisible());
    QTest::ignoreMessage(QtWarningMsg, noGrab);
    // Closed through setOpen; the grab warning is expected here too.
    popover->setOpen(false);
    controller.toggle();
}

void TestFloatingPanel::tipsShowOutsideThePanelAndLetTheClickThrough_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << false;
    QTest::newRow("vertical") << true;
}

// A tip shows next to the panel, never over a button: a click on the
// button under the pointer while its tip shows reaches the button.
void TestFloatingPanel::tipsShowOutsideThePanelAndLetTheClickThrough()
{
    QFETCH(bool, vertical);
    ViewHarness::failOnWarnings();
    PanelFixture f;
    if (vertical)
        f.userSettings.setFloatingPanelOrientation(u"vertical"_s);
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    // Connecting gives the panel its seven effect rows, which the tip test hovers.
    QVERIFY(f.connect());
    controller.toggle();
    QQuickWindow *window = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    harness.settle(100);
    auto *tip = controller.panelView()->findChild<PanelToolTip *>();
    QVERIFY(tip);
    // The tip window ignores input and focus, so a click under it reaches whatever lies below.
    QVERIFY(tip->flags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(tip->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // The pointer rests on the flanger's button: after a moment its name shows.
    QList<QQuickItem *> effects;
    // Only visible buttons bound to an EffectToggleButton view-model count; the undo and recents
    // buttons have no such model.
    for (QQuickItem *button : ViewHarness::findItems(controller.panelView(), "QQuickButton")) {
        if (button->property("viewModel").value<EffectToggleButton *>() && button->isVisible())
            effects.append(button);
    }
    QCOMPARE(effects.size(), 7);
    // Index 4 is the flanger because the buttons follow category order, where modulation comes
    // fifth.
    QQuickItem *flanger = effects.at(4);
    const QPoint centre = flanger->mapToScene(QPointF(flanger->width() / 2, flanger->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    QTRY_COMPARE(tip->anchor(), flanger);
    // Virtual time: 0.5 s of hover shows no tip yet, and another 0.2 s does.
    f.run(0.5);
    QVERIFY(!tip->isVisible());
    f.run(0.2);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->text(), u"Flanger"_s);
    // The tip is placed off the panel and inside the screen.
    QVERIFY(!tip->geometry().intersects(window->geometry()));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(tip->geometry()));

    // The user reads it (a tip drawn inside the panel would by now lie over
    // the button), then clicks: the click lands on the button.
    QTest::qWait(800);
    QVERIFY(!f.live(u"Flanger"_s)->active);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    // The click switched the effect on, so the tip did not swallow it; the tip hides on the press.
    QVERIFY(f.live(u"Flanger"_s)->active);
    QVERIFY(!tip->isVisible());

    // Undo names itself the same way, and its click reverts the switch.
    QQuickItem *undo = nullptr;
    // Searched among visible buttons by object name; in the vertical layout a hidden copy would
    // otherwise be picked.
    for (QQuickItem *candidate : ViewHarness::findItems(controller.panelView(), "QQuickButton")) {
        if (candidate->objectName() == u"undoButton"_s && candidate->isVisible())
            undo = candidate;
    }
    // The flanger switch just made is a change from the baseline, so undo is enabled.
    QVERIFY(undo && undo->isEnabled());
    const QPoint undoCentre = undo->mapToScene(QPointF(undo->width() / 2, undo->height() / 2)).toPoint();
    QTest::mouseMove(window, undoCentre);
    f.run(0.7);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->text(), u"Undo Changes"_s);
    QVERIFY(!tip->geometry().intersects(window->geometry()));
    QTest::qWait(800);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, undoCentre);
    // Undo reverts the local switch at once, before any transfer completes.
    QVERIFY(!f.live(u"Flanger"_s)->active);

    // The pointer leaves the panel: no tip.
    QTest::mouseMove(window, QPoint(2, 2));
    QTRY_VERIFY(!tip->isVisible());
    controller.toggle();
}

// Tip 80 x 20 with a 6 px gap. Horizontal at the bottom: x = 500 + 15 − 40 = 475 and y = 632 − 6 −
// 20 = 606. At the top, above would be off-screen, so y = 56 + 6. At the left edge, x = 4 + 15 −
// 40 = −21 is clamped to 0.
void TestFloatingPanel::tipPlacement_data()
{
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("expected");
    // A 1000 x 700 screen; the tip is 80 x 20.
    QTest::newRow("horizontal at the bottom: above the panel, over the button")
        << QRect(200, 632, 600, 56) << QRect(500, 645, 30, 30) << false << QPoint(475, 632 - 6 - 20);
    QTest::newRow("horizontal at the top: below the panel")
        << QRect(200, 0, 600, 56) << QRect(500, 13, 30, 30) << false << QPoint(475, 56 + 6);
    QTest::newRow("horizontal, button at the left edge: kept on the screen")
        << QRect(0, 632, 600, 56) << QRect(4, 645, 30, 30) << false << QPoint(0, 606);
    // Vertical: the tip is centred on the button's height, 300 + 15 − 10 = 305, and stands 6 px
    // left of the panel at x = 920 − 6 − 80 = 834.
    QTest::newRow("vertical at the right: left of the panel, in line with the button")
        << QRect(920, 155, 68, 390) << QRect(939, 300, 30, 30) << true << QPoint(920 - 6 - 80, 305);
    QTest::newRow("vertical at the left: right of the panel")
        << QRect(0, 155, 68, 390) << QRect(19, 300, 30, 30) << true << QPoint(68 + 6, 305);
    // Centring on the button gives y = 690 + 15 − 10 = 695; the tip would end at 715 > 700, so it
    // is clamped to 700 − 20 = 680.
    QTest::newRow("vertical, button at the bottom: kept on the screen")
        << QRect(920, 300, 68, 400) << QRect(939, 690, 30, 30) << true << QPoint(834, 680);
}

// Pure placement on a fixed 1000 x 700 screen, checked without any window.
void TestFloatingPanel::tipPlacement()
{
    QFETCH(QRect, panel);
    QFETCH(QRect, button);
    QFETCH(bool, vertical);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1000, 700);
    const QPoint at = PanelToolTip::placement(panel, button, QSize(80, 20), screen, vertical);
    QCOMPARE(at, expected);
    // The extra clause exempts rows whose button lies within 10 px of the left edge from the
    // no-overlap check.
    QVERIFY(!QRect(at, QSize(80, 20)).intersects(panel) || button.x() < 10);
}

// The panel switched vertical and back: the amp's symbol before its name
// is drawn again, where the layout keeps its place.
void TestFloatingPanel::theAmpSymbolComesBackWithTheHorizontalLayout()
{
    ViewHarness::failOnWarnings();
    PanelFixture f;
    ViewHarness harness(f.environment, u"app"_s);
    FloatingPanelController controller(f.settingsStore);
    QVERIFY(controller.buildPanel(harness.engine(), f.environment));
    QVERIFY(f.connect());
    controller.toggle();
    QQuickWindow *window = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    harness.settle(100);
    // Returns the first visible amp symbol, or null. Its absence is itself asserted in the
    // vertical layout.
    const auto ampSymbol = [&controller] {
        for (QQuickItem *symbol : ViewHarness::findItems(controller.panelView(), "SymbolItem")) {
            if (symbol->objectName() == u"ampInfoSymbol"_s && symbol->isVisible())
                return symbol;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    QQuickItem *before = ampSymbol();
    QVERIFY(before);
    const QSizeF size = before->size();
    // An empty symbol would pass the size comparison after the switch back, so a non-zero size is
    // required first.
    QVERIFY(!size.isEmpty());

    f.userSettings.setFloatingPanelOrientation(u"vertical"_s);
    // positionPanel() applies the new layout to the shown window.
    controller.positionPanel();
    harness.settle(100);
    QVERIFY(!ampSymbol());
    f.userSettings.setFloatingPanelOrientation(u"horizontal"_s);
    controller.positionPanel();
    harness.settle(150);
    QQuickItem *after = ampSymbol();
    QVERIFY(after);
    // Comes back at its former size, not collapsed.
    QCOMPARE(after->size(), size);
    // Drawn: the symbol's pixels in the panel's picture are not the background's.
    const QImage picture = window->grabWindow();
    const QRectF area = after->mapRectToScene(QRectF(QPointF(0, 0), after->size()));
    // Background sampled 2 px left of the symbol's top-left, which is assumed to be plain panel
    // background.
    const QColor background = picture.pixelColor(area.toRect().topLeft() - QPoint(2, 0));
    int painted = 0;
    // Counts pixels inside the symbol's scene rectangle that differ from that background; more
    // than 4 means something was drawn.
    for (int y = int(area.top()); y < int(area.bottom()); ++y) {
        for (int x = int(area.left()); x < int(area.right()); ++x)
            painted += picture.pixelColor(x, y) != background;
    }
    QVERIFY2(painted > 4, qPrintable(QString::number(painted)));
    const QString folder = ViewHarness::screenshotDirectory(u"app"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(picture.save(folder + u"/floating-panel-back-to-horizontal.png"_s));
    controller.toggle();
}

// Shows one button per effect category in category order. Unknown DSP ids are dropped, and only
// the first effect of a category in the chain keeps a button.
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
    // Every id but the deliberately unknown one must be known to EffectInfo, so an expected drop
    // can only come from the category rule.
    for (const Slot &each : chain) {
        if (each.dspId != u"NoSuchPedal"_s)
            QVERIFY2(EffectInfo::lookup(each.dspId), qPrintable(each.dspId));
    }
    QCOMPARE(ids(FloatingPanelView::visibleSlots(chain)), expected);
}

// Undo needs local changes and a transfer that is idle or refreshing. Any in-flight send or
// awaited reply disables both undo and the effect buttons.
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
    // Without local changes there is nothing to undo in any transfer state.
    QCOMPARE(FloatingPanelView::canUndo(false, transfer), false);
    QCOMPARE(FloatingPanelView::effectsEnabled(transfer), effects);
}

// Opaque panels use the theme gradient when themed and the control background otherwise.
// Translucent panels always use the material, whatever the theme setting.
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
    // layoutChanged fires only when a setting moves away from its default.
    QSignalSpy layout(&f.panel, &FloatingPanelView::layoutChanged);
    f.userSettings.setFloatingPanelOpaque(opaque);
    f.userSettings.setFloatingPanelThemeBackground(themed);
    QCOMPARE(f.panel.background(), expected);
    QCOMPARE(f.panel.themedBackground(), expected == FloatingPanelView::Background::ThemeGradient);
    // Only the material background carries an alpha below one; the two opaque choices are fully
    // opaque.
    QCOMPARE(f.panel.backgroundColor().alphaF() < 1.0, expected == FloatingPanelView::Background::Material);
    // The defaults (opaque, not themed) are no change.
    QCOMPARE(layout.isEmpty(), opaque && !themed);
}

void TestFloatingPanel::effectButtonsSwitchTheEffectOnTheAmp()
{
    PanelFixture f;
    // Before connecting, the effect list is empty and the panel reports no connection.
    QCOMPARE(f.panel.effects()->count(), 0);
    QVERIFY(!f.panel.isConnected());
    QVERIFY(f.connect());
    QVERIFY(f.panel.isConnected());
    QCOMPARE(ids(f.panel.effects()->rows()),
        (QStringList { u"bias.noisegate"_s, u"LA2AComp"_s, u"KlonCentaurSilver"_s, u"AmericanHighGain"_s,
            u"Flanger"_s, u"VintageDelay"_s, u"bias.reverb"_s }));
    QVERIFY(!f.panel.undoEnabled());
    // Freshly connected, there are no changes to undo, so undo is dimmed to disabledOpacity.
    QCOMPARE(f.panel.undoOpacity(), FloatingPanelView::disabledOpacity);

    // The flanger is off on this amp: its button switches it on.
    QVERIFY(!f.live(u"Flanger"_s)->active);
    // Row 4 is the flanger in the seven-row list above. The toggle changes the manager's model at
    // once and the button row follows.
    f.panel.toggleEffect(4);
    QVERIFY(f.live(u"Flanger"_s)->active);
    QVERIFY(f.panel.effects()->data(f.panel.effects()->index(4), ChainSlotList::ActiveRole).toBool());
    QVERIFY(f.panel.undoEnabled());
    QCOMPARE(f.panel.undoOpacity(), 1.0);
    // After 0.3 s of virtual time, the change has reached the simulated amp's own tone.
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
    // Counts controlsChanged, so the disabled state is also announced to QML and not merely
    // computed.
    QSignalSpy controls(&f.panel, &FloatingPanelView::controlsChanged);
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    tone.meta.name = u"Sent Tone"_s;
    // A tone send puts the transfer in flight, which disables effects and undo until it settles.
    f.manager->sendTone(tone, std::nullopt);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QVERIFY(!f.panel.effectsEnabled());
    QCOMPARE(f.panel.effectsOpacity(), FloatingPanelView::disabledOpacity);
    QVERIFY(!f.panel.undoEnabled());
    QVERIFY(controls.count() >= 1);

    // A switch flipped now would be cancelled by the send: nothing changes.
    const bool before = f.live(u"Flanger"_s)->active;
    // Ignored while the send is in flight; the switch would otherwise be overwritten by the tone
    // being sent.
    f.panel.toggleEffect(4);
    QCOMPARE(f.live(u"Flanger"_s)->active, before);

    // Three seconds of virtual time let the send finish; the buttons re-enable and a toggle works
    // again.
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
    // Undo restores the baseline locally at once and sends it, so a transfer is in flight and undo
    // is disabled.
    f.panel.undo();
    QVERIFY(!f.live(u"Flanger"_s)->active);
    QVERIFY(f.manager->state().transfer.isTransferInFlight());
    QVERIFY(!f.panel.undoEnabled());
    // After the send completes, the amp's own flanger is off again and nothing remains to undo.
    f.run(3.0);
    QVERIFY(!f.amp->currentTone().sigpath[4].active);
    QVERIFY(!f.panel.undoEnabled());
    QCOMPARE(f.panel.undoOpacity(), FloatingPanelView::disabledOpacity);
}

void TestFloatingPanel::theButtonListChangesOnlyTheRowThatChanged()
{
    // Tests the list model alone. QAbstractItemModelTester checks every signal against the model's
    // contents as rows change.
    ChainSlotList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    // Builds rows directly from a chain, each slot at its own position with its active flag as the
    // row's on state.
    const auto rowsOf = [](const QList<Slot> &chain) {
        QList<ChainSlotList::Row> rows;
        for (int position = 0; position < chain.size(); ++position) {
            ChainSlotList::Row row;
            row.position = position;
            row.slot = chain.at(position);
            row.on = chain.at(position).active;
            rows.append(row);
        }
        return rows;
    };
    const QList<Slot> chain { slot(u"bias.noisegate"_s), slot(u"Overdrive"_s, false),
        slot(u"bias.reverb"_s) };
    list.setRows(rowsOf(chain));
    QCOMPARE(list.count(), 3);

    QList<Slot> flipped = chain;
    flipped[1].active = true;
    // Only row 1 differs, so exactly one dataChanged for that row is emitted.
    list.setRows(rowsOf(flipped));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(list.data(list.index(1), ChainSlotList::ActiveRole), QVariant(true));
    QCOMPARE(list.data(list.index(1), ChainSlotList::SlotRole).value<Slot>(), flipped[1]);

    // Setting identical rows again emits nothing.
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

// The letter shown on each category's button.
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
    // The first setSlot runs before start(), so the button must also take a slot before it is
    // started.
    button.setSlot(slot(dspId, false));
    button.start(f.environment);
    QCOMPARE(button.letter(), letter);
    QCOMPARE(button.toolTip(), EffectInfo::lookup(dspId)->name);
    const EffectCategory category = *EffectInfo::categoryForDspId(dspId);
    // Each colour scheme is set on the shared theme, and the slot is set again so the button
    // recomputes its colours under that scheme.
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
        // On: the category colour fills at 0.32 in dark and 0.16 in light, and the letter takes
        // the full category colour.
        QCOMPARE(button.fillColor(), atAlpha(categoryColor, dark ? 0.32 : 0.16));
        QCOMPARE(button.letterColor(), categoryColor);
    }
}

void TestFloatingPanel::theDisplayFollowsTheAmp()
{
    PanelFixture f;
    // Spies the display fields' changed signal, so each update after connecting is counted.
    QSignalSpy display(f.panel.display(), &AmpDisplayFields::changed);
    // Before connecting, the display already mirrors the manager's display state.
    QCOMPARE(f.panel.display()->name(), f.manager->ampDisplayState().name);
    QVERIFY(f.connect());
    QVERIFY(display.count() >= 1);
    // After connecting, the name comes from the amp's current tone.
    QCOMPARE(f.panel.display()->name(), u"40 Lead"_s);
    QVERIFY(f.panel.display()->showsAmpInfo());
    QVERIFY(!f.panel.display()->showsCreator());
    QCOMPARE(f.panel.display()->ampName(), f.manager->ampDisplayState().ampInfo->name);

    QVERIFY(!f.panel.isVertical());
    // panelSize() follows the orientation setting at once: 600 x 56 horizontal and 68 x 390
    // vertical, the same sizes the controller's frames use.
    QCOMPARE(f.panel.panelSize(), QSize(600, 56));
    f.userSettings.setFloatingPanelOrientation(u"vertical"_s);
    QVERIFY(f.panel.isVertical());
    QCOMPARE(f.panel.panelSize(), QSize(68, 390));
}

QTEST_MAIN(TestFloatingPanel)
#include "tst_floatingpanel.moc"
