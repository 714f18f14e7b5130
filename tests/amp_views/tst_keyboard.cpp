// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the keyboard does in the views, decided in C++: the cursor's steps
// over the rows of a list, the scroll that brings a focused control into
// view, Return pressing the focused button, the arrows moving the focus
// through a group of buttons in a real window, and the focus kept in a group
// whose focused button is disabled or removed, or which a menu closes over;
// Tab on the one control Tab can reach rings it, unless that control types
// the Tab.
#include "ArrowFocusGroup.h"
#include "FocusKeeper.h"
#include "FocusScroller.h"
#include "KeyActivation.h"
#include "KeyNavigation.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(KeyNavigation::Move)

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }

    void stepsOverTheRowsThatTakeTheCursor_data();
    void stepsOverTheRowsThatTakeTheCursor();
    void keysAndTheirMoves();
    void aFocusedControlIsScrolledIntoView_data();
    void aFocusedControlIsScrolledIntoView();
    void returnPressesTheFocusedButton();
    void theArrowsMoveTheFocusWithinTheirGroup();
    void aDisabledButtonHandsTheFocusOn_data();
    void aDisabledButtonHandsTheFocusOn();
    void theFocusStaysInItsGroupWhileEveryButtonIsDisabled();
    void aRemovedButtonHandsTheFocusToTheOneInItsPlace();
    void aClosedMenuGivesTheFocusBackRinged();
    void aSmallerGroupDecidesForItsOwnButtons();
    void tabOnTheOneControlItCanReach_data();
    void tabOnTheOneControlItCanReach();
};

void TestKeyboard::stepsOverTheRowsThatTakeTheCursor_data()
{
    using Move = KeyNavigation::Move;
    QTest::addColumn<QList<bool>>("selectable");
    QTest::addColumn<int>("current");
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("expected");
    // A menu: title, two rows, separator, title, one row.
    const QList<bool> menu { false, true, true, false, false, true };
    QTest::newRow("next") << menu << 1 << Move::Next << 2;
    QTest::newRow("next passes the separator and a title") << menu << 2 << Move::Next << 5;
    QTest::newRow("next stops at the end") << menu << 5 << Move::Next << 5;
    QTest::newRow("previous passes them back") << menu << 5 << Move::Previous << 2;
    QTest::newRow("previous stops at the first row") << menu << 1 << Move::Previous << 1;
    QTest::newRow("first") << menu << 5 << Move::First << 1;
    QTest::newRow("last") << menu << 1 << Move::Last << 5;
    QTest::newRow("no cursor yet: next is the first row") << menu << -1 << Move::Next << 1;
    QTest::newRow("no cursor yet: previous is the last row") << menu << -1 << Move::Previous << 5;
    QTest::newRow("a cursor past the list counts as none") << menu << 9 << Move::Next << 1;
    QTest::newRow("none keeps the cursor") << menu << 2 << Move::None << 2;
    QTest::newRow("a cursor on a row that cannot take it moves to the first") << menu << 3 << Move::Next << 5;
    QTest::newRow("nothing to choose") << QList<bool> { false, false } << -1 << Move::Next << -1;
    QTest::newRow("an empty list") << QList<bool>() << -1 << Move::First << -1;
}

void TestKeyboard::stepsOverTheRowsThatTakeTheCursor()
{
    QFETCH(QList<bool>, selectable);
    QFETCH(int, current);
    QFETCH(KeyNavigation::Move, move);
    QFETCH(int, expected);
    QCOMPARE(KeyNavigation::step(selectable, current, move), expected);
}

void TestKeyboard::keysAndTheirMoves()
{
    using Move = KeyNavigation::Move;
    QCOMPARE(KeyNavigation::listMove(Qt::Key_Up), Move::Previous);
    QCOMPARE(KeyNavigation::listMove(Qt::Key_Down), Move::Next);
    QCOMPARE(KeyNavigation::listMove(Qt::Key_Left), Move::None);
    QCOMPARE(KeyNavigation::rowMove(Qt::Key_Left), Move::Previous);
    QCOMPARE(KeyNavigation::rowMove(Qt::Key_Right), Move::Next);
    QCOMPARE(KeyNavigation::rowMove(Qt::Key_Down), Move::None);
    for (const auto move : { &KeyNavigation::listMove, &KeyNavigation::rowMove }) {
        QCOMPARE(move(Qt::Key_Home), Move::First);
        QCOMPARE(move(Qt::Key_End), Move::Last);
        QCOMPARE(move(Qt::Key_Tab), Move::None);
    }
    for (const int key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space })
        QVERIFY(KeyNavigation::activates(key));
    QVERIFY(!KeyNavigation::activates(Qt::Key_Escape));
    QVERIFY(KeyNavigation::closes(Qt::Key_Escape));
    QVERIFY(!KeyNavigation::closes(Qt::Key_Return));
}

void TestKeyboard::aFocusedControlIsScrolledIntoView_data()
{
    QTest::addColumn<qreal>("contentY");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("bottom");
    QTest::addColumn<qreal>("expected");
    // A view 300 high over content 1000 high; a margin of 12.
    QTest::newRow("in view: stays") << 100.0 << 150.0 << 180.0 << 100.0;
    QTest::newRow("below: its bottom comes in with the margin") << 0.0 << 400.0 << 430.0 << 142.0;
    QTest::newRow("above: its top comes in with the margin") << 500.0 << 300.0 << 330.0 << 288.0;
    QTest::newRow("taller than the view: its top") << 0.0 << 400.0 << 900.0 << 388.0;
    QTest::newRow("near the end: no farther than the content") << 0.0 << 960.0 << 995.0 << 700.0;
    QTest::newRow("near the start: no farther than the top") << 300.0 << 5.0 << 30.0 << 0.0;
}

void TestKeyboard::aFocusedControlIsScrolledIntoView()
{
    QFETCH(qreal, contentY);
    QFETCH(qreal, top);
    QFETCH(qreal, bottom);
    QFETCH(qreal, expected);
    QCOMPARE(FocusScroller::scrolledTo(contentY, 300, 1000, top, bottom, 12), expected);
}

// In a window: Return and Enter press the button that has the focus, as
// Space does; a text field keeps its own Return, and a button without the
// focus hears nothing.
void TestKeyboard::returnPressesTheFocusedButton()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Column {
            required property ViewEnvironment environment
            property int first: 0
            property int second: 0
            property int accepted: 0
            property alias button: button
            property alias other: other
            property alias field: field
            property alias check: check
            Button { id: button; text: "First"; onClicked: parent.first++ }
            Button { id: other; text: "Second"; onClicked: parent.second++ }
            TextField { id: field; onAccepted: parent.accepted++ }
            CheckBox { id: check; text: "Check" }
        }
    )");
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
    auto *button = view->property("button").value<QQuickItem *>();
    auto *field = view->property("field").value<QQuickItem *>();
    auto *check = view->property("check").value<QQuickItem *>();

    button->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(harness.window(), Qt::Key_Return);
    QTest::keyClick(harness.window(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(harness.window(), Qt::Key_Space);
    QCOMPARE(view->property("first").toInt(), 3);
    QCOMPARE(view->property("second").toInt(), 0);
    // With a modifier it is not the button's.
    QTest::keyClick(harness.window(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(view->property("first").toInt(), 3);

    field->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(harness.window(), Qt::Key_Return);
    QCOMPARE(view->property("accepted").toInt(), 1);
    QCOMPARE(view->property("first").toInt(), 3);

    check->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(harness.window(), Qt::Key_Return);
    QVERIFY(check->property("checked").toBool());

    QVERIFY(KeyActivation::isActivation(check, Qt::Key_Return, Qt::NoModifier));
    QVERIFY(!KeyActivation::isActivation(button, Qt::Key_Return, Qt::NoModifier));
    QVERIFY(!KeyActivation::isActivation(field, Qt::Key_Return, Qt::NoModifier));
}

// The arrows move the focus through the buttons of their group, and stop
// at its ends: the focus never leaves the group by an arrow.
void TestKeyboard::theArrowsMoveTheFocusWithinTheirGroup()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Column {
            required property ViewEnvironment environment
            Button { objectName: "before"; text: "Before" }
            Column {
                id: group
                ArrowFocusGroup { target: group }
                Button { objectName: "a"; text: "A" }
                Button { objectName: "hidden"; text: "Hidden"; visible: false }
                Button { objectName: "b"; text: "B" }
                Button { objectName: "off"; text: "Off"; enabled: false }
                Button { objectName: "c"; text: "C" }
            }
            Button { objectName: "after"; text: "After" }
        }
    )",
        {}, QSize(300, 320));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
    QQuickWindow *window = harness.window();
    const auto focused = [window] {
        return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
    };
    harness.findItem(u"a"_s)->forceActiveFocus(Qt::TabFocusReason);
    struct Step
    {
        Qt::Key key;
        const char *focus;
    };
    for (const Step &step : { Step { Qt::Key_Down, "b" }, Step { Qt::Key_Down, "c" },
             Step { Qt::Key_Down, "c" }, Step { Qt::Key_Up, "b" }, Step { Qt::Key_Home, "a" },
             Step { Qt::Key_Up, "a" }, Step { Qt::Key_End, "c" } }) {
        QTest::keyClick(window, step.key);
        QCOMPARE(focused(), QString::fromLatin1(step.focus));
        QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    }
    // Outside the group the arrows are not its business.
    harness.findItem(u"before"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(focused(), u"before"_s);
}

void TestKeyboard::aDisabledButtonHandsTheFocusOn_data()
{
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("expected");
    QTest::newRow("enabled again: itself") << QList<bool> { true, true, true } << 1 << 1;
    QTest::newRow("the next after it") << QList<bool> { true, false, true } << 1 << 2;
    QTest::newRow("past disabled ones") << QList<bool> { false, false, false, true } << 0 << 3;
    QTest::newRow("at the end: the one before it") << QList<bool> { true, true, false } << 2 << 1;
    QTest::newRow("none can take it") << QList<bool> { false, false, false } << 1 << -1;
    QTest::newRow("from outside the group: the first") << QList<bool> { false, true } << -1 << 1;
}

void TestKeyboard::aDisabledButtonHandsTheFocusOn()
{
    QFETCH(QList<bool>, enabled);
    QFETCH(int, lost);
    QFETCH(int, expected);
    QCOMPARE(FocusKeeper::successor(enabled, lost), expected);
}

// In a window: the focused button disabled hands the focus on at once; with
// every button disabled the focus comes back to the group as soon as one
// is enabled, unless the user has moved it on meanwhile, and it goes where
// it belongs once every button has followed the change; a ring shows only
// where the keyboard had put the focus.
void TestKeyboard::theFocusStaysInItsGroupWhileEveryButtonIsDisabled()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        FocusScope {
            required property ViewEnvironment environment
            Column {
                Button { objectName: "before"; text: "Before" }
                FocusScope {
                    width: group.width
                    height: group.height
                    Row {
                        id: group
                        FocusKeeper { target: group }
                        Button { objectName: "a"; text: "A" }
                        Button { objectName: "b"; text: "B" }
                        Button { objectName: "c"; text: "C" }
                    }
                }
            }
        }
    )",
        {}, QSize(320, 200));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
    QQuickWindow *window = harness.window();
    const auto focused = [window] {
        return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
    };
    const auto button = [&harness](const char *name) { return harness.findItem(QString::fromLatin1(name)); };

    button("b")->forceActiveFocus(Qt::TabFocusReason);
    button("b")->setEnabled(false);
    QTRY_COMPARE(focused(), u"c"_s);
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());

    // All disabled: nowhere to go until one is enabled again.
    button("a")->setEnabled(false);
    button("c")->setEnabled(false);
    QTest::qWait(20);
    QVERIFY(focused() != u"a"_s && focused() != u"b"_s && focused() != u"c"_s);
    button("b")->setEnabled(true);
    QTRY_COMPARE(focused(), u"b"_s);
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());

    // Moved on meanwhile: the group takes nothing back.
    button("b")->setEnabled(false);
    button("before")->forceActiveFocus(Qt::TabFocusReason);
    button("a")->setEnabled(true);
    QTest::qWait(20);
    QCOMPARE(focused(), u"before"_s);

    // Given by a click, the focus moves on without a ring.
    button("b")->setEnabled(true);
    button("a")->forceActiveFocus(Qt::MouseFocusReason);
    button("a")->setEnabled(false);
    QTRY_COMPARE(focused(), u"b"_s);
    QVERIFY(!window->activeFocusItem()->property("visualFocus").toBool());

    // Enabled one by one within one turn, as a page's bindings enable its
    // buttons: the focus goes where it goes with all of them enabled.
    for (const char *name : { "a", "b", "c" })
        button(name)->setEnabled(true);
    button("c")->forceActiveFocus(Qt::TabFocusReason);
    for (const char *name : { "a", "b", "c" })
        button(name)->setEnabled(false);
    QTest::qWait(20);
    for (const char *name : { "a", "b", "c" })
        button(name)->setEnabled(true);
    QTRY_COMPARE(focused(), u"c"_s);
}

// A screen replaced under the focused button (Scan, gone with its face):
// the focus goes to the control now in its place, ringed where the
// keyboard had put it, not where a click had.
void TestKeyboard::aRemovedButtonHandsTheFocusToTheOneInItsPlace()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Column {
            id: group
            required property ViewEnvironment environment
            property bool scanning: false
            FocusKeeper { target: group }
            Button { objectName: "before"; text: "Before" }
            Loader {
                active: !group.scanning
                sourceComponent: Button { objectName: "scan"; text: "Scan"; onClicked: group.scanning = true }
            }
            Loader {
                active: group.scanning
                sourceComponent: Button { objectName: "stop"; text: "Stop"; onClicked: group.scanning = false }
            }
        }
    )",
        {}, QSize(320, 200));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(harness.window()));
    QQuickWindow *window = harness.window();
    const auto focused = [window] { return window->activeFocusItem(); };

    harness.findItem(u"scan"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(focused() && focused()->objectName() == u"stop"_s);
    QVERIFY(focused()->property("visualFocus").toBool());

    // Pressed with the pointer (the focus elsewhere before): on without a
    // ring.
    harness.settle(50);
    ViewHarness::click(harness.findItem(u"before"_s));
    ViewHarness::click(harness.findItem(u"stop"_s));
    QTRY_VERIFY(focused() && focused()->objectName() == u"scan"_s);
    QVERIFY(!focused()->property("visualFocus").toBool());
}

// A menu opened from a button and closed again: the focus is back on the
// button, ringed as it was.
void TestKeyboard::aClosedMenuGivesTheFocusBackRinged()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Row {
            id: group
            required property ViewEnvironment environment
            FocusKeeper { target: group }
            Button { objectName: "first"; text: "First" }
            Button {
                objectName: "opener"
                text: "Open"
                onClicked: menu.open()
                Menu {
                    id: menu
                    objectName: "menu"
                    MenuItem { text: "One" }
                }
            }
        }
    )",
        {}, QSize(320, 200));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(harness.window()));
    QQuickWindow *window = harness.window();
    QQuickItem *opener = harness.findItem(u"opener"_s);
    QObject *menu = opener->findChild<QObject *>(u"menu"_s);
    QVERIFY(menu);
    opener->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(opener->property("visualFocus").toBool());
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(!opener->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QTRY_VERIFY(opener->hasActiveFocus());
    QTRY_VERIFY(opener->property("visualFocus").toBool());
}

// A group within a group, each with its keeper: for a button of the
// smaller group, its keeper chooses (here the one before it, where the
// larger group's would take the one after the smaller group).
void TestKeyboard::aSmallerGroupDecidesForItsOwnButtons()
{
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Column {
            id: outer
            required property ViewEnvironment environment
            FocusKeeper { target: outer }
            Button { objectName: "top"; text: "Top" }
            Row {
                id: inner
                objectName: "inner"
                FocusKeeper { objectName: "innerKeeper" }
                Button { objectName: "a"; text: "A" }
                Button { objectName: "b"; text: "B" }
                Button { objectName: "c"; text: "C" }
            }
            Button { objectName: "bottom"; text: "Bottom" }
        }
    )",
        {}, QSize(320, 200));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(harness.window()));
    QQuickWindow *window = harness.window();
    // The smaller group's keeper comes second, after the larger one's.
    QQuickItem *inner = harness.findItem(u"inner"_s);
    auto *innerKeeper = inner->findChild<FocusKeeper *>(u"innerKeeper"_s);
    QVERIFY(innerKeeper);
    innerKeeper->setTarget(inner);
    harness.findItem(u"b"_s)->forceActiveFocus(Qt::TabFocusReason);
    harness.findItem(u"b"_s)->setEnabled(false);
    harness.findItem(u"c"_s)->setEnabled(false);
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->objectName() == u"a"_s);
    QTest::qWait(20);
    QCOMPARE(window->activeFocusItem()->objectName(), u"a"_s);
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
}

void TestKeyboard::tabOnTheOneControlItCanReach_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");

    // The control has its focus from the start, not from the keyboard: no
    // ring until Tab gives it the keyboard's reason.
    const Qt::KeyboardModifiers none;
    QTest::addRow("button, Tab") << u"Button { text: \"OK\" }"_s << none << int(Qt::TabFocusReason)
                                 << u"OK"_s;
    QTest::addRow("button, Shift+Tab")
        << u"Button { text: \"OK\" }"_s << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << int(Qt::BacktabFocusReason) << u"OK"_s;
    QTest::addRow("text field, Tab") << u"TextField {}"_s << none << int(Qt::TabFocusReason) << QString();
    // A text area types the Tab, as ever.
    QTest::addRow("text area, Tab") << u"TextArea {}"_s << none << int(Qt::OtherFocusReason) << u"\t"_s;
}

void TestKeyboard::tabOnTheOneControlItCanReach()
{
    QFETCH(QString, control);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, reason);
    QFETCH(QString, text);
    ViewHarness::failOnWarnings();
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    const QString qml = uR"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Item {
            required property ViewEnvironment environment
            property Item control: loneControl
            %1
        }
    )"_s.arg(control.replace(u"{"_s, u"{ id: loneControl; "_s));
    QQuickItem *view = harness.showSource(qml.toUtf8(), {}, QSize(320, 200));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(harness.window()));
    auto *lone = view->property("control").value<QQuickItem *>();
    QVERIFY(lone);
    lone->forceActiveFocus(Qt::OtherFocusReason);
    QCOMPARE(lone->property("focusReason").toInt(), int(Qt::OtherFocusReason));
    QTest::keyClick(harness.window(), Qt::Key_Tab, modifiers);
    QVERIFY(lone->hasActiveFocus());
    QCOMPARE(lone->property("focusReason").toInt(), reason);
    QCOMPARE(lone->property("text").toString(), text);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
