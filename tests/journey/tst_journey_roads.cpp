// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The roads beside the main window, as a user walks them with an amp
// connected: the floating panel from each of its three entrances with an
// effect switched from it, the recent tones resent from the panel's popover,
// and the settings that reach the amp and the disk ("Disable Noise Gate",
// "Clear Tone Caches").  Every step checks what a person would see, what
// the simulated amp holds and what the home holds, and is grabbed in light
// and dark.
#include "AdvancedSettingsTab.h"
#include "AppSettings.h"
#include "AppTab.h"
#include "AuthClient.h"
#include "ControlsStyle.h"
#include "DesktopIntegration.h"
#include "EffectSlotView.h"
#include "EffectToggleButton.h"
#include "FloatingPanelController.h"
#include "FloatingPanelView.h"
#include "HomeView.h"
#include "ObservableSettings.h"
#include "PopoverWindow.h"
#include "RecentTones.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "Theme.h"
#include "ToneShareStandIn.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How the user asks for the floating panel.
enum class Entrance {
    SidebarButton,
    Shortcut,
    TrayClick,
};

bool ampEffectActive(const SimulatedApp &sim, const QString &dspId)
{
    const ZozavTonePayload::Effect *effect = sim.ampEffect(dspId);
    return effect && effect->active;
}

bool near(float value, float expected)
{
    return std::abs(value - expected) < 0.001f;
}

FloatingPanelController &panelController(const SimulatedApp &sim)
{
    return sim.app().desktop().panelController();
}

FloatingPanelView *panelModel(const SimulatedApp &sim)
{
    QQuickItem *view = panelController(sim).panelView();
    return view ? view->property("viewModel").value<FloatingPanelView *>() : nullptr;
}

void collectEffectButtons(QQuickItem *item, QList<QQuickItem *> &found)
{
    if (item->property("viewModel").value<EffectToggleButton *>() && SimulatedApp::isShown(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectEffectButtons(child, found);
}

// The effect buttons the panel shows, left to right.
QList<QQuickItem *> panelEffectButtons(const SimulatedApp &sim)
{
    QList<QQuickItem *> found;
    if (QQuickItem *view = panelController(sim).panelView())
        collectEffectButtons(view, found);
    return found;
}

EffectToggleButton *effectModel(const QQuickItem *button)
{
    return button->property("viewModel").value<EffectToggleButton *>();
}

QString panelLetters(const SimulatedApp &sim)
{
    QString letters;
    for (const QQuickItem *button : panelEffectButtons(sim))
        letters += effectModel(button)->letter();
    return letters;
}

// The panel's button that shows this letter, or null.
QQuickItem *panelEffectButton(const SimulatedApp &sim, const QString &letter)
{
    for (QQuickItem *button : panelEffectButtons(sim)) {
        if (effectModel(button)->letter() == letter)
            return button;
    }
    return nullptr;
}

EffectSlotView *boardCard(const SimulatedApp &sim, int slot)
{
    QQuickItem *card = sim.findItem(u"slotCard"_s + QString::number(slot));
    return card ? card->property("viewModel").value<EffectSlotView *>() : nullptr;
}

// Asks for the panel as the user would from `entrance`.
void usePanelEntrance(SimulatedApp &sim, Entrance entrance)
{
    switch (entrance) {
    case Entrance::SidebarButton:
        QVERIFY(sim.click(u"floatingPanelButton"_s));
        break;
    case Entrance::Shortcut:
        sim.keyClick(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case Entrance::TrayClick:
        QVERIFY(sim.trayItem());
        sim.trayItem()->click();
        break;
    }
}

// The Tones tab on the ToneShare listing, once its first page of cards is
// on screen; the names of the cards shown.
QStringList browseFirstPage(SimulatedApp &sim)
{
    if (!sim.click(u"tabRow1"_s)
        || !sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; }))
        return {};
    QStringList names;
    sim.waitFor(
        [&] {
            names.clear();
            for (QQuickItem *name : sim.findItems(u"toneCardName"_s)) {
                if (SimulatedApp::isShown(name))
                    names.append(name->property("text").toString());
            }
            return names.size() >= 2;
        },
        10000);
    return names;
}

// A ToneShare card, by its name.
QQuickItem *toneCardName(const SimulatedApp &sim, const QString &name)
{
    for (QQuickItem *item : sim.findItems(u"toneCardName"_s)) {
        if (SimulatedApp::isShown(item) && item->property("text").toString() == name)
            return item;
    }
    return nullptr;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Connected to the Zozav 40, with its tone on the board.
bool connectAndShowTheBoard(SimulatedApp &sim)
{
    return sim.connectZozav40() && sim.waitForText(u"40 Lead"_s) && sim.waitForItem(u"slotCard6"_s);
}

QQuickWindow *openSettings(SimulatedApp &sim)
{
    if (!sim.click(u"settingsButton"_s))
        return nullptr;
    QQuickWindow *settings = nullptr;
    sim.waitFor([&] {
        settings = sim.app().desktop().settingsWindow();
        return settings && settings->isExposed();
    });
    return settings;
}

} // namespace

class JourneyRoadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    void floatingPanelFromEachEntrance_data()
    {
        QTest::addColumn<Entrance>("entrance");
        QTest::addColumn<QString>("dspId");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("activeBefore");

        QTest::newRow("sidebar button turns the delay off")
            << Entrance::SidebarButton << u"VintageDelay"_s << 5 << u"Y"_s << true;
        QTest::newRow("shortcut turns the modulation on")
            << Entrance::Shortcut << u"Flanger"_s << 4 << u"M"_s << false;
        QTest::newRow("tray icon turns the drive off")
            << Entrance::TrayClick << u"KlonCentaurSilver"_s << 2 << u"D"_s << true;
    }

    void floatingPanelFromEachEntrance()
    {
        QFETCH(Entrance, entrance);
        QFETCH(QString, dspId);
        QFETCH(int, slot);
        QFETCH(QString, letter);
        QFETCH(bool, activeBefore);

        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(connectAndShowTheBoard(sim));
        FloatingPanelController &controller = panelController(sim);
        // Built hidden with the main window; the tray icon follows the amp.
        QVERIFY(controller.panel());
        QVERIFY(!controller.isShown());
        QVERIFY(sim.trayItem() && sim.trayItem()->isVisible());
        QVERIFY(sim.waitFor([&sim] { return !sim.trayItem()->isDimmed(); }));

        usePanelEntrance(sim, entrance);
        QVERIFY(sim.waitFor([&controller] { return controller.isShown(); }));
        QQuickWindow *panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // At home: centred along the bottom of the screen, horizontal, and
        // the main window keeps the keyboard.
        QCOMPARE(panel->geometry(),
            FloatingPanelController::homeFrame(
                QGuiApplication::primaryScreen()->availableGeometry(), false, false));
        QVERIFY(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        // The amp's tone: the green dot, its name, one button per category.
        FloatingPanelView *model = panelModel(sim);
        QVERIFY(model);
        QVERIFY(model->isConnected());
        QCOMPARE(model->dotColor(), sim.app().environment().theme().statusOn());
        QVERIFY(sim.waitForText(u"40 Lead"_s, 5000, panel));
        QCOMPARE(panelLetters(sim), u"NCDAMYR"_s);
        QVERIFY(SimulatedApp::isShown(sim.findItem(u"recentsButton"_s, panel)));
        QCOMPARE(ampEffectActive(sim, dspId), activeBefore);
        QCOMPARE(boardCard(sim, slot)->isActive(), activeBefore);
        QQuickItem *button = panelEffectButton(sim, letter);
        QVERIFY(button);
        QCOMPARE(effectModel(button)->isActive(), activeBefore);
        sim.grab(u"01-panel-shown"_s, panel);

        // The effect switched from the panel: the amp receives it, and the
        // board and the panel show what the amp holds.
        QVERIFY(SimulatedApp::click(button));
        QVERIFY(sim.waitFor([&] { return ampEffectActive(sim, dspId) == !activeBefore; }));
        EffectSlotView *card = boardCard(sim, slot);
        QVERIFY(card);
        QVERIFY(sim.waitFor([card, activeBefore] { return card->isActive() == !activeBefore; }));
        QCOMPARE(card->pillText(), activeBefore ? u"OFF"_s : u"ON"_s);
        QVERIFY(ViewHarness::visibleTexts(sim.findItem(u"slotCard"_s + QString::number(slot)))
                    .contains(card->pillText()));
        QVERIFY(sim.waitFor([&] { return effectModel(button)->isActive() == !activeBefore; }));
        // Only that effect changed on the amp.
        int switchedOnAmp = 0;
        const ZozavTonePayload defaults = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
        for (qsizetype i = 0; i < defaults.sigpath.size(); ++i)
            switchedOnAmp += sim.amp().currentTone().sigpath.at(i).active != defaults.sigpath.at(i).active;
        QCOMPARE(switchedOnAmp, 1);
        // An edit not saved: the panel offers to undo it.
        QVERIFY(sim.waitFor([model] { return model->undoEnabled(); }));
        sim.grab(u"02-effect-switched"_s, panel);
        sim.grab(u"03-board-agrees"_s);

        // The same entrance hides it again; the amp stays as it is.
        usePanelEntrance(sim, entrance);
        QVERIFY(sim.waitFor([&controller] { return !controller.isShown(); }));
        QCOMPARE(ampEffectActive(sim, dspId), !activeBefore);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
    }

    void recentTonesPopoverResendsATone()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(connectAndShowTheBoard(sim));
        QVERIFY(sim.signIn());
        const QStringList names = browseFirstPage(sim);
        QVERIFY2(names.size() >= 2, qPrintable(names.join(u", "_s)));
        const QString first = names.at(0);
        const QString second = names.at(1);
        QVERIFY(first != second);

        // Two tones played from the listing, one after the other.
        RecentTones *recents = &sim.app().recentTones();
        QVERIFY(SimulatedApp::click(toneCardName(sim, first)));
        QVERIFY(sim.waitFor([&] { return sim.amp().currentTone().meta.name == first; }, 10000));
        QVERIFY(sim.waitFor([recents] { return recents->count() == 1; }));
        const QList<ZozavTonePayload::Effect> firstChain = sim.amp().currentTone().sigpath;
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().amp == AmpViewState::Loaded; }));
        QVERIFY(SimulatedApp::click(toneCardName(sim, second)));
        QVERIFY(sim.waitFor([&] { return sim.amp().currentTone().meta.name == second; }, 10000));
        QVERIFY(sim.waitFor([recents] { return recents->count() == 2; }));
        QVERIFY2(sim.amp().currentTone().sigpath != firstChain, "the two tones are alike: pick others");
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().amp == AmpViewState::Loaded; }));

        // The panel's recents button opens the newest first.
        QVERIFY(sim.click(u"floatingPanelButton"_s));
        FloatingPanelController &controller = panelController(sim);
        QVERIFY(sim.waitFor([&controller] { return controller.isShown(); }));
        QQuickWindow *panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(sim.waitForText(second, 5000, panel));
        // The offscreen platform cannot grab the pointer; a desktop does.
        QVERIFY(sim.click(u"recentsButton"_s, panel));
        auto *popover = controller.panelView()->findChild<PopoverWindow *>();
        QVERIFY(popover);
        QVERIFY(sim.waitFor([popover] { return popover->isExposed(); }));
        QVERIFY(sim.waitForText(u"Recent"_s, 5000, popover));
        QQuickItem *newest = sim.waitForItem(u"recentRow0"_s, 5000, popover);
        QQuickItem *older = sim.waitForItem(u"recentRow1"_s, 5000, popover);
        QVERIFY(newest && older);
        QVERIFY(ViewHarness::visibleTexts(newest).contains(second));
        QVERIFY(ViewHarness::visibleTexts(older).contains(first));
        QVERIFY(!sim.showsText(u"No recent tones"_s, popover));
        sim.grab(u"01-recents-open"_s, popover);
        sim.grab(u"02-panel-with-recents"_s, panel);

        // The older row: the amp holds that tone again, the list puts it on
        // top, and the popover stays open.
        QVERIFY(SimulatedApp::click(older));
        QVERIFY(sim.waitFor([&] { return sim.amp().currentTone().meta.name == first; }, 10000));
        QCOMPARE(sim.amp().currentTone().sigpath, firstChain);
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().amp == AmpViewState::Loaded; }));
        QVERIFY(sim.waitFor([recents, &first] {
            return recents->count() == 2 && recents->items().constFirst().name == first;
        }));
        QVERIFY(popover->isVisible());
        QVERIFY(sim.waitFor([&] {
            QQuickItem *top = sim.findItem(u"recentRow0"_s, popover);
            return top && ViewHarness::visibleTexts(top).contains(first);
        }));
        QVERIFY(sim.waitForText(first, 5000, panel));
        QVERIFY(sim.waitForText(first));
        sim.grab(u"03-resent"_s, popover);
        sim.grab(u"04-panel-resent"_s, panel);
        sim.grab(u"05-window-resent"_s);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
    }

    void disableNoiseGateOnAndOff()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(connectAndShowTheBoard(sim));
        const QString gate = u"bias.noisegate"_s;
        // The amp's tone has its gate switched on, with values of its own.
        QVERIFY(ampEffectActive(sim, gate));
        QVERIFY(near(sim.ampParameter(gate, 0), 0.5f));
        QVERIFY(near(sim.ampParameter(gate, 1), 0.25f));
        EffectSlotView *gateCard = boardCard(sim, 0);
        QVERIFY(gateCard && !gateCard->isDisabledBySettings());

        QQuickWindow *settings = openSettings(sim);
        QVERIFY(settings);
        QVERIFY(sim.waitForText(u"Disable Noise Gate"_s, 5000, settings));
        QQuickItem *toggle = sim.waitForItem(u"disableNoiseGateSwitch"_s, 5000, settings);
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        // The tabs' labels keep clear of the window's top edge.
        for (const QString &name : { u"generalTab"_s, u"advancedTab"_s }) {
            QQuickItem *tab = sim.findItem(name, settings);
            QVERIFY(tab);
            auto *label = tab->property("contentItem").value<QQuickItem *>();
            QVERIFY(label);
            QVERIFY2(label->mapToScene(QPointF(0, 0)).y() >= 5, qPrintable(name));
        }
        sim.grab(u"01-settings"_s, settings);

        // On: the gate's first two values go to the amp as 0, the gate stays
        // switched on, and its own values are kept for later.
        QVERIFY(SimulatedApp::click(toggle));
        QVERIFY(sim.waitFor(
            [&] { return near(sim.ampParameter(gate, 0), 0.0f) && near(sim.ampParameter(gate, 1), 0.0f); }));
        QVERIFY(ampEffectActive(sim, gate));
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(sim.app().settings().disableNoiseGate());
        const QVariantList kept
            = QSettings().value(QLatin1String(AppSettings::disableNoiseGateSavedParamsKey)).toList();
        QCOMPARE(kept.size(), 2);
        QVERIFY(near(kept.at(0).toFloat(), 0.5f));
        QVERIFY(near(kept.at(1).toFloat(), 0.25f));
        // The board's gate says why it does nothing.
        QVERIFY(sim.waitFor([gateCard] { return gateCard->isDisabledBySettings(); }));
        QVERIFY(SimulatedApp::isShown(sim.findItem(u"disabledPill"_s)));
        QVERIFY(sim.showsText(u"Disabled"_s));
        sim.grab(u"02-gate-disabled"_s, settings);
        sim.grab(u"03-board-gate-disabled"_s);

        // Off: the kept values go back to the amp and are forgotten.
        QVERIFY(SimulatedApp::click(toggle));
        QVERIFY(sim.waitFor(
            [&] { return near(sim.ampParameter(gate, 0), 0.5f) && near(sim.ampParameter(gate, 1), 0.25f); }));
        QVERIFY(ampEffectActive(sim, gate));
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(!sim.app().settings().disableNoiseGate());
        QVERIFY(!QSettings().contains(QLatin1String(AppSettings::disableNoiseGateSavedParamsKey)));
        QVERIFY(sim.waitFor([gateCard] { return !gateCard->isDisabledBySettings(); }));
        QVERIFY(!sim.showsText(u"Disabled"_s));
        QCOMPARE(gateCard->pillText(), u"ON"_s);
        sim.grab(u"04-gate-restored"_s, settings);
        sim.grab(u"05-board-gate-restored"_s);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
    }

    void theMenuBarTurnsDarkWithTheWindow()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start(ColorScheme::Light));
        auto *menuBar = sim.window()->property("menuBar").value<QQuickItem *>();
        QVERIFY(menuBar && SimulatedApp::isShown(menuBar));
        const auto menuBarColor = [menuBar](const char *role) {
            auto *palette = menuBar->property("palette").value<QObject *>();
            return palette ? palette->property(role).value<QColor>() : QColor();
        };
        for (const ColorScheme scheme : { ColorScheme::Dark, ColorScheme::Light }) {
            // The desktop changes its appearance while the window is open.
            sim.app().environment().theme().setColorScheme(scheme);
            const QPalette expected = controlsPalette(scheme);
            QCOMPARE(menuBarColor("window"), expected.color(QPalette::Window));
            QCOMPARE(menuBarColor("windowText"), expected.color(QPalette::WindowText));
            QCOMPARE(menuBarColor("button"), expected.color(QPalette::Button));
        }
        sim.grab(u"01-menu-bar"_s);
    }

    void clearToneCachesEmptiesTheImageFolder()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(connectAndShowTheBoard(sim));
        QVERIFY(sim.signIn());
        const QStringList names = browseFirstPage(sim);
        QVERIFY2(names.size() >= 2, qPrintable(names.join(u", "_s)));

        // The pictures of the page were kept in the home's cache folder.
        const QString folder
            = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"ToneImages"_s);
        QVERIFY2(folder.startsWith(sim.home().cacheHome() + u'/'), qPrintable(folder));
        QVERIFY2(sim.waitFor([&folder] { return !filesIn(folder).isEmpty(); }, 10000), qPrintable(folder));
        sim.grab(u"01-browse-with-pictures"_s);

        QQuickWindow *settings = openSettings(sim);
        QVERIFY(settings);
        QVERIFY(sim.click(u"advancedTab"_s, settings));
        QQuickItem *clear = sim.waitForItem(u"clearToneCaches"_s, 5000, settings);
        QVERIFY(clear);
        QVERIFY(sim.showsText(u"Clear Tone Caches"_s, settings));
        QQuickItem *tab = clear;
        while (tab && !tab->property("viewModel").value<AdvancedSettingsTab *>())
            tab = tab->parentItem();
        QVERIFY(tab);
        AdvancedSettingsTab *advanced = tab->property("viewModel").value<AdvancedSettingsTab *>();
        // The remembered amp is listed beside it.
        QVERIFY(sim.showsText(u"Zozav 40"_s, settings));
        sim.grab(u"02-advanced"_s, settings);

        QSignalSpy clearing(advanced, &AdvancedSettingsTab::clearingChanged);
        QVERIFY(SimulatedApp::click(clear));
        // "Clearing…" while it runs, then the button as it was, and the
        // folder empty.
        QVERIFY(
            sim.waitFor([&clearing, advanced] { return clearing.size() == 2 && !advanced->isClearing(); }));
        QVERIFY(sim.waitForText(u"Clear Tone Caches"_s, 5000, settings));
        QVERIFY(clear->isEnabled());
        QVERIFY2(filesIn(folder).isEmpty(), qPrintable(filesIn(folder).join(u", "_s)));
        sim.grab(u"03-caches-cleared"_s, settings);

        // The page on screen stays as it was.
        for (const QString &name : names)
            QVERIFY2(toneCardName(sim, name), qPrintable(name));
        sim.grab(u"04-browse-after-clearing"_s);
    }
};

QTEST_MAIN(JourneyRoadsTest)
#include "tst_journey_roads.moc"
