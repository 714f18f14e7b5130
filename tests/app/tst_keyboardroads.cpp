// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application's windows from the keyboard, each key sent to the window
// it is meant for: Escape closes what is open over a window (the settings
// window, a confirmation, a sheet, a rename, the recent tones, also with the
// keyboard left with the main window) and leaves what lies under it; Tab
// walks the Tones screen in reading order; the arrows pick a source; Return
// and Space turn the page.
#include "AdvancedSettingsTab.h"
#include "BoardView.h"
#include "DesktopIntegration.h"
#include "FloatingPanelController.h"
#include "FloatingPanelView.h"
#include "PopoverWindow.h"
#include "SimulatedAmp.h"
#include "ToneManagerSheet.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewHarness.h"
#include "WindowFixture.h"

#include <QQmlEngineExtensionPlugin>

#include <functional>
#include <optional>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

// What a road opened over a window: the window that Escape goes to, whether
// the thing is still open, and whether what lies under it is as it was.
struct Opened
{
    QWindow *window = nullptr;
    std::function<bool()> isOpen;
    std::function<bool()> underIsKept;
};

enum class Road { SettingsWindow, Confirmation, ToneManager, Rename, RecentTones, RecentTonesFromTheWindow };

// The nearest item at or above `item` whose view-model is a `Model`.
template <typename Model> QQuickItem *itemWithViewModel(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->property("viewModel").value<Model *>())
            return up;
    }
    return nullptr;
}

// The item that has the keyboard's focus, or the nearest of its ancestors
// with one of `names`; its name, or an empty text.
QString stopAmong(QQuickWindow *window, const QStringList &names)
{
    for (QQuickItem *up = window->activeFocusItem(); up; up = up->parentItem()) {
        if (names.contains(up->objectName()))
            return up->objectName();
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Road)

class KeyboardRoadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

    void escapeClosesWhatIsOpenAndKeepsWhatIsUnder_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("the settings window") << Road::SettingsWindow;
        QTest::newRow("a confirmation in the settings window") << Road::Confirmation;
        QTest::newRow("the My Tones sheet") << Road::ToneManager;
        QTest::newRow("a rename in My Tones") << Road::Rename;
        QTest::newRow("the recent tones beside the floating panel") << Road::RecentTones;
        // A window system that leaves the keyboard where it was when a popup
        // opens (X11 does): the key reaches the main window.
        QTest::newRow("the recent tones, the keys going to the main window")
            << Road::RecentTonesFromTheWindow;
    }

    void escapeClosesWhatIsOpenAndKeepsWhatIsUnder()
    {
        QFETCH(Road, road);
        WindowFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.connectAmp());
        const auto opened = open(fixture, road);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened->window));
        QTRY_VERIFY(opened->isOpen());
        QTest::keyClick(opened->window, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isOpen());
        QVERIFY(opened->underIsKept());
        QVERIFY(fixture.window()->isVisible());
    }

    // Tab goes through the Tones screen as it reads, each stop ringed:
    // the sidebar, the source picker, the search field, the grid, the page
    // bar, the now-playing bar.  The arrows on the picker choose a source;
    // Return and Space on the page buttons turn the page.
    void theTonesScreenFromTheKeyboard()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.connectAmp());
        ViewHarness::click(fixture.item(u"tabRow1"_s));
        QTRY_VERIFY(fixture.item(u"nextPageButton"_s) && fixture.item(u"nextPageButton"_s)->isEnabled());
        QTRY_VERIFY(fixture.item(u"nowPlayingBar"_s)->property("item").value<QQuickItem *>());
        QQuickWindow *window = fixture.window();
        QVERIFY(QTest::qWaitForWindowActive(window));

        const QStringList stops { u"tabList"_s, u"sourcePicker"_s, u"searchField"_s, u"toneGrid"_s,
            u"nextPageButton"_s, u"nowPlayingBar"_s };
        fixture.item(u"tabList"_s)->forceActiveFocus(Qt::TabFocusReason);
        QStringList walked { stopAmong(window, stops) };
        for (int press = 0; press < 60 && walked.size() < stops.size(); ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            const QString stop = stopAmong(window, stops);
            if (!stop.isEmpty() && stop != walked.constLast())
                walked.append(stop);
        }
        QCOMPARE(walked, stops);

        // The picker: ringed on the chosen source; Right and Left choose.
        TonesStore &store = fixture.app->tonesStore();
        fixture.item(u"sourcePicker"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ViewHarness::showsFocusRing(fixture.item(u"sourceSegment0"_s)));
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(store.source(), ToneSource::Favorites);
        QTRY_VERIFY(ViewHarness::showsFocusRing(fixture.item(u"sourceSegment1"_s)));
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_COMPARE(store.source(), ToneSource::Browse);
        QTRY_VERIFY(fixture.item(u"nextPageButton"_s)->isEnabled());

        // The page bar: Return on Next, Space on Previous, Return on First.
        // A button that the page disables hands the keyboard on to the
        // nearest one still enabled, ringed.
        struct Press
        {
            const char *button;
            Qt::Key key;
            qint64 page;
            const char *focusAfter;
        };
        for (const Press &press : { Press { "nextPageButton", Qt::Key_Return, 2, "previousPageButton" },
                 Press { "previousPageButton", Qt::Key_Space, 1, "nextPageButton" },
                 Press { "nextPageButton", Qt::Key_Enter, 2, "previousPageButton" },
                 Press { "firstPageButton", Qt::Key_Return, 1, "nextPageButton" } }) {
            QQuickItem *button = fixture.item(QString::fromLatin1(press.button));
            QTRY_VERIFY2(button->isEnabled(), press.button);
            button->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY2(ViewHarness::showsFocusRing(button), press.button);
            QTest::keyClick(window, press.key);
            QTRY_COMPARE(store.page(), press.page);
            QQuickItem *next = fixture.item(QString::fromLatin1(press.focusAfter));
            QTRY_VERIFY2(next->hasActiveFocus() && ViewHarness::showsFocusRing(next), press.button);
            if (press.page == 2 && press.key == Qt::Key_Return)
                fixture.grab(u"window-keyboard-page-bar"_s);
        }
    }

    // A page turned while its page comes over the network: every page
    // button is disabled until it has come, and the keyboard is back on
    // the bar once it has, ringed.
    void aPageFromTheNetworkLeavesTheKeyboardOnTheBar()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.connectAmp());
        fixture.standIn.setFault(ToneShareStandIn::Route::Tones, ToneShareStandIn::Fault::delayed(2.0));
        ViewHarness::click(fixture.item(u"tabRow1"_s));
        QQuickWindow *window = fixture.window();
        TonesStore &store = fixture.app->tonesStore();
        const auto arrive = [&](const std::function<bool()> &until) {
            return QTest::qWaitFor(
                [&] {
                    fixture.serviceClock.advance(0.25);
                    return until();
                },
                10000);
        };
        QQuickItem *next = nullptr;
        QVERIFY(arrive([&] { return (next = fixture.item(u"nextPageButton"_s)) && next->isEnabled(); }));
        QVERIFY(QTest::qWaitForWindowActive(window));
        next->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(store.isLoading());
        for (const QString &button : { u"firstPageButton"_s, u"previousPageButton"_s, u"nextPageButton"_s })
            QVERIFY2(!fixture.item(button)->isEnabled(), qPrintable(button));
        QVERIFY(arrive([&] { return store.page() == 2 && !store.isLoading(); }));
        // Back on Next while the page after it is looked for...
        QTRY_VERIFY(next->hasActiveFocus() && ViewHarness::showsFocusRing(next));
        // ...and on Previous once there is none.
        QVERIFY(arrive([&] { return !next->isEnabled(); }));
        QQuickItem *previous = fixture.item(u"previousPageButton"_s);
        QTRY_VERIFY(previous->hasActiveFocus() && ViewHarness::showsFocusRing(previous));
    }

private:
    // Opens what the road opens, as a person would, and says what it opened.
    static std::optional<Opened> open(WindowFixture &fixture, Road road)
    {
        switch (road) {
        case Road::SettingsWindow:
        case Road::Confirmation:
            return openSettings(fixture, road == Road::Confirmation);
        case Road::ToneManager:
        case Road::Rename:
            return openToneManager(fixture, road == Road::Rename);
        case Road::RecentTones:
            return openRecentTones(fixture);
        case Road::RecentTonesFromTheWindow:
            if (auto opened = openRecentTones(fixture)) {
                QQuickWindow *popover = static_cast<QQuickWindow *>(opened->window);
                if (!QTest::qWaitForWindowExposed(popover))
                    return std::nullopt;
                fixture.window()->requestActivate();
                if (!QTest::qWaitForWindowActive(fixture.window()) || !popover->isVisible())
                    return std::nullopt;
                opened->window = fixture.window();
                return opened;
            }
            return std::nullopt;
        }
        return std::nullopt;
    }

    static std::optional<Opened> openSettings(WindowFixture &fixture, bool confirmation)
    {
        QTest::keyClick(fixture.window(), Qt::Key_Comma, Qt::ControlModifier);
        QQuickWindow *settings = fixture.app->desktop().settingsWindow();
        if (!settings || !QTest::qWaitForWindowExposed(settings))
            return std::nullopt;
        if (!confirmation)
            return Opened { settings, [settings] { return settings->isVisible(); }, [] { return true; } };
        ViewHarness::click(ViewHarness::findItem(settings->contentItem(), u"advancedTab"_s));
        QQuickItem *forget = ViewHarness::findItem(settings->contentItem(), u"forgetAmp"_s);
        if (!QTest::qWaitFor([forget] { return forget && forget->isVisible(); }))
            return std::nullopt;
        QQuickItem *tab = itemWithViewModel<AdvancedSettingsTab>(forget);
        QObject *dialog = tab ? tab->findChild<QObject *>(u"forgetConfirmation"_s) : nullptr;
        if (!dialog)
            return std::nullopt;
        ViewHarness::click(forget);
        auto *advanced = tab->property("viewModel").value<AdvancedSettingsTab *>();
        return Opened { settings, [dialog] { return dialog->property("visible").toBool(); },
            [settings, advanced] { return settings->isVisible() && advanced->hasSavedAmp(); } };
    }

    // My Tones over the board, with one saved tone; for a rename, the
    // keyboard renames it and types a new name.
    static std::optional<Opened> openToneManager(WindowFixture &fixture, bool rename)
    {
        ZozavTonePayload payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
        payload.meta.name = u"Stored Lead"_s;
        Result<UserTone> tone
            = UserTone::create(payload.meta.name, payload, u"AmericanHighGain"_s, fixture.app->clock());
        if (!tone || !fixture.app->userToneStore().insert(*tone))
            return std::nullopt;
        QQuickItem *menuButton = fixture.item(u"toneMenuButton"_s);
        QQuickItem *boardItem = itemWithViewModel<BoardView>(menuButton);
        if (!boardItem)
            return std::nullopt;
        auto *board = boardItem->property("viewModel").value<BoardView *>();
        board->openToneManager();
        QQuickItem *manager = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (manager = fixture.item(u"toneManager"_s)) && manager->isVisible(); }))
            return std::nullopt;
        const auto boardKept
            = [menuButton, board] { return menuButton->isVisible() && !board->isTransferBusy(); };
        if (!rename)
            return Opened { fixture.window(), [board] { return board->showToneManager(); }, boardKept };
        auto *sheet = manager->property("viewModel").value<ToneManagerSheet *>();
        QQuickWindow *window = fixture.window();
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        if (!QTest::qWaitFor([sheet] { return sheet->isRenaming(); }))
            return std::nullopt;
        for (const char c : { ' ', 'T', 'w', 'o' })
            QTest::keyClick(window, c);
        UserToneStore &store = fixture.app->userToneStore();
        const QUuid id = tone->id;
        // The keyboard is back on the list, the name as it was.
        return Opened { window, [sheet] { return sheet->isRenaming(); },
            [board, &store, id, boardKept, window] {
                return board->showToneManager() && store.tone(id) && store.tone(id)->name == u"Stored Lead"_s
                    && window->activeFocusItem() && window->activeFocusItem()->objectName() == u"toneList"_s
                    && boardKept();
            } };
    }

    static std::optional<Opened> openRecentTones(WindowFixture &fixture)
    {
        fixture.app->toggleFloatingPanelCommand();
        FloatingPanelController &controller = fixture.app->desktop().panelController();
        QQuickWindow *panel = controller.panel();
        if (!panel || !QTest::qWaitForWindowExposed(panel))
            return std::nullopt;
        auto *view = controller.panelView()->property("viewModel").value<FloatingPanelView *>();
        auto *popover = controller.panelView()->findChild<PopoverWindow *>();
        if (!view || !popover)
            return std::nullopt;
        // The offscreen platform cannot grab the pointer (nor let it go); a
        // desktop does.
        for (const char *when : { "open", "close" }) {
            Q_UNUSED(when);
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the mouse");
        }
        view->setShowRecents(true);
        return Opened { popover, [popover] { return popover->isVisible(); },
            [panel, view] { return panel->isVisible() && !view->showRecents(); } };
    }
};

QTEST_MAIN(KeyboardRoadsTest)
#include "tst_keyboardroads.moc"
