// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application as a user meets it, through its main window: the first
// start, the amp, the board and its save, the saved tones, the sign-in, the
// tone library and a tone played from it.  Every step checks what a person
// would see and what the simulated amp or the services received, and is
// grabbed in light and dark.
#include "AmpToneModel.h"
#include "AppTab.h"
#include "AuthClient.h"
#include "HomeView.h"
#include "ObservableSettings.h"
#include "RecentTones.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "StandInToneLibrary.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "ZozavBLEManager.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A value of the board's slot.
float boardParameter(const SimulatedApp &sim, int slot, int index)
{
    const QList<AmpToneEffectSlot> &chain = sim.app().ble().ampToneModel()->effectSlots();
    return slot < chain.size() && index < chain[slot].params.size() ? chain[slot].params[index] : NAN;
}

// Presses a slider at a fraction of its track and lets it go: the value
// jumps there, as a click on the track does.
bool pressSliderAt(QQuickItem *slider, double fraction)
{
    if (!SimulatedApp::isShown(slider) || !slider->isEnabled())
        return false;
    const QPointF point = slider->mapToScene(QPointF(slider->width() * fraction, slider->height() / 2));
    QTest::mousePress(slider->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
    QTest::qWait(50);
    QTest::mouseRelease(slider->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
    return true;
}

// The grid's card of the ToneShare tone of that name (the item that holds
// its info button), when shown.
QQuickItem *cloudCard(const SimulatedApp &sim, const QString &name)
{
    for (QQuickItem *info : sim.findItems(u"toneCardInfo"_s)) {
        QQuickItem *card = info->parentItem();
        const QQuickItem *label = SimulatedApp::findItemIn(card, u"toneCardName"_s);
        if (label && label->property("text").toString() == name && SimulatedApp::isShown(card))
            return card;
    }
    return nullptr;
}

// The names on the shown ToneShare cards, in the grid's order.
QStringList cloudCardNames(const SimulatedApp &sim)
{
    QStringList names;
    for (const QQuickItem *label : sim.findItems(u"toneCardName"_s)) {
        if (SimulatedApp::isShown(label))
            names.append(label->property("text").toString());
    }
    return names;
}

// The store holds what the service lists for that page of Browse (or of
// the search), and the grid's shown cards (the rows in view) are its first
// tones, in order.
bool showsPage(
    const SimulatedApp &sim, int page, ToneShareStandIn::Route route = ToneShareStandIn::Route::Tones)
{
    const QStringList expected = sim.serviceListing(int(route), page);
    QStringList held;
    for (const CloudTone &tone : sim.app().environment().tonesStore().tones())
        held.append(tone.name);
    const QStringList shown = cloudCardNames(sim);
    return !expected.isEmpty() && held == expected && !shown.isEmpty()
        && shown == expected.mid(0, shown.size());
}

StandInTone libraryTone(const SimulatedApp &sim, const QString &name)
{
    for (const StandInTone &tone : sim.standIn()->library().tones()) {
        if (tone.name == name)
            return tone;
    }
    return {};
}

bool signInThroughTheWindow(SimulatedApp &sim)
{
    return sim.signIn(
        [&sim] {
            if (!sim.showsText(u"Not signed in"_s))
                return false;
            sim.grab(u"account-menu"_s);
            return true;
        },
        [&sim] {
            sim.grab(u"sign-in-sheet"_s);
            return true;
        });
}

// The cloud drawer has finished sliding in (or out), and so has the
// now-playing bar that moves with it, when it shows.
bool drawerSettled(SimulatedApp &sim, bool open)
{
    QQuickItem *drawer = sim.findItem(u"cloudDrawerHost"_s);
    if (!drawer || drawer->property("pushedOut").toReal() != (open ? 0 : drawer->width()))
        return false;
    QQuickItem *bar = sim.findItem(u"nowPlayingBar"_s);
    return !bar || bar->property("trailingInset").toReal() == (open ? drawer->width() : 0);
}

bool openTonesTab(SimulatedApp &sim)
{
    return sim.click(u"tabRow1"_s)
        && sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; });
}

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    void firstStartShowsTheTipsThenTheAmpTab()
    {
        SimulatedApp sim;
        QVERIFY(sim.start());
        QVERIFY(sim.waitForText(u"Thanks for using Ampwright"_s));
        QVERIFY(sim.showsText(u"A few tips before you get started"_s));
        sim.grab(u"01-welcome"_s);

        QVERIFY(sim.click(u"getStartedButton"_s));
        QTRY_VERIFY(!sim.homeView()->showWelcomeTips());
        QVERIFY(sim.app().settings().hasSeenWelcomeTips());
        QCOMPARE(sim.homeView()->selectedTab(), AppTab::Amp);
        QVERIFY(sim.waitForText(u"No Amp Connected"_s));
        QVERIFY(sim.waitForItem(u"scanButton"_s));
        QTRY_COMPARE(sim.app().auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(sim.showsText(u"Sign in"_s));
        sim.grab(u"02-amp-tab"_s);

        // Scan: the three simulated amps, the Zozav 40 among them.
        QVERIFY(sim.click(u"scanButton"_s));
        QVERIFY(sim.foundAmpRow(u"Zozav 40"_s));
        for (const QString &amp : { u"Zozav 40"_s, u"Zozav 2"_s, u"Zozav GO"_s, u"Stop Scanning"_s })
            QVERIFY2(sim.showsText(amp), qPrintable(amp));
        QVERIFY(sim.central().isScanning());
        sim.grab(u"03-scan-found"_s);

        // Connect: the steps while the link opens, then the board.
        QVERIFY(SimulatedApp::click(sim.foundAmpRow(u"Zozav 40"_s)));
        QVERIFY(sim.waitForText(u"Connecting to Zozav 40"_s));
        QVERIFY(sim.showsText(u"Bluetooth connected"_s));
        QVERIFY(sim.showsText(u"Amp responded"_s));
        QVERIFY(sim.showsText(u"Loading tone"_s));
        sim.grab(u"04-connecting"_s);

        ZozavBLEManager *ble = &sim.app().ble();
        QVERIFY(sim.waitFor([ble] { return ble->state().amp == AmpViewState::Loaded; }, 10000));
        QVERIFY(sim.central().isConnectionOpen(QLatin1String(SimulatedApp::zozav40Id)));
        QVERIFY(!sim.central().isScanning());
        // The board shows the amp's own tone: its name and its effects.
        QVERIFY(sim.waitForText(u"40 Lead"_s));
        QVERIFY(sim.waitForItem(u"slotCard0"_s));
        const QStringList texts = sim.texts();
        for (const QString &effect : { u"Clone Drive"_s, u"American High Gain"_s, u"Vintage Delay"_s })
            QVERIFY2(
                texts.contains(effect), qPrintable(effect + u" is not on the board: "_s + texts.join(u", ")));
        QVERIFY(!sim.showsText(u"No Amp Connected"_s));
        sim.grab(u"05-board"_s);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
    }

    void editOnTheBoardSaveAndFindItInMyTones()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(sim.connectZozav40());
        const QString drive = u"KlonCentaurSilver"_s;
        const QString delay = u"VintageDelay"_s;
        QCOMPARE(sim.ampEffect(delay)->active, true);

        // Open the drive's card and press its first slider near the left.
        QQuickItem *card = sim.waitForItem(u"slotCard2"_s);
        QVERIFY(card);
        QVERIFY(SimulatedApp::click(SimulatedApp::findItemIn(card, u"slotHeader"_s)));
        QQuickItem *slider = nullptr;
        QVERIFY(sim.waitFor([&] {
            slider = SimulatedApp::findItemIn(card, u"parameterSlider0"_s);
            return SimulatedApp::isShown(slider);
        }));
        const float before = sim.ampParameter(drive, 0);
        sim.grab(u"00-card-open"_s);
        QVERIFY(pressSliderAt(slider, 0.2));
        // The amp receives the value the board shows.
        QVERIFY(sim.waitFor([&] { return std::abs(sim.ampParameter(drive, 0) - before) > 0.1f; }));
        QVERIFY(std::abs(sim.ampParameter(drive, 0) - boardParameter(sim, 2, 0)) < 0.01f);
        QVERIFY(sim.waitForItem(u"saveHint"_s));
        sim.grab(u"01-slider-moved"_s);

        // Switch the delay off from its card's pill.
        QQuickItem *delayCard = sim.findItem(u"slotCard5"_s);
        QVERIFY(sim.click(SimulatedApp::findItemIn(delayCard, u"onOffPill"_s)));
        QVERIFY(sim.waitFor([&] { return !sim.ampEffect(delay)->active; }));
        QVERIFY(!sim.app().ble().ampToneModel()->effectSlots().at(5).active);
        sim.grab(u"02-effect-off"_s);

        // The save shortcut keeps the tone under the amp's name; nothing asks
        // for a new one.
        UserToneStore *saved = &sim.app().userToneStore();
        QVERIFY(saved->allTones().isEmpty());
        sim.keyClick(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(sim.waitFor([saved] { return saved->allTones().size() == 1; }));
        QCOMPARE(saved->allTones().constFirst().name, u"40 Lead"_s);
        QVERIFY(!SimulatedApp::isShown(sim.findItem(u"toneNameField"_s)));
        QVERIFY(sim.waitFor([&] { return !SimulatedApp::isShown(sim.findItem(u"saveHint"_s)); }));
        sim.grab(u"03-saved"_s);

        // The Tones tab's My Tones lists it.
        QVERIFY(sim.click(u"tabRow1"_s));
        QTRY_COMPARE(sim.homeView()->selectedTab(), AppTab::Tones);
        QVERIFY(sim.click(u"sourceSegment2"_s));
        QTRY_COMPARE(sim.app().environment().tonesStore().source(), ToneSource(ToneSource::MyTones));
        QQuickItem *name = sim.waitForItem(u"userToneName"_s);
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), u"40 Lead"_s);
        sim.grab(u"04-my-tones"_s);
    }

    void signInBrowseSearchAndLike()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        AuthClient *auth = &sim.app().auth();
        QTRY_COMPARE(auth->authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(signInThroughTheWindow(sim));
        // The account area and its menu name the account.
        QVERIFY(sim.waitForText(u"Account"_s));
        QCOMPARE(sim.homeView()->accountName(), sim.standIn()->account().fullName);
        sim.grab(u"01-signed-in"_s);

        // Browse, page 1: the library's twenty newest tones.
        QVERIFY(openTonesTab(sim));
        TonesStore *store = &sim.app().environment().tonesStore();
        QCOMPARE(store->source(), ToneSource(ToneSource::Browse));
        QVERIFY2(sim.waitFor([&] { return showsPage(sim, 1); }, 10000),
            qPrintable(cloudCardNames(sim).join(u", "_s)));
        QCOMPARE(store->tones().size(), 20);
        QVERIFY(sim.waitForItem(u"pageLabel"_s));
        const QStringList firstPage = sim.serviceListing(int(ToneShareStandIn::Route::Tones), 1);
        const QString firstPageLabel = sim.findItem(u"pageLabel"_s)->property("text").toString();
        sim.grab(u"02-browse-page-1"_s);

        // Page 2: the next twenty; the label moves on.
        QVERIFY(sim.click(u"nextPageButton"_s));
        QVERIFY2(sim.waitFor([&] { return showsPage(sim, 2); }, 10000),
            qPrintable(cloudCardNames(sim).join(u", "_s)));
        QCOMPARE(store->tones().size(), 20);
        QVERIFY(sim.findItem(u"pageLabel"_s)->property("text").toString() != firstPageLabel);
        for (const QString &name : sim.serviceListing(int(ToneShareStandIn::Route::Tones), 2))
            QVERIFY2(!firstPage.contains(name), qPrintable(name));
        sim.grab(u"03-browse-page-2"_s);

        // A search by a tone's name finds it, and only what matches.
        const StandInTone wanted = sim.standIn()->library().tones().at(7);
        const QString word = wanted.name.section(u' ', 1);
        QVERIFY(sim.typeInto(u"searchField"_s, word));
        QVERIFY2(sim.waitFor([&] { return cloudCardNames(sim).contains(wanted.name); }, 10000),
            qPrintable(cloudCardNames(sim).join(u", "_s)));
        QCOMPARE(store->searchText(), word);
        QVERIFY(sim.waitFor([&] { return showsPage(sim, 1, ToneShareStandIn::Route::SearchTones); }));
        for (const QString &name : cloudCardNames(sim)) {
            const StandInTone tone = libraryTone(sim, name);
            QVERIFY2(tone.name.contains(word, Qt::CaseInsensitive)
                    || tone.description.contains(word, Qt::CaseInsensitive)
                    || tone.creator.fullName.contains(word, Qt::CaseInsensitive)
                    || tone.tags.contains(word, Qt::CaseInsensitive),
                qPrintable(name));
        }
        sim.grab(u"04-search"_s);

        // Cleared, the listing comes back; a like shows on the card at once,
        // while the service is still answering, and the service keeps it.
        QVERIFY(sim.click(u"clearSearch"_s));
        QVERIFY(sim.waitFor([&] { return showsPage(sim, 1); }, 10000));
        const StandInTone liked = libraryTone(sim, cloudCardNames(sim).value(0));
        QVERIFY(!sim.standIn()->isLiked(liked.id));
        sim.standIn()->setFault(ToneShareStandIn::Route::Like, ToneShareStandIn::Fault::delayed(4.0));
        QQuickItem *card = cloudCard(sim, liked.name);
        QVERIFY(card);
        QVERIFY(!card->property("viewModel").value<QObject *>()->property("liked").toBool());
        QVERIFY(SimulatedApp::click(SimulatedApp::findItemIn(card, u"toneCardLike"_s)));
        QVERIFY(sim.waitFor(
            [&] {
                QQuickItem *now = cloudCard(sim, liked.name);
                return now && now->property("viewModel").value<QObject *>()->property("liked").toBool();
            },
            3000));
        // The service has not answered yet: the request is on its way or its
        // reply is held.
        const auto likeRequests = [&] {
            int count = 0;
            for (const ToneShareStandIn::JournalEntry &entry : sim.standIn()->journal())
                count += entry.route == ToneShareStandIn::Route::Like ? 1 : 0;
            return count;
        };
        QVERIFY(sim.standIn()->heldReplies() == 1 || likeRequests() == 0);
        sim.grab(u"05-liked"_s);
        QVERIFY(sim.waitFor(
            [&] { return sim.standIn()->isLiked(liked.id) && sim.standIn()->heldReplies() == 0; }, 10000));
        QCOMPARE(likeRequests(), 1);
        sim.standIn()->clearFaults();
        QVERIFY(
            cloudCard(sim, liked.name)->property("viewModel").value<QObject *>()->property("liked").toBool());
    }

    void playAToneFromTheCloudDrawer()
    {
        SimulatedApp sim(SimulatedApp::afterFirstStart());
        QVERIFY(sim.start());
        QVERIFY(sim.connectZozav40());
        QTRY_COMPARE(sim.app().auth().authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(signInThroughTheWindow(sim));
        QVERIFY(openTonesTab(sim));
        QVERIFY(sim.waitFor([&] { return showsPage(sim, 1); }, 10000));

        // The info button shows under the pointer and opens the drawer.
        const StandInTone tone = libraryTone(sim, cloudCardNames(sim).value(2));
        QQuickItem *card = cloudCard(sim, tone.name);
        QVERIFY(SimulatedApp::hover(card));
        QVERIFY(sim.click(SimulatedApp::findItemIn(card, u"toneCardInfo"_s)));
        QVERIFY(sim.waitForItem(u"playTone"_s));
        QVERIFY(sim.waitForText(tone.description));
        // The drawer has slid in, and the now-playing bar keeps to the area
        // left of it, clear of its tags and info.
        QVERIFY(sim.waitFor([&] { return drawerSettled(sim, true); }));
        QQuickItem *drawer = sim.findItem(u"cloudDrawerHost"_s);
        {
            QQuickItem *bar = sim.findItem(u"nowPlayingBar"_s);
            QVERIFY(bar && bar->isVisible());
            const QRectF barRect = bar->mapRectToScene(bar->boundingRect());
            const QRectF drawerRect = drawer->mapRectToScene(drawer->boundingRect());
            QVERIFY2(barRect.right() <= drawerRect.left(),
                qPrintable(
                    u"bar ends at %1, drawer starts at %2"_s.arg(barRect.right()).arg(drawerRect.left())));
        }
        sim.grab(u"01-drawer"_s);

        // Play Tone: the amp holds the tone, the board names it.
        QVERIFY(sim.click(u"playTone"_s));
        QVERIFY2(sim.waitFor([&] { return sim.amp().currentTone().meta.name == tone.name; }, 15000),
            qPrintable(sim.amp().currentTone().meta.name));
        ZozavBLEManager *ble = &sim.app().ble();
        QVERIFY(sim.waitFor([&] { return ble->ampToneModel()->toneName() == tone.name; }, 10000));
        QStringList chain;
        for (const ZozavTonePayload::Effect &effect : sim.amp().currentTone().sigpath)
            chain.append(effect.dspId);
        QCOMPARE(chain, tone.chain);
        QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));

        // Recent lists it first; the now-playing bar shows it.
        QVERIFY(sim.waitFor([&] {
            const QList<ToneReference> &recent = sim.app().recentTones().items();
            return !recent.isEmpty() && recent.constFirst().id == u"cloud-"_s + tone.id;
        }));
        QQuickItem *bar = sim.waitForItem(u"nowPlayingBar"_s);
        QVERIFY(bar);
        QVERIFY(sim.waitFor([&] { return ViewHarness::visibleTexts(bar).contains(tone.name); }));
        sim.grab(u"02-playing"_s);

        QVERIFY(sim.click(u"drawerCloseButton"_s));
        QVERIFY(sim.click(u"sourceSegment3"_s));
        QVERIFY(sim.waitFor([&] { return cloudCardNames(sim) == QStringList { tone.name }; }, 5000));
        QVERIFY(sim.waitFor([&] { return drawerSettled(sim, false); }));
        sim.grab(u"03-recent"_s);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_journey.moc"
