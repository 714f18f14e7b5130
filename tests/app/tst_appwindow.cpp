// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as the application shows it, against simulated amps and
// the web services' stand-in: the sidebar, the account menu, the tones tab
// with the now-playing bar, the welcome and About sheets, and the test
// host's window.  Fails on any QML warning; grabbed in light and dark.
#include "DesktopIntegration.h"
#include "FloatingPanelController.h"
#include "ObservableSettings.h"
#include "SheetEdge.h"
#include "WindowFixture.h"

#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

class AppWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

    void schemes_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::Light;
        QTest::newRow("dark") << ColorScheme::Dark;
    }

    void ampTabSignedOut_data() { schemes_data(); }
    void ampTabSignedOut()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QCOMPARE(fixture.window()->title(), u"Ampwright"_s);
        QVERIFY(fixture.window()->minimumWidth() == 1120 && fixture.window()->minimumHeight() == 760);
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        const QStringList texts = fixture.texts();
        for (const QString &text : { u"Zozav"_s, u"Tones"_s, u"Sign in"_s, u"No Amp Connected"_s })
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(fixture.app->didConfigureBLE());
        QVERIFY(!fixture.sheetShown(u"welcomeSheet"_s));
        fixture.grab(u"window-amp-signed-out"_s);

        // A click in the sidebar's empty space below its rows chooses
        // nothing, and says nothing on the console.
        QQuickItem *list = fixture.item(u"tabList"_s);
        const QPointF empty = list->mapToScene(QPointF(list->width() / 2, list->height() - 20));
        QTest::mouseClick(fixture.window(), Qt::LeftButton, Qt::NoModifier, empty.toPoint());
        QTest::qWait(50);
        QCOMPARE(fixture.home()->selectedTab(), AppTab::Amp);

        // "Sign In" in the account menu opens the sign-in sheet.
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        QVERIFY(fixture.texts().contains(u"Not signed in"_s));
        QQuickItem *signIn = fixture.item(u"signInItem"_s);
        QVERIFY(signIn && signIn->isEnabled() && signIn->isVisible());
        // Pressed as the menu presses it (a synthetic click this close to
        // the one that opened the menu is sometimes taken for a double click).
        QVERIFY(QMetaObject::invokeMethod(signIn, "clicked"));
        QTRY_VERIFY(fixture.sheetShown(u"loginSheet"_s));
        QTRY_VERIFY(fixture.texts().contains(u"Log In"_s));
        const QString shot = fixture.grab(u"window-signin-sheet"_s);

        // The card is the sheet's frame: the sheet is the card's size, and
        // outside the card's rounded corner the dimmed window shows, not a
        // square band of the sheet's own background.
        QQuickItem *card = fixture.item(u"loginCard"_s);
        QVERIFY(card);
        QTRY_COMPARE(card->opacity(), 1.0);
        const QObject *sheet = fixture.window()->findChild<QObject *>(u"loginSheet"_s);
        QCOMPARE(QSizeF(sheet->property("width").toReal(), sheet->property("height").toReal()), card->size());
        QCOMPARE(fixture.roundedFrameFailure(shot, card), QString());
    }

    void tonesTabSignedInWithTheBar_data() { schemes_data(); }
    void tonesTabSignedInWithTheBar()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.connectAmp());
        ViewHarness::click(fixture.item(u"tabRow1"_s));
        HomeView *home = fixture.home();
        QVERIFY(home);
        QTRY_COMPARE(home->selectedTab(), AppTab::Tones);
        QTRY_VERIFY(fixture.item(u"nowPlayingBar"_s)->property("item").value<QQuickItem *>());
        QVERIFY(fixture.texts().contains(u"Account"_s));
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        QVERIFY(fixture.texts().contains(fixture.standIn.account().fullName));
        QVERIFY(fixture.texts().contains(u"Log Out"_s));
        QVERIFY(fixture.texts().contains(fixture.standIn.account().email));
        fixture.grab(u"window-tones-signed-in-menu"_s);
        // "Log Out" signs out; the label follows.
        QVERIFY(QMetaObject::invokeMethod(fixture.item(u"logOutItem"_s), "clicked"));
        QTRY_VERIFY(!fixture.app->auth().isLoggedIn());
        // The keyring's tokens go before the application does.
        QTRY_VERIFY(fixture.keyring->journal.contains(u"deleteAll"_s));
        QTRY_VERIFY(fixture.texts().contains(u"Sign in"_s));
    }

    // A window maximised over the floating panel at the screen's bottom:
    // the now-playing bar floats clear above the panel, the page bar above
    // the bar, and the bar goes back to rest when the panel hides.
    void theBarFloatsClearOfTheFloatingPanel_data() { schemes_data(); }
    void theBarFloatsClearOfTheFloatingPanel()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.connectAmp());
        ViewHarness::click(fixture.item(u"tabRow1"_s));
        QQuickItem *loader = fixture.item(u"nowPlayingBar"_s);
        QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
        QTRY_VERIFY(fixture.item(u"nextPageButton"_s) && fixture.item(u"nextPageButton"_s)->isVisible());

        fixture.app->toggleFloatingPanelCommand();
        QWindow *panel = fixture.app->desktop().panelController().panel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        const QRect panelFrame = panel->geometry();
        // The window's bottom on the free area's, the column centred over
        // the panel, as a maximised window stands.
        QQuickWindow *window = fixture.window();
        const QRectF column = sceneRect(fixture.item(u"detail"_s));
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        window->setPosition(qRound(panelFrame.center().x() - column.center().x()),
            free.y() + free.height() - window->height());
        const auto onScreen = [window](const QRectF &rect) { return rect.translated(window->position()); };
        const auto barFrame = [&] {
            auto *bar = loader->property("item").value<QQuickItem *>();
            return onScreen(sceneRect(bar).adjusted(12, 0, -12, -8));
        };
        // Where the bar would rest, it would stand under the panel.
        QVERIFY(onScreen(column).bottom() - 8 > panelFrame.top());
        QTRY_VERIFY2(!barFrame().intersects(panelFrame.adjusted(-7, -7, 7, 7)),
            qPrintable(u"the bar at %1, %2 meets the panel"_s.arg(barFrame().x()).arg(barFrame().y())));
        QTRY_VERIFY(barFrame().bottom() < onScreen(column).bottom() - 8);
        for (const QString &button : { u"firstPageButton"_s, u"previousPageButton"_s, u"nextPageButton"_s }) {
            QQuickItem *item = fixture.item(button);
            QVERIFY2(item && item->isVisible(), qPrintable(button));
            QVERIFY2(onScreen(sceneRect(item)).bottom() <= barFrame().top(), qPrintable(button));
        }
        fixture.grab(u"window-bar-over-panel"_s);

        fixture.app->toggleFloatingPanelCommand();
        QTRY_VERIFY(!panel->isVisible());
        QTRY_COMPARE(barFrame().bottom(), onScreen(column).bottom() - 8);
    }

    void accountMenuFollowsTheAppearanceWhileOpen()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show(ColorScheme::Light));
        QTRY_COMPARE(fixture.app->auth().authState().kind(), AuthState::Kind::LoggedOut);
        ViewHarness::click(fixture.item(u"accountButton"_s));
        QTRY_VERIFY(fixture.menuOpened());
        const auto textColour = [&fixture] {
            QQuickItem *signIn = fixture.item(u"signInItem"_s);
            QQuickItem *label = signIn ? signIn->property("contentItem").value<QQuickItem *>() : nullptr;
            return label ? label->property("color").value<QColor>() : QColor();
        };
        Theme &theme = fixture.app->environment().theme();
        QCOMPARE(textColour(), theme.controlColor(u"Text"_s));
        const QColor light = textColour();
        // The desktop turns dark with the menu open: its text turns light.
        theme.setColorScheme(ColorScheme::Dark);
        QTRY_COMPARE(textColour(), theme.controlColor(u"Text"_s));
        QVERIFY(textColour() != light);
        fixture.grab(u"window-account-menu-turned-dark"_s);
    }

    void welcomeAtFirstStart_data() { schemes_data(); }
    void welcomeAtFirstStart()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture(true);
        QVERIFY(fixture.show(scheme));
        QTRY_VERIFY(fixture.texts().contains(u"Thanks for using Ampwright"_s));
        const QString shot = fixture.grab(u"window-welcome"_s);
        QCOMPARE(fixture.roundedFrameFailure(shot, fixture.item(u"welcomeTips"_s)), QString());
        // Closed any way (here Escape), it is never shown again.
        QTest::keyClick(fixture.window(), Qt::Key_Escape);
        QTRY_VERIFY(!fixture.sheetShown(u"welcomeSheet"_s));
        QVERIFY(fixture.app->settings().hasSeenWelcomeTips());
    }

    void aboutCommand_data() { schemes_data(); }
    void aboutCommand()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        fixture.app->showAboutSheet();
        QTRY_VERIFY(fixture.texts().contains(u"Control your Zozav amps from Linux."_s));
        const QString shot = fixture.grab(u"window-about"_s);
        QCOMPARE(fixture.roundedFrameFailure(shot, fixture.item(u"aboutSheetFrame"_s)), QString());
        QCOMPARE(SheetEdge::failure(
                     QImage(shot), fixture.item(u"aboutSheetFrame"_s), scheme == ColorScheme::Light),
            QString());
        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QTRY_VERIFY(!fixture.app->showAbout());
    }

    void shortcutsAndCommands()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        QSignalSpy settingsRequested(fixture.app.get(), &ZozavApp::settingsRequested);
        QSignalSpy toggled(fixture.app.get(), &ZozavApp::toggleFloatingPanel);
        QSignalSpy quit(fixture.app.get(), &ZozavApp::quitRequested);
        int panelToggles = 0;
        fixture.app->setPanelToggle([&] { ++panelToggles; });
        QTest::keyClick(fixture.window(), Qt::Key_Comma, Qt::ControlModifier);
        QTest::keyClick(fixture.window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ViewHarness::click(fixture.item(u"floatingPanelButton"_s));
        ViewHarness::click(fixture.item(u"settingsButton"_s));
        QCOMPARE(settingsRequested.count(), 2);
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(panelToggles, 2);
        QTest::keyClick(fixture.window(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.count(), 1);
    }

    // In a menu, every command's shortcut ends at the same place at the
    // menu's right edge, however long the command's text ("Ctrl+," stood
    // right after "Settings…" while "Ctrl+Q" was at the edge).
    void menuShortcutsLineUpAtTheRight_data() { schemes_data(); }
    void menuShortcutsLineUpAtTheRight()
    {
        QFETCH(ColorScheme, scheme);
        WindowFixture fixture;
        QVERIFY(fixture.show(scheme));
        QQuickItem *title
            = ViewHarness::findItems(fixture.window()->contentItem(), "QQuickMenuBarItem").value(0);
        QVERIFY(title);
        QObject *menu = title->property("menu").value<QObject *>();
        ViewHarness::click(title);
        QTRY_VERIFY(menu->property("opened").toBool());
        const QImage shot(fixture.grab(u"window-application-menu"_s));
        QVERIFY(!shot.isNull());
        const qreal scale = shot.width() / qreal(fixture.window()->width());
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        QList<int> ends;
        for (const QString &name : { u"aboutCommand"_s, u"settingsCommand"_s, u"quitCommand"_s }) {
            QQuickItem *entry = fixture.item(name);
            QVERIFY2(entry, qPrintable(name));
            const QRect row
                = QRectF(sceneRect(entry).topLeft() * scale, sceneRect(entry).size() * scale).toRect();
            const QColor background = shot.pixelColor(row.left() + 2, row.center().y());
            int end = -1;
            for (int x = row.right() - 2; x > row.left() && end < 0; --x) {
                for (int y = row.top() + 2; y < row.bottom() - 1; ++y) {
                    if (distance(shot.pixelColor(x, y), background) > 120) {
                        end = x;
                        break;
                    }
                }
            }
            QVERIFY2(end > row.center().x(), qPrintable(u"%1: its shortcut ends at %2"_s.arg(name).arg(end)));
            ends.append(end);
        }
        const auto [least, most] = std::minmax_element(ends.cbegin(), ends.cend());
        QStringList shown;
        for (const int end : std::as_const(ends))
            shown.append(QString::number(end));
        QVERIFY2(*most - *least <= 2, qPrintable(u"the shortcuts end at "_s + shown.join(u", "_s)));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // Each menu of the menu bar is wide enough for its commands, shortcuts
    // included: no command is cut short ("Quit Ampwright…" would read as
    // a command that asks something first).
    void menuBarCommandsFitTheirMenus()
    {
        WindowFixture fixture;
        QVERIFY(fixture.show());
        const QList<QQuickItem *> titles
            = ViewHarness::findItems(fixture.window()->contentItem(), "QQuickMenuBarItem");
        QCOMPARE(titles.size(), 2);
        for (QQuickItem *title : titles) {
            QObject *menu = title->property("menu").value<QObject *>();
            QVERIFY(menu);
            ViewHarness::click(title);
            QTRY_VERIFY(menu->property("opened").toBool());
            const int count = menu->property("count").toInt();
            QVERIFY(count > 0);
            int commands = 0;
            for (int i = 0; i < count; ++i) {
                QQuickItem *entry = nullptr;
                QVERIFY(QMetaObject::invokeMethod(
                    menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i)));
                if (!entry || !entry->inherits("QQuickMenuItem"))
                    continue;
                ++commands;
                const QString text = entry->property("text").toString();
                const auto *content = entry->property("contentItem").value<QQuickItem *>();
                QVERIFY(content);
                const double needed = entry->property("leftPadding").toDouble() + content->implicitWidth()
                    + entry->property("rightPadding").toDouble();
                QVERIFY2(needed <= entry->width() + 0.5,
                    qPrintable(u"%1: needs %2 px, has %3"_s.arg(text).arg(needed).arg(entry->width())));
            }
            QVERIFY(commands > 0);
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
    }
};

QTEST_MAIN(AppWindowTest)
#include "tst_appwindow.moc"
