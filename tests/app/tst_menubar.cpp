// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tray icon's manager against a fake tray: one icon however often it is
// set up, dimmed until an amp connects, a click that asks for the panel, and
// the one-time hint at 1.5 s, offered only while a tray is there.
#include "FakeTray.h"
#include "ManualClock.h"
#include "MenuBarManager.h"
#include "TestSettings.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TrayFixture
{
    TestSettings settings;
    ManualClock clock;
    FakeTray tray;
    QSettings store;
    MenuBarManager manager { tray, clock, store };

    bool hasSeenHint() const { return QSettings().value(u"hasSeenMenuBarOnboarding"_s, false).toBool(); }
};

const QString hint
    = u"Ampwright: Click the Ampwright icon in the tray to show or hide the floating tone bar."_s;

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void setUpMakesOneIcon();
    void theIconIsDimmedUntilAnAmpConnects();
    void aClickAsksForThePanel();
    void theHintShowsOnceAfterADelay();
    void theHintIsNotOfferedWithoutATray();
    void theHintIsDroppedWhenTheIconIsGoneByThen_data();
    void theHintIsDroppedWhenTheIconIsGoneByThen();
};

void TestMenuBar::setUpMakesOneIcon()
{
    TrayFixture f;
    QVERIFY(!f.manager.statusItem());
    f.manager.setVisible(true);
    f.manager.setUp();
    f.manager.setUp();
    QCOMPARE(f.tray.created, 1);
    QCOMPARE(f.manager.statusItem(), static_cast<TrayItem *>(f.tray.item));
    f.manager.setVisible(true);
    QVERIFY(f.tray.item->visible);
    f.manager.setVisible(false);
    QVERIFY(!f.tray.item->visible);
}

void TestMenuBar::theIconIsDimmedUntilAnAmpConnects()
{
    TrayFixture f;
    f.manager.setConnected(true);
    f.manager.setConnected(false);
    f.manager.setUp();
    QVERIFY(f.tray.item->dimmed);
    f.manager.setConnected(true);
    QVERIFY(!f.tray.item->dimmed);
    f.manager.setConnected(false);
    QVERIFY(f.tray.item->dimmed);

    // An icon made while connected starts undimmed.
    TrayFixture connected;
    connected.manager.setConnected(true);
    connected.manager.setUp();
    QVERIFY(!connected.tray.item->dimmed);
}

void TestMenuBar::aClickAsksForThePanel()
{
    TrayFixture f;
    QSignalSpy toggles(&f.manager, &MenuBarManager::toggleRequested);
    f.manager.setUp();
    f.tray.item->activated();
    f.tray.item->activated();
    QCOMPARE(toggles.count(), 2);
}

void TestMenuBar::theHintShowsOnceAfterADelay()
{
    TrayFixture f;
    f.manager.setUp();
    f.manager.setVisible(true);
    f.manager.showOnboardingIfNeeded();
    QVERIFY(f.hasSeenHint());
    f.clock.advance(1.4);
    QVERIFY(f.tray.item->messages.isEmpty());
    f.clock.advance(0.2);
    QCOMPARE(f.tray.item->messages, QStringList { hint });

    f.manager.showOnboardingIfNeeded();
    f.clock.advance(5);
    QCOMPARE(f.tray.item->messages.size(), 1);

    // A later run remembers it.
    ManualClock clock;
    FakeTray tray;
    MenuBarManager later(tray, clock, f.store);
    later.setUp();
    later.setVisible(true);
    later.showOnboardingIfNeeded();
    clock.advance(5);
    QVERIFY(tray.item->messages.isEmpty());
}

void TestMenuBar::theHintIsNotOfferedWithoutATray()
{
    TrayFixture f;
    f.tray.available = false;
    // Before set-up there is no icon to name.
    f.manager.showOnboardingIfNeeded();
    f.manager.setUp();
    f.manager.setVisible(true);
    QCOMPARE(f.tray.created, 1);
    f.manager.showOnboardingIfNeeded();
    f.clock.advance(5);
    QVERIFY(f.tray.item->messages.isEmpty());
    // Still to be offered once a tray is there.
    QVERIFY(!f.hasSeenHint());
    f.tray.available = true;
    f.manager.showOnboardingIfNeeded();
    f.clock.advance(1.5);
    QCOMPARE(f.tray.item->messages.size(), 1);
}

void TestMenuBar::theHintIsDroppedWhenTheIconIsGoneByThen_data()
{
    QTest::addColumn<bool>("trayGoes");
    QTest::newRow("icon hidden meanwhile") << false;
    QTest::newRow("tray gone meanwhile") << true;
}

void TestMenuBar::theHintIsDroppedWhenTheIconIsGoneByThen()
{
    QFETCH(bool, trayGoes);
    TrayFixture f;
    f.manager.setUp();
    f.manager.setVisible(true);
    f.manager.showOnboardingIfNeeded();
    f.clock.advance(1.0);
    if (trayGoes)
        f.tray.available = false;
    else
        f.manager.setVisible(false);
    f.clock.advance(1.0);
    QVERIFY(f.tray.item->messages.isEmpty());
    // Offered once: it is not offered again.
    f.tray.available = true;
    f.manager.setVisible(true);
    f.manager.showOnboardingIfNeeded();
    f.clock.advance(2.0);
    QVERIFY(f.tray.item->messages.isEmpty());
}

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
