// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window from the keyboard and around the tone browser's drawer,
// as a user meets it with an amp connected and signed in: Tab reaches the
// tone menu, the sidebar and the grid and rings what it reaches, the arrows
// move within them, Return and Space act, Escape closes what is open; the
// drawer and the selection agree after the tab is left and taken again; the
// now-playing bar leaves the page bar reachable; the wheel over a drawer
// leaves the grid behind it alone.  The menu bar opens from the keyboard
// and lets go when its menu closes; the account menu's cursor keeps to the
// rows it shows; the welcome sheet rings its button; the focus and its ring
// stay or come back after Scan, Play Tone, a menu and a sheet.  Every key
// goes to the real window.
#include "AppTab.h"
#include "AuthClient.h"
#include "HomeView.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "TextContrast.h"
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

// The menu bar's titles, in order.
QList<QQuickItem *> menuTitles(const SimulatedApp &sim)
{
    return ViewHarness::findItems(sim.window()->contentItem(), "QQuickMenuBarItem");
}

QObject *menuOf(const QQuickItem *title)
{
    return title->property("menu").value<QObject *>();
}

bool isOpen(const QObject *menu)
{
    return menu->property("opened").toBool();
}

bool isClosed(const QObject *menu)
{
    return !menu->property("visible").toBool();
}

// The name of a menu's command under its key cursor; empty for none.
QString currentCommand(QObject *menu)
{
    QQuickItem *entry = nullptr;
    const int index = menu->property("currentIndex").toInt();
    if (index < 0
        || !QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index))
        || !entry)
        return {};
    return entry->property("highlighted").toBool() ? entry->objectName()
                                                   : u"(not highlighted) "_s + entry->objectName();
}

bool anyTitleHighlighted(const SimulatedApp &sim)
{
    for (const QQuickItem *title : menuTitles(sim)) {
        if (title->property("highlighted").toBool())
            return true;
    }
    return false;
}

// The focus is on the named control, and its ring shows.
bool ringedFocusOn(const SimulatedApp &sim, const QString &objectName)
{
    QQuickItem *focused = focusedItem(sim);
    return focused && focused->objectName() == objectName && ViewHarness::showsFocusRing(focused);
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

    // F10 and a lone Alt open the first menu on its first command; Up and
    // Down go round its commands, Right on to the next menu; Alt with a
    // title's letter opens that menu and Return runs the command; F1 is
    // About.  A menu closed under the pointer leaves no title highlighted.
    void theMenuBarFromTheKeyboard()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        const QList<QQuickItem *> titles = menuTitles(sim);
        QCOMPARE(titles.size(), 2);
        QObject *application = menuOf(titles.at(0));
        QObject *view = menuOf(titles.at(1));

        sim.keyClick(Qt::Key_F10);
        QVERIFY(sim.waitFor([&] { return isOpen(application); }));
        QCOMPARE(currentCommand(application), u"aboutCommand"_s);
        QVERIFY(titles.at(0)->property("highlighted").toBool());
        sim.grab(u"04-menu-from-f10"_s);
        const QList<std::pair<Qt::Key, QString>> walk { { Qt::Key_Down, u"settingsCommand"_s },
            { Qt::Key_Down, u"quitCommand"_s }, { Qt::Key_Down, u"aboutCommand"_s },
            { Qt::Key_Up, u"quitCommand"_s }, { Qt::Key_Up, u"settingsCommand"_s } };
        for (const auto &[key, command] : walk) {
            sim.keyClick(key);
            QCOMPARE(currentCommand(application), command);
        }
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([&] { return isClosed(application); }));
        QVERIFY(!anyTitleHighlighted(sim));

        // Alt alone: the same menu; Right: the next, on its first command;
        // Alt again closes it.
        sim.keyClick(Qt::Key_Alt);
        QVERIFY(sim.waitFor([&] { return isOpen(application); }));
        sim.keyClick(Qt::Key_Right);
        QVERIFY(sim.waitFor([&] { return isOpen(view) && isClosed(application); }));
        QCOMPARE(currentCommand(view), u"toggleFloatingPanelCommand"_s);
        sim.keyClick(Qt::Key_Alt);
        QVERIFY(sim.waitFor([&] { return isClosed(view); }));
        QVERIFY(!anyTitleHighlighted(sim));

        // Alt+A: the Ampwright menu; Return runs About, Return closes it.
        sim.keyClick(Qt::Key_A, Qt::AltModifier);
        QVERIFY(sim.waitFor([&] { return isOpen(application); }));
        QCOMPARE(currentCommand(application), u"aboutCommand"_s);
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return sim.app().showAbout(); }));
        QVERIFY(sim.waitForText(u"Control your Zozav amps from Linux."_s));
        QVERIFY(!anyTitleHighlighted(sim));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return !sim.app().showAbout(); }));
        // F1: About at once.
        sim.keyClick(Qt::Key_F1);
        QVERIFY(sim.waitFor([&] { return sim.app().showAbout(); }));
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([&] { return !sim.app().showAbout(); }));

        // With the pointer, on a desktop that shows hovering: a click opens
        // a menu with no command under the cursor; the first Down takes the
        // first command, the first Up the last.  Escape with the pointer
        // still on the title lets the bar go, so the title opens again at
        // the next click, the pointer crossing the next title opens nothing
        // and, gone, leaves no title highlighted.
        for (QQuickItem *control :
            ViewHarness::findItems(sim.window()->contentItem(), "QQuickMenuBar") + titles)
            control->setProperty("hoverEnabled", true);
        QVERIFY(SimulatedApp::hover(titles.at(0)));
        const QList<std::pair<Qt::Key, QString>> firstKeys { { Qt::Key_Down, u"aboutCommand"_s },
            { Qt::Key_Up, u"quitCommand"_s } };
        for (const auto &[key, command] : firstKeys) {
            QVERIFY(SimulatedApp::click(titles.at(0)));
            QVERIFY(sim.waitFor([&] { return isOpen(application); }));
            QCOMPARE(currentCommand(application), QString());
            sim.keyClick(key);
            QCOMPARE(currentCommand(application), command);
            sim.keyClick(Qt::Key_Escape);
            QVERIFY(sim.waitFor([&] { return isClosed(application); }));
        }
        QVERIFY(SimulatedApp::hover(titles.at(1)));
        SimulatedApp::settle(200);
        QVERIFY(isClosed(view));
        QVERIFY(SimulatedApp::hover(sim.findItem(u"detail"_s)));
        SimulatedApp::settle(100);
        QVERIFY(!anyTitleHighlighted(sim));
    }

    // The account menu's cursor keeps to the rows it shows: "Sign In"
    // signed out, "Log Out" signed in, which reads on the highlight in
    // either appearance.  A sheet or the menu closed, the focus is back on
    // the account button, ringed.
    void theAccountMenuFromTheKeyboard()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(
            sim.waitFor([&] { return sim.app().auth().authState().kind() == AuthState::Kind::LoggedOut; }));
        QVERIFY(tabTo(sim, u"accountButton"_s));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"accountButton"_s); }));
        QObject *menu = sim.findObject(u"accountMenu"_s);
        QVERIFY(menu);
        sim.keyClick(Qt::Key_Space);
        QVERIFY(sim.waitFor([menu] { return isOpen(menu); }));
        for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_Down }) {
            sim.keyClick(key);
            QCOMPARE(currentCommand(menu), u"signInItem"_s);
        }
        sim.keyClick(Qt::Key_Return);
        QObject *sheet = sim.findObject(u"loginSheet"_s);
        QVERIFY(sheet);
        QVERIFY(sim.waitFor([sheet] { return isOpen(sheet); }));
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([sheet] { return isClosed(sheet); }));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"accountButton"_s); }));

        // Signed in with the pointer; the keyboard back on the button.
        QVERIFY(sim.signIn());
        sim.keyClick(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(tabTo(sim, u"accountButton"_s));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"accountButton"_s); }));
        sim.keyClick(Qt::Key_Space);
        QVERIFY(sim.waitFor([menu] { return isOpen(menu); }));
        for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Up }) {
            sim.keyClick(key);
            QCOMPARE(currentCommand(menu), u"logOutItem"_s);
        }
        const QString light = sim.grab(u"05-log-out-highlighted"_s);
        QQuickItem *logOut = sim.findItem(u"logOutItem"_s);
        QQuickItem *text = logOut ? logOut->property("contentItem").value<QQuickItem *>() : nullptr;
        QVERIFY(text);
        for (const QString &shot : { light, QString(light).replace(u"-light.png"_s, u"-dark.png"_s) }) {
            const double contrast = TextContrast::of(QImage(shot), text);
            QVERIFY2(contrast >= 3,
                qPrintable(u"%1: \"Log Out\" on the highlight at %2:1"_s.arg(shot).arg(contrast)));
        }
        sim.keyClick(Qt::Key_Escape);
        QVERIFY(sim.waitFor([menu] { return isClosed(menu); }));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"accountButton"_s); }));
        QVERIFY(sim.app().auth().isLoggedIn());
    }

    // The welcome sheet's one button has the focus from the start (Return
    // presses it) and shows its ring at Tab and Shift+Tab, however often.
    void theWelcomeSheetRingsItsButton()
    {
        SimulatedApp sim;
        QVERIFY(sim.start());
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QObject *sheet = sim.findObject(u"welcomeSheet"_s);
        QVERIFY(sheet);
        QVERIFY(sim.waitFor([sheet] { return isOpen(sheet); }));
        for (const Qt::KeyboardModifiers modifiers : { Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier }) {
            sim.keyClick(Qt::Key_Tab, modifiers);
            QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"getStartedButton"_s); }));
        }
        sim.grab(u"06-welcome-ringed"_s);
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([sheet] { return isClosed(sheet); }));
    }

    // Scan goes with the screen it was on: the focus goes on to Stop
    // Scanning, ringed, so Tab and Shift+Tab go on from there (not from the
    // window's first control); Return on the amp found connects.
    void theFocusStaysOnTheScreenAfterScan()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(tabTo(sim, u"scanButton"_s));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"scanButton"_s); }));
        sim.keyClick(Qt::Key_Space);
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"stopScanningButton"_s); }));
        sim.grab(u"07-after-scan"_s);
        QQuickItem *row = nullptr;
        QVERIFY(sim.waitFor(
            [&] { return (row = sim.foundAmpRow(QLatin1String(SimulatedApp::zozav40Name))) != nullptr; },
            10000));
        for (int press = 0; press < 10 && !within(row, focusedItem(sim)); ++press)
            sim.keyClick(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(ViewHarness::showsFocusRing(row));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().amp == AmpViewState::Loaded; }, 10000));
    }

    // Play Tone, pressed from the keyboard, waits while its tone is sent;
    // it has the focus back afterwards, ringed.
    void playToneKeepsItsRing()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(connectedAndSignedIn(sim));
        QVERIFY(QTest::qWaitForWindowActive(sim.window()));
        QVERIFY(showTones(sim));
        QVERIFY(tabTo(sim, u"toneGrid"_s));
        QString chosen;
        QVERIFY(sim.waitFor([&] { return cursorSlot(sim, &chosen) != nullptr; }));
        QQuickItem *slot = cursorSlot(sim);
        QVERIFY(tabUntil(sim, [&](QQuickItem *focused) {
            return within(slot, focused) && focused->objectName() == u"toneCardInfo"_s;
        }));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return cloudDrawerOpen(sim); }));
        QVERIFY(tabTo(sim, u"playTone"_s));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"playTone"_s); }));
        sim.keyClick(Qt::Key_Return);
        QVERIFY(sim.waitFor([&] { return sim.amp().currentTone().meta.name == chosen; }, 10000));
        QVERIFY(sim.waitFor([&] { return ringedFocusOn(sim, u"playTone"_s); }, 10000));
        sim.grab(u"08-after-play-tone"_s);
    }
};

QTEST_MAIN(JourneyKeyboardTest)
#include "tst_journey_keyboard.moc"
