// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window from the keyboard and around the tone browser's drawer,
// as a user meets it with an amp connected and signed in: Tab reaches the
// tone menu, the sidebar and the grid and rings what it reaches, the arrows
// move within them, Return and Space act, Escape closes what is open; the
// drawer and the selection agree after the tab is left and taken again; the
// now-playing bar leaves the page bar reachable; the wheel over a drawer
// leaves the grid behind it alone.  Every key goes to the real window.
#include "AppTab.h"
#include "HomeView.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "TonesStore.h"
#include "UserTone.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

QQuickItem *focusedItem(const SimulatedApp &sim)
{
    return sim.window() ? sim.window()->activeFocusItem() : nullptr;
}

bool within(const QQuickItem *item, const QQuickItem *focused)
{
    return item && focused && (item == focused || item->isAncestorOf(focused));
}

// Presses Tab until `reached` holds for the item with the focus; false when
// a whole round of the window's stops never reaches it.
bool tabUntil(SimulatedApp &sim, const std::function<bool(QQuickItem *)> &reached)
{
    for (int press = 0; press < 80; ++press) {
        if (reached(focusedItem(sim)))
            return true;
        sim.keyClick(Qt::Key_Tab);
        SimulatedApp::settle(15);
    }
    return false;
}

bool tabTo(SimulatedApp &sim, const QString &objectName)
{
    return tabUntil(sim, [&](QQuickItem *focused) { return within(sim.findItem(objectName), focused); });
}

// The name labels of the grid's cards, ToneShare's and saved ones.
QList<QQuickItem *> cardNames(const SimulatedApp &sim)
{
    return sim.findItems(u"userToneName"_s) + sim.findItems(u"toneCardName"_s);
}

// The grid's card slot that holds the named card (its name label inside).
QQuickItem *cardSlotNamed(const SimulatedApp &sim, const QString &name)
{
    for (QQuickItem *label : cardNames(sim)) {
        if (!SimulatedApp::isShown(label) || label->property("text").toString() != name)
            continue;
        for (QQuickItem *up = label->parentItem(); up; up = up->parentItem()) {
            if (up->property("modelData").isValid() && up->property("hasCursor").isValid())
                return up;
        }
    }
    return nullptr;
}

// The card under the grid's keyboard cursor, and its name.
QQuickItem *cursorSlot(const SimulatedApp &sim, QString *name = nullptr)
{
    for (QQuickItem *label : cardNames(sim)) {
        if (!SimulatedApp::isShown(label))
            continue;
        QQuickItem *slot = cardSlotNamed(sim, label->property("text").toString());
        if (slot && slot->property("hasCursor").toBool()) {
            if (name)
                *name = label->property("text").toString();
            return slot;
        }
    }
    return nullptr;
}

bool cloudDrawerOpen(const SimulatedApp &sim)
{
    const QQuickItem *host = sim.findItem(u"cloudDrawerHost"_s);
    return host && host->isVisible() && host->property("pushedOut").toReal() == 0;
}

bool cloudDrawerClosed(const SimulatedApp &sim)
{
    const QQuickItem *host = sim.findItem(u"cloudDrawerHost"_s);
    return host && !host->isVisible();
}

// The names on the shown cards are the store's page, in its order.
bool showsThePage(const SimulatedApp &sim)
{
    QStringList held;
    for (const CloudTone &tone : sim.app().environment().tonesStore().tones())
        held.append(tone.name);
    QStringList shown;
    for (const QQuickItem *label : sim.findItems(u"toneCardName"_s)) {
        if (SimulatedApp::isShown(label))
            shown.append(label->property("text").toString());
    }
    return shown.size() >= 6 && held.mid(0, shown.size()) == shown;
}

bool connectedAndSignedIn(SimulatedApp &sim)
{
    return sim.start() && sim.connectZozav40() && sim.waitForText(u"40 Lead"_s)
        && sim.waitForItem(u"slotCard6"_s) && sim.signIn();
}

bool showTones(SimulatedApp &sim)
{
    return sim.click(u"tabRow1"_s)
        && sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; })
        && sim.waitFor([&sim] { return showsThePage(sim); }, 10000);
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The grid's first card shown: the top one on the left.
QString firstCard(const SimulatedApp &sim)
{
    QString first;
    QPointF at;
    for (QQuickItem *label : cardNames(sim)) {
        const QString name = label->property("text").toString();
        QQuickItem *slot = cardSlotNamed(sim, name);
        if (!slot)
            continue;
        const QPointF here = sceneRect(slot).topLeft();
        if (first.isEmpty() || here.y() < at.y() || (here.y() == at.y() && here.x() < at.x())) {
            first = name;
            at = here;
        }
    }
    return first;
}

// Presses the key until the focus leaves the grid; the names of what had it
// in the grid on the way, each with its focus shown.
QStringList stopsInTheGrid(SimulatedApp &sim, Qt::Key key)
{
    const QQuickItem *grid = sim.findItem(u"toneGrid"_s);
    QStringList stops;
    for (int press = 0; press < 12; ++press) {
        sim.keyClick(key);
        SimulatedApp::settle(15);
        QQuickItem *focused = focusedItem(sim);
        if (!within(grid, focused))
            return stops;
        const bool ringed = focused == grid ? ViewHarness::showsFocusRing(cursorSlot(sim))
                                            : ViewHarness::showsFocusRing(focused);
        stops.append(focused->objectName() + (ringed ? QString() : u" (no ring)"_s));
    }
    return stops;
}

// Saves tones "Saved 1" to "Saved <count>" (the amp's tone).
bool saveTones(SimulatedApp &sim, int count)
{
    for (int i = 1; i <= count; ++i) {
        Result<UserTone> created
            = UserTone::create(u"Saved %1"_s.arg(i), sim.amp().currentTone(), u"Twin"_s, sim.app().clock());
        if (!created || !sim.app().userToneStore().insert(*created))
            return false;
    }
    return true;
}

// The amp plays the tone of that name, sent from the grid.
bool plays(const SimulatedApp &sim, const QString &name)
{
    const std::optional<ToneReference> &current = sim.app().ble().currentTone();
    return current && current->name == name && sim.app().ble().state().amp == AmpViewState::Loaded;
}

} // namespace

class JourneyKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    // Tab, the arrows, Return, Space and Escape through the board, the
    // sidebar, the grid and a drawer.
    void theWindowFromTheKeyboard()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));

        // The tone menu: reached by Tab and ringed; Return opens it, Escape
        // closes it and gives the focus back.
        QVERIFY(tabTo(sim, u"toneMenuButton"_s));
        QQuickItem *menuButton = sim.findItem(u"toneMenuButton"_s);
        QVERIFY(sim.waitFor([&] { return ViewHarness::showsFocusRing(menuButton); }));
        QObject *menu = sim.findObject(u"toneMenu"_s);
        QVERIFY(menu);
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([menu] { return menu->property("opened").toBool(); }));
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([menu] { return !menu->property("visible").toBool(); }));

        // The sidebar: one stop, ringed on the chosen tab; Down takes Tones.
        QVERIFY(tabTo(sim, u"tabList"_s));
        QVERIFY(sim.waitFor([&] { return ViewHarness::showsFocusRing(sim.findItem(u"tabRow0"_s)); }));
        sim.grab(u"01-sidebar-focused"_s);
        sim.keyClick(Qt::Key_Down);
        QVERIFY(sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; }));
        QVERIFY(sim.waitFor([&] { return ViewHarness::showsFocusRing(sim.findItem(u"tabRow1"_s)); }));
        QVERIFY(sim.waitFor([&sim] { return showsThePage(sim); }, 10000));

        // The grid: its first card takes the cursor, ringed; Right and Down
        // move it; Return sends the tone under it.
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString first;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &first) != nullptr; }));
        QVERIFY(ViewHarness::showsFocusRing(cursorSlot(sim)));
        sim.keyClick(Qt::Key_Right);
        sim.keyClick(Qt::Key_Down);
        QString chosen;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &chosen) != nullptr && chosen != first; }));
        sim.grab(u"02-grid-cursor"_s);
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return sim.amp().currentTone().meta.name == chosen; }, 10000));
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().amp == AmpViewState::Loaded; }));

        // Tab goes on to the card's own buttons; Return on its info opens
        // its drawer, Escape closes it and clears the selection.
        TonesStore &store = sim.app().environment().tonesStore();
        QQuickItem *slot = cursorSlot(sim);
        QVERIFY(tabUntil(sim, [&](QQuickItem *focused) {
            return within(slot, focused) && focused->objectName() == u"toneCardInfo"_s;
        }));
        QVERIFY(ViewHarness::showsFocusRing(focusedItem(sim)));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));
        QCOMPARE(store.selectedTone()->name, chosen);
        sim.grab(u"03-drawer-open"_s);
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([&] { return cloudDrawerClosed(sim); }));
        QVERIFY(!store.selectedTone());
    }

    // My Tones from the keyboard: Tab reaches the grid (its cursor on the
    // first card, a saved one), then the rows' controls as the rows read
    // (the saved tones' "Manage Tones", the cursor's card's heart and info,
    // "Refresh from ToneShare"), also after the grid was scrolled away and
    // back; Shift+Tab goes back the same way to the grid.  Tab into the grid
    // lands on the grid, after a click on Refresh too.
    void theGridsControlsFromTheKeyboard()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(saveTones(sim, 12));
        QVERIFY(showTones(sim));
        // My Tones, with the account's uploads under the saved tones.
        TonesStore &store = sim.app().environment().tonesStore();
        QVERIFY(sim.click(u"sourceSegment2"_s));
        QVERIFY(sim.waitFor([&] { return !store.isLoading() && !store.tones().isEmpty(); }, 10000));
        QVERIFY(sim.waitForItem(u"userToneName"_s));
        QTest::mouseMove(sim.window(), QPoint(2, 2));

        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString first;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &first) != nullptr; }));
        QVERIFY(first.startsWith(u"Saved "_s));
        QCOMPARE(first, firstCard(sim));
        const QStringList forwards { u"manageTonesButton"_s, u"favoriteButton"_s, u"infoButton"_s,
            u"refreshButton"_s };
        QCOMPARE(stopsInTheGrid(sim, Qt::Key_Tab), forwards);
        QStringList backwards = forwards;
        std::reverse(backwards.begin(), backwards.end());
        QCOMPARE(stopsInTheGrid(sim, Qt::Key_Backtab), backwards + QStringList { u"toneGrid"_s });

        // To the last card and back: the rows made again come in their
        // place.
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        sim.keyClick(Qt::Key_End);
        SimulatedApp::settle(300);
        sim.keyClick(Qt::Key_Home);
        SimulatedApp::settle(300);
        QCOMPARE(stopsInTheGrid(sim, Qt::Key_Tab), forwards);

        // A click on Refresh; Tab into the grid lands on its cursor.
        QVERIFY(sim.click(u"refreshButton"_s));
        QVERIFY(sim.waitFor([&] { return !store.isLoading(); }, 10000));
        QVERIFY(tabTo(sim, u"searchField"_s));
        sim.keyClick(Qt::Key_Tab);
        SimulatedApp::settle(15);
        QCOMPARE(focusedItem(sim), sim.findItem(u"toneGrid"_s));
        QString again;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &again) != nullptr; }));
        QCOMPARE(again, first);
        QVERIFY(SimulatedApp::isShown(SimulatedApp::findItemIn(cursorSlot(sim), u"infoButton"_s)));
    }

    // The info button of the card under the cursor shows while the grid
    // has the focus, and no more once the keyboard has left the grid (the
    // pointer is nowhere near it).
    void aCardsInfoShowsWhileTheGridHasTheFocus_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("info");
        QTest::newRow("a saved tone's card") << int(ToneSource::MyTones) << u"infoButton"_s;
        QTest::newRow("a ToneShare card") << int(ToneSource::Browse) << u"toneCardInfo"_s;
    }

    void aCardsInfoShowsWhileTheGridHasTheFocus()
    {
        QFETCH(int, source);
        QFETCH(QString, info);
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(saveTones(sim, 2));
        QVERIFY(showTones(sim));
        if (source == int(ToneSource::MyTones)) {
            QVERIFY(sim.click(u"sourceSegment2"_s));
            QVERIFY(sim.waitForItem(u"userToneName"_s, 10000));
        }
        QTest::mouseMove(sim.window(), QPoint(2, 2));

        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim) != nullptr; }));
        QQuickItem *slot = cursorSlot(sim);
        QVERIFY(sim.waitFor([&] { return SimulatedApp::isShown(SimulatedApp::findItemIn(slot, info)); }));
        sim.keyClick(Qt::Key_Backtab);
        QVERIFY(sim.waitFor([&] { return !within(sim.findItem(u"toneGrid"_s), focusedItem(sim)); }));
        QVERIFY(sim.waitFor([&] { return !SimulatedApp::isShown(SimulatedApp::findItemIn(slot, info)); }));
        sim.grab(u"01-left-the-grid"_s);
    }

    // The cursor starts on the grid's first card after a change of source:
    // on Recent, a saved tone's, though the ToneShare tone it was on in
    // Browse is listed there too.
    void theCursorStartsOnTheFirstCardOfTheSource()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(saveTones(sim, 2));
        QVERIFY(showTones(sim));
        QTest::mouseMove(sim.window(), QPoint(2, 2));

        // My Tones: Return sends the first saved tone.
        QVERIFY(sim.click(u"sourceSegment2"_s));
        QVERIFY(sim.waitForItem(u"userToneName"_s, 10000));
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString saved;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &saved) != nullptr; }));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return plays(sim, saved); }, 10000));

        // Browse: Right, and Return sends the second ToneShare tone.
        QVERIFY(sim.click(u"sourceSegment0"_s));
        QVERIFY(sim.waitFor([&sim] { return showsThePage(sim); }, 10000));
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString first;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &first) != nullptr && first != saved; }));
        sim.keyClick(Qt::Key_Right);
        QString shared;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &shared) != nullptr && shared != first; }));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return plays(sim, shared); }, 10000));

        // Recent lists both, the saved one first.
        QVERIFY(sim.click(u"sourceSegment3"_s));
        QVERIFY(sim.waitFor([&] { return cardSlotNamed(sim, saved) && cardSlotNamed(sim, shared); }, 10000));
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString cursor;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &cursor) != nullptr; }));
        QCOMPARE(cursor, saved);
        QCOMPARE(cursor, firstCard(sim));
        sim.grab(u"01-recent-cursor"_s);
    }

    // The Tones tab left with a drawer open and taken again: the drawer
    // shows its tone, its close clears the selection, and the card's info
    // opens it again at the first click.
    void theDrawerAndTheSelectionAgreeAcrossTheTabs()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(showTones(sim));
        TonesStore &store = sim.app().environment().tonesStore();
        const QString name = sim.findItems(u"toneCardName"_s).at(1)->property("text").toString();
        const auto clickInfo = [&] {
            QQuickItem *slot = cardSlotNamed(sim, name);
            return SimulatedApp::hover(slot) && sim.waitFor([&] {
                return SimulatedApp::isShown(SimulatedApp::findItemIn(slot, u"toneCardInfo"_s));
            }) && SimulatedApp::click(SimulatedApp::findItemIn(slot, u"toneCardInfo"_s));
        };
        QVERIFY(clickInfo());
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));

        QVERIFY(sim.click(u"tabRow0"_s));
        QVERIFY(sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Amp; }));
        QVERIFY(showTones(sim));
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));
        QVERIFY(store.selectedTone());
        QCOMPARE(store.selectedTone()->name, name);

        QVERIFY(sim.click(u"drawerCloseButton"_s));
        QVERIFY(sim.waitFor([&] { return cloudDrawerClosed(sim); }));
        QVERIFY(!store.selectedTone());
        QVERIFY(clickInfo());
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));
    }

    // With a drawer open and the now-playing bar showing: the page bar lies
    // clear of the bar, and its buttons turn the page; the wheel over the
    // drawer leaves the grid where it is.
    void theBarAndTheDrawerLeaveTheGridReachable()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(showTones(sim));
        QVERIFY(sim.waitFor([&sim] { return sim.homeView()->showsNowPlayingBar(); }));
        QQuickItem *slot
            = cardSlotNamed(sim, sim.findItems(u"toneCardName"_s).at(0)->property("text").toString());
        QVERIFY(SimulatedApp::hover(slot));
        QVERIFY(sim.waitFor(
            [&] { return SimulatedApp::isShown(SimulatedApp::findItemIn(slot, u"toneCardInfo"_s)); }));
        QVERIFY(SimulatedApp::click(SimulatedApp::findItemIn(slot, u"toneCardInfo"_s)));
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));
        SimulatedApp::settle(600);

        QQuickItem *bar = sim.findItem(u"nowPlayingBar"_s);
        QVERIFY(bar && SimulatedApp::isShown(bar));
        const QRectF barRect = sceneRect(bar);
        for (const QString &button : { u"firstPageButton"_s, u"previousPageButton"_s, u"nextPageButton"_s }) {
            QQuickItem *item = sim.findItem(button);
            QVERIFY2(item && SimulatedApp::isShown(item), qPrintable(button));
            QVERIFY2(!sceneRect(item).intersects(barRect), qPrintable(button));
        }
        sim.grab(u"01-drawer-and-bar"_s);
        TonesStore &store = sim.app().environment().tonesStore();
        QCOMPARE(store.page(), qint64(1));
        QVERIFY(sim.click(u"nextPageButton"_s));
        QVERIFY(sim.waitFor([&store] { return store.page() == 2; }, 10000));
        QCOMPARE(sim.homeView()->selectedTab(), AppTab::Tones);

        // The wheel over the drawer, where the grid lies under it: the
        // grid stays where it is (as it scrolls under the pointer beside
        // the drawer).
        QQuickItem *grid = sim.findItem(u"toneGrid"_s);
        QVERIFY(grid);
        QVERIFY(sim.waitFor([grid] { return grid->property("contentHeight").toReal() > grid->height(); }));
        const qreal before = grid->property("contentY").toReal();
        const QPointF overDrawer(
            sceneRect(sim.findItem(u"cloudDrawerHost"_s)).center().x(), sceneRect(grid).center().y());
        QVERIFY(sceneRect(grid).contains(overDrawer));
        // Turns until the drawer's body is at its end, and more.
        for (int turn = 0; turn < 30; ++turn) {
            QWheelEvent wheel(overDrawer, sim.window()->mapToGlobal(overDrawer), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(sim.window(), &wheel);
            SimulatedApp::settle(40);
        }
        SimulatedApp::settle(300);
        QCOMPARE(grid->property("contentY").toReal(), before);
    }
};

QTEST_MAIN(JourneyKeyboardTest)
#include "tst_journey_keyboard.moc"
