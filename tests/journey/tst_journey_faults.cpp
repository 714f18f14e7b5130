// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application as a user meets it when something goes wrong between its
// parts: the tone library answering a listing with a server error and then
// recovering, the amp's link dropping in the middle of a tone send, and a
// damaged record among the saved tones.  Each road checks what a person
// would see, what the amp and the services hold afterwards, and that
// nothing saved is lost; each fault state is grabbed in light and dark.
#include "AmpToneModel.h"
#include "AppTab.h"
#include "AuthClient.h"
#include "ChainSlotList.h"
#include "DesktopIntegration.h"
#include "FloatingPanelController.h"
#include "FloatingPanelView.h"
#include "HomeView.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "RecentTones.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// Opens the Tones tab on a source (0 Browse, 1 Favorites, 2 My Tones, 3 Recent).
bool openTones(SimulatedApp &sim, int segment)
{
    if (!sim.click(u"tabRow1"_s)
        || !sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; }))
        return false;
    return sim.click(u"sourceSegment%1"_s.arg(segment));
}

// The names on the shown cards of one kind ("toneCardName" for the library,
// "userToneName" for saved tones), in tree order.
QStringList shownNames(const SimulatedApp &sim, const QString &objectName)
{
    QStringList names;
    for (QQuickItem *item : sim.findItems(objectName)) {
        if (SimulatedApp::isShown(item))
            names.append(item->property("text").toString());
    }
    return names;
}

// The card of the saved tone of that name, or null.
QQuickItem *userToneCard(const SimulatedApp &sim, const QString &name)
{
    for (QQuickItem *item : sim.findItems(u"userToneName"_s)) {
        if (SimulatedApp::isShown(item) && item->property("text").toString() == name)
            return item;
    }
    return nullptr;
}

// Texts on screen that speak of a failure.
QStringList failureTexts(const SimulatedApp &sim, QQuickWindow *in = nullptr)
{
    static const QRegularExpression failure(
        u"fail|error|could not|couldn't|unable"_s, QRegularExpression::CaseInsensitiveOption);
    return sim.texts(in).filter(failure);
}

// The content service's answer when it is down.
Fault serverError()
{
    return Fault::withStatus(500, "{\"message\":\"internal error\"}", "application/json");
}

// The page numbers of the listing requests the stand-in received, in order.
QStringList listingRequests(const ToneShareStandIn &standIn)
{
    QStringList pages;
    for (const ToneShareStandIn::JournalEntry &entry : standIn.journal()) {
        if (entry.route == Route::Tones)
            pages.append(entry.request.queryValue(u"page"_s).value_or(QString()));
    }
    return pages;
}

// The chain as "dspId on|off", the amp's and the board's.
QStringList chainOf(const ZozavTonePayload &tone)
{
    QStringList chain;
    for (const ZozavTonePayload::Effect &effect : tone.sigpath)
        chain.append(effect.dspId + (effect.active ? u" on"_s : u" off"_s));
    return chain;
}

QStringList chainOf(const QList<AmpToneEffectSlot> &chainSlots)
{
    QStringList chain;
    for (const AmpToneEffectSlot &slot : chainSlots)
        chain.append(slot.dspId + (slot.active ? u" on"_s : u" off"_s));
    return chain;
}

QStringList chainOf(const ChainSlotList &toggles)
{
    QStringList chain;
    for (int row = 0; row < toggles.rowCount(); ++row) {
        const QModelIndex index = toggles.index(row);
        chain.append(toggles.data(index, ChainSlotList::DspIdRole).toString()
            + (toggles.data(index, ChainSlotList::ActiveRole).toBool() ? u" on"_s : u" off"_s));
    }
    return chain;
}

FloatingPanelView *panelModel(const SimulatedApp &sim)
{
    QQuickItem *view = sim.app().desktop().panelController().panelView();
    return view ? view->property("viewModel").value<FloatingPanelView *>() : nullptr;
}

// A tone of the Zozav 40 that differs from the one it plays: another name,
// its delay switched off and its drive's first value changed.
ZozavTonePayload otherTone(const QString &name)
{
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    tone.meta.name = name;
    for (ZozavTonePayload::Effect &effect : tone.sigpath) {
        if (effect.dspId == u"VintageDelay"_s)
            effect.active = false;
        if (effect.dspId == u"KlonCentaurSilver"_s && !effect.params.isEmpty())
            effect.params.first().value = 0.15;
    }
    return tone;
}

// Every row of the saved tones' table as "id|name|payload in hex", read
// with SQLite directly.
QStringList rowsOf(const QString &path)
{
    const QString connection = u"journey.faults.rows"_s;
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(u"SELECT id, name, payloadJSON FROM UserTone ORDER BY id"_s)) {
                while (query.next())
                    rows.append(query.value(0).toString() + u'|' + query.value(1).toString() + u'|'
                        + QString::fromLatin1(query.value(2).toByteArray().toHex()));
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

bool runSql(const QString &path, const QStringList &statements)
{
    const QString connection = u"journey.faults.write"_s;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning().noquote() << statement << query.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

class JourneyFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    void listingErrorThenRetryBringsThePage();
    void nextPageErrorKeepsThePageShown();
    void linkDropsDuringAToneSend_data();
    void linkDropsDuringAToneSend();
    void damagedSavedToneLeavesTheOthers();
};

void JourneyFaultsTest::listingErrorThenRetryBringsThePage()
{
    SimulatedApp sim(SimulatedApp::afterFirstStart());
    QVERIFY(sim.start());
    ToneShareStandIn &standIn = *sim.standIn();
    standIn.setFault(Route::Tones, serverError());
    QVERIFY(sim.signIn());
    QVERIFY(openTones(sim, 0));
    TonesStore *store = &sim.app().environment().tonesStore();

    // The error state: its title, what went wrong, and Retry.
    QVERIFY(sim.waitForText(u"Failed to Load"_s, 10000));
    QVERIFY(store->hasError());
    QQuickItem *description = sim.waitForItem(u"panelDescription"_s);
    QVERIFY(description);
    QCOMPARE(description->property("text").toString(), *store->error());
    QVERIFY(!store->error()->isEmpty());
    QVERIFY(sim.waitForItem(u"retryButton"_s));
    QVERIFY(shownNames(sim, u"toneCardName"_s).isEmpty());
    sim.grab(u"01-listing-failed"_s);

    // Still failing: Retry asks again and the error stays.
    const qsizetype asked = listingRequests(standIn).size();
    QVERIFY(sim.click(u"retryButton"_s));
    QVERIFY(sim.waitFor([&] { return listingRequests(standIn).size() == asked + 1; }));
    QVERIFY(sim.waitFor([&] { return !store->isLoading(); }));
    QVERIFY(sim.waitForText(u"Failed to Load"_s));
    QVERIFY(sim.waitForItem(u"retryButton"_s));

    // The service recovers: Retry brings the first page.
    standIn.clearFault(Route::Tones);
    const qsizetype askedBeforeRecovery = listingRequests(standIn).size();
    QVERIFY(sim.click(u"retryButton"_s));
    QVERIFY(sim.waitFor([&] { return !shownNames(sim, u"toneCardName"_s).isEmpty(); }, 10000));
    QVERIFY(!sim.showsText(u"Failed to Load"_s));
    QVERIFY(!store->hasError());
    QCOMPARE(store->page(), 1);
    QCOMPARE(shownNames(sim, u"toneCardName"_s).constFirst(), store->tones().constFirst().name);
    QVERIFY(!SimulatedApp::isShown(sim.findItem(u"retryButton"_s)));
    QCOMPARE(listingRequests(standIn).value(askedBeforeRecovery), u"1"_s);
    sim.grab(u"02-after-retry"_s);
}

void JourneyFaultsTest::nextPageErrorKeepsThePageShown()
{
    SimulatedApp sim(SimulatedApp::afterFirstStart());
    QVERIFY(sim.start());
    ToneShareStandIn &standIn = *sim.standIn();
    standIn.setLibrarySize(100);
    QVERIFY(sim.signIn());
    QVERIFY(openTones(sim, 0));
    TonesStore *store = &sim.app().environment().tonesStore();
    const auto requestsFor = [&](int page) { return listingRequests(standIn).count(QString::number(page)); };

    // Page 1 shows and page 2 is fetched ahead; from then on the service
    // fails.  Page 2 comes from what was fetched ahead; fetching page 3
    // ahead fails unseen.
    QVERIFY(sim.waitFor([&] { return shownNames(sim, u"toneCardName"_s).size() >= 4; }, 10000));
    QVERIFY(sim.waitFor([&] { return requestsFor(2) == 1 && !store->isLoading(); }));
    const QStringList firstPage = shownNames(sim, u"toneCardName"_s);
    standIn.setFault(Route::Tones, serverError());
    QVERIFY(sim.click(u"nextPageButton"_s));
    QVERIFY(sim.waitFor([&] { return store->page() == 2 && requestsFor(3) == 1 && !store->isLoading(); }));
    SimulatedApp::settle();
    QVERIFY(!store->hasError());
    const QStringList secondPage = shownNames(sim, u"toneCardName"_s);
    QVERIFY(!secondPage.isEmpty() && secondPage != firstPage);

    // Page 3 fails: the tones shown stay, with no error over them, and the
    // buttons work again.
    QVERIFY(sim.click(u"nextPageButton"_s));
    QVERIFY(sim.waitFor([&] { return requestsFor(3) == 2 && !store->isLoading(); }));
    SimulatedApp::settle();
    QVERIFY(store->hasError());
    QCOMPARE(store->page(), 2);
    QCOMPARE(shownNames(sim, u"toneCardName"_s), secondPage);
    QVERIFY(!sim.showsText(u"Failed to Load"_s));
    QVERIFY(sim.showsText(u"Page 2"_s));
    sim.grab(u"01-next-page-failed"_s);

    // The service recovers: Next brings page 3.
    standIn.clearFault(Route::Tones);
    QVERIFY(sim.click(u"nextPageButton"_s));
    QVERIFY(sim.waitFor([&] { return store->page() == 3 && !store->isLoading(); }, 10000));
    QVERIFY(!store->hasError());
    QVERIFY(sim.waitFor(
        [&] { return shownNames(sim, u"toneCardName"_s).value(0) == store->tones().value(0).name; }));
    for (const QString &earlier : firstPage + secondPage)
        QVERIFY2(!shownNames(sim, u"toneCardName"_s).contains(earlier), qPrintable(earlier));
    QVERIFY(sim.waitForText(u"Page 3"_s));
    sim.grab(u"02-next-page-after-recovery"_s);
}

void JourneyFaultsTest::linkDropsDuringAToneSend_data()
{
    // Where the send is when the link goes: before the amp has the whole
    // tone (it keeps the one it plays), or after it switched to the new
    // tone but before its acknowledgement arrived.
    QTest::addColumn<bool>("afterTheSwitch");
    QTest::newRow("while writing") << false;
    QTest::newRow("after the switch") << true;
}

void JourneyFaultsTest::linkDropsDuringAToneSend()
{
    QFETCH(bool, afterTheSwitch);
    SimulatedApp sim(SimulatedApp::afterFirstStart());
    QVERIFY(sim.start());
    QVERIFY(sim.connectZozav40());
    ZozavBLEManager *ble = &sim.app().ble();
    SimulatedAmp &amp = sim.amp();
    const QString ampId = QLatin1String(SimulatedApp::zozav40Id);
    const ZozavTonePayload playing = amp.currentTone();

    // A saved tone that differs from the amp's.
    const QString name = u"Sunday Crunch"_s;
    Result<UserTone> created
        = UserTone::create(name, otherTone(name), u"AmericanHighGain"_s, sim.app().clock());
    QVERIFY(created);
    const UserTone saved = *created;
    QVERIFY(sim.app().userToneStore().insert(saved));
    const QList<UserTone> savedBefore = sim.app().userToneStore().allTones();

    // The floating panel shows the amp's tone.
    sim.keyClick(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FloatingPanelController &panel = sim.app().desktop().panelController();
    QVERIFY(sim.waitFor([&] { return panel.isShown(); }));
    FloatingPanelView *panelView = panelModel(sim);
    QVERIFY(panelView);
    QTRY_COMPARE(panelView->display()->name(), playing.meta.name);

    QVERIFY(openTones(sim, 2));
    QVERIFY(sim.waitFor([&] { return userToneCard(sim, name); }));

    // The link breaks in the middle of the send.
    amp.clearRecords();
    bool dropped = false;
    QMetaObject::Connection watch;
    if (afterTheSwitch) {
        // The amp takes its time to acknowledge, so the switch is seen first.
        amp.behaviour().responseDelay = 0.5;
    } else {
        watch = QObject::connect(ble, &ZozavBLEManager::stateChanged, ble, [&] {
            if (!dropped && ble->state().transfer.isSending()) {
                dropped = true;
                sim.central().disconnectUnexpectedly(ampId);
            }
        });
    }
    QVERIFY(SimulatedApp::click(userToneCard(sim, name)));
    if (afterTheSwitch) {
        QVERIFY(sim.waitFor([&] { return amp.currentTone().meta.name == name; }));
        QVERIFY(ble->state().transfer.isAwaitingPresetAck());
        sim.central().disconnectUnexpectedly(ampId);
        amp.behaviour().responseDelay = 0;
        dropped = true;
    }
    QObject::disconnect(watch);
    QVERIFY(dropped);
    // Slow the way back a little, so the reconnection can be seen.
    sim.central().setConnectDelay(0.8);
    QVERIFY(sim.waitFor([&] { return !ble->state().connection.isConnected(); }));
    QVERIFY(sim.waitFor([&] { return ble->state().transfer.isIdle(); }));
    // The send is dropped without a word: no error, on screen or kept.
    QCOMPARE(ble->lastErrorText(), QString());
    QVERIFY2(failureTexts(sim).isEmpty(), qPrintable(failureTexts(sim).join(u"; "_s)));
    // Recent already lists the tone.
    QVERIFY(!sim.app().recentTones().items().isEmpty());
    QCOMPARE(sim.app().recentTones().items().constFirst().userToneId, std::optional(saved.id));
    sim.grab(u"01-link-dropped"_s);

    // The manager reconnects on its own and reads the tone back.
    QVERIFY(sim.waitFor(
        [&] { return ble->state().connection.isConnected() && ble->state().amp == AmpViewState::Loaded; },
        10000));
    sim.central().setConnectDelay(0);
    QCOMPARE(ble->lastErrorText(), QString());
    const ZozavTonePayload held = amp.currentTone();
    QCOMPARE(held.meta.name, afterTheSwitch ? name : playing.meta.name);
    QCOMPARE(chainOf(held), chainOf(afterTheSwitch ? otherTone(name) : playing));

    // Board, panel and amp agree.
    AmpToneModel *board = ble->ampToneModel();
    QTRY_COMPARE(board->toneName(), held.meta.name);
    QCOMPARE(chainOf(board->effectSlots()), chainOf(held));
    QTRY_COMPARE(panelView->display()->name(), held.meta.name);
    QCOMPARE(chainOf(*panelView->effects()), chainOf(held));
    QVERIFY(panelView->isConnected());

    // Recent still lists the tone; nothing saved changed.
    QCOMPARE(sim.app().recentTones().items().constFirst().userToneId, std::optional(saved.id));
    QCOMPARE(sim.app().userToneStore().allTones(), savedBefore);
    QVERIFY2(failureTexts(sim).isEmpty(), qPrintable(failureTexts(sim).join(u"; "_s)));
    sim.grab(u"02-reconnected-tones"_s);
    sim.grab(u"03-reconnected-panel"_s, panel.panel());

    QVERIFY(sim.click(u"tabRow0"_s));
    QVERIFY(sim.waitForText(held.meta.name));
    sim.grab(u"04-reconnected-board"_s);
    QVERIFY2(amp.issues().isEmpty(), qPrintable(amp.issues().join(u"; "_s)));
}

void JourneyFaultsTest::damagedSavedToneLeavesTheOthers()
{
    // The saved tones as an earlier run left them, damaged by another
    // program: two good records, one whose content is not a tone, one
    // without an identity and one with dates that are not dates.
    QString path;
    ManualClock clock;
    QList<UserTone> good;
    const QString brokenId = u"00000000-0000-4000-8000-00000000b0b0"_s;
    SimulatedApp::Options options = SimulatedApp::afterFirstStart();
    options.adjustParts = [&](ZozavApp::Parts &) {
        // The home is in place, the application not yet built.
        path = UserToneStore::defaultDatabasePath();
        UserToneStore store(path);
        QVERIFY(store.open());
        for (const QString &name : { u"Clean Morning"_s, u"Late Night Lead"_s }) {
            clock.advance(60);
            Result<UserTone> tone = UserTone::create(name, otherTone(name), u"AmericanHighGain"_s, clock);
            QVERIFY(tone);
            QVERIFY(store.insert(*tone));
            good.append(*tone);
        }
        store.close();
        QVERIFY(runSql(path,
            {
                u"INSERT INTO UserTone VALUES ('%1', 'Broken Tone', 100000, 100000, "
                "x'7b2273696770617468223a205b206e6f74206a736f6e', 'crunch', 'AmericanHighGain', 0)"_s.arg(
                    brokenId),
                u"INSERT INTO UserTone VALUES ('not-a-uuid', 'Stray', 0, 0, x'7b7d', 'clean', 'Twin', 0)"_s,
                u"INSERT INTO UserTone VALUES ('00000000-0000-4000-8000-0000000000da', 'Odd Dates', "
                "'yesterday', 'today', x'00ff', 'bogus', 'Twin', 1)"_s,
            }));
    };
    const LogCapture log;
    SimulatedApp sim(options);
    QVERIFY(!path.isEmpty());
    const QStringList rowsBefore = rowsOf(path);
    QCOMPARE(rowsBefore.size(), 5);
    QVERIFY(sim.start());
    QVERIFY(sim.connectZozav40());
    SimulatedAmp &amp = sim.amp();

    // My Tones lists every record it can name; the one without an identity
    // is left out, and the log says which.
    QVERIFY(openTones(sim, 2));
    const QStringList listed { u"Late Night Lead"_s, u"Clean Morning"_s, u"Broken Tone"_s, u"Odd Dates"_s };
    QVERIFY(sim.waitFor([&] { return shownNames(sim, u"userToneName"_s) == listed; }));
    const QString skipped = u"saved tones: skipped a record with the id \"not-a-uuid\""_s;
    QVERIFY(log.texts(QtWarningMsg, u"ampwright.model"_s).contains(skipped));
    sim.grab(u"01-my-tones"_s);

    // The good ones send.
    for (const UserTone &tone : std::as_const(good)) {
        QVERIFY(SimulatedApp::click(userToneCard(sim, tone.name)));
        QVERIFY(sim.waitFor([&] { return amp.currentTone().meta.name == tone.name; }, 10000));
        QVERIFY(sim.waitFor([&] { return sim.app().ble().state().transfer.isIdle(); }, 10000));
        QCOMPARE(sim.app().recentTones().items().constFirst().userToneId, std::optional(tone.id));
        QCOMPARE(chainOf(amp.currentTone()), chainOf(otherTone(tone.name)));
    }
    QTRY_COMPARE(sim.app().ble().ampToneModel()->toneName(), good.constLast().name);

    // The broken one sends nothing, says nothing on screen, and the log
    // names it.
    const int recents = sim.app().recentTones().count();
    QVERIFY(SimulatedApp::click(userToneCard(sim, u"Broken Tone"_s)));
    SimulatedApp::settle(500);
    QCOMPARE(amp.currentTone().meta.name, good.constLast().name);
    QCOMPARE(sim.app().recentTones().count(), recents);
    QVERIFY(sim.app().ble().state().transfer.isIdle());
    QVERIFY2(failureTexts(sim).isEmpty(), qPrintable(failureTexts(sim).join(u"; "_s)));
    const QString dropped
        = u"The saved tone \"Broken Tone\" (%1) does not read as a tone; not sent"_s.arg(brokenId);
    QVERIFY2(log.texts(QtWarningMsg, u"ampwright.browser"_s).contains(dropped),
        qPrintable(log.texts(QtWarningMsg, u"ampwright.browser"_s).join(u"\n"_s)));

    // Its drawer shows what there is and sends nothing either.
    QQuickItem *card = userToneCard(sim, u"Broken Tone"_s);
    QQuickItem *info = nullptr;
    for (QQuickItem *up = card; up && !info; up = up->parentItem())
        info = SimulatedApp::findItemIn(up, u"infoButton"_s);
    QVERIFY(info);
    QVERIFY(SimulatedApp::click(info));
    QQuickItem *drawerName = sim.waitForItem(u"userToneDrawerName"_s);
    QVERIFY(drawerName);
    QCOMPARE(drawerName->property("text").toString(), u"Broken Tone"_s);
    QVERIFY(!SimulatedApp::isShown(sim.findItem(u"userToneDrawerEffects"_s)));
    // The drawer slides in; its buttons are pressed where it comes to rest.
    QQuickItem *drawerHost = sim.findItem(u"userToneDrawerHost"_s);
    QVERIFY(drawerHost);
    QVERIFY(sim.waitFor([drawerHost] { return drawerHost->property("pushedOut").toReal() == 0; }));
    QVERIFY(sim.click(u"sendToAmpButton"_s));
    SimulatedApp::settle(500);
    QCOMPARE(amp.currentTone().meta.name, good.constLast().name);
    QCOMPARE(sim.app().recentTones().count(), recents);
    QCOMPARE(log.texts(QtWarningMsg, u"ampwright.browser"_s).count(dropped), 2);
    QVERIFY2(failureTexts(sim).isEmpty(), qPrintable(failureTexts(sim).join(u"; "_s)));
    sim.grab(u"02-broken-drawer"_s);

    // A good one still sends after that.
    QVERIFY(SimulatedApp::click(userToneCard(sim, good.constFirst().name)));
    QVERIFY(sim.waitFor([&] { return amp.currentTone().meta.name == good.constFirst().name; }, 10000));
    QVERIFY2(amp.issues().isEmpty(), qPrintable(amp.issues().join(u"; "_s)));

    // Each drop was said once, however often the views listed the tones.
    QCOMPARE(log.texts(QtWarningMsg, u"ampwright.model"_s).count(skipped), 1);

    // Nothing saved is lost: every row is still in the file as it was.
    QCOMPARE(rowsOf(path), rowsBefore);
}

QTEST_MAIN(JourneyFaultsTest)
#include "tst_journey_faults.moc"
