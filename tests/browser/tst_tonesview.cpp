// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone browser screen and its header against the tone store, the
// stand-in and the manual clock: what the screen's appearance loads, what a
// switch, an edit and a change of the sign-in state do (once each, nothing
// for the values present at appearance), the drawers' exclusivity, and the
// header's picker, placeholder and clear button.
#include "ColorAtAlpha.h"
#include "ToneBrowserFixture.h"
#include "TonesHeader.h"
#include "TonesView.h"
#include "UserToneListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Route = ToneShareStandIn::Route;

class TestTonesView : public QObject
{
    Q_OBJECT

private slots:
    void appearance_data();
    void appearance();
    void valuesPresentAtAppearanceStartNothing();
    void editsReachTheStoreOnce();
    void signInState_data();
    void signInState();
    void disappearanceCancelsTheStoresWork();
    void drawers();
    void aSelectionMadeBeforeTheScreenShowsItsDrawer();
    void drawerInsetFollowsEitherDrawer();
    void savedToneLists();
    void header_data();
    void header();
    void headerPickerAndClearButton();
};

namespace {

UserTone savedTone(const QString &name)
{
    UserTone tone;
    tone.id = QUuid::createUuid();
    tone.name = name;
    return tone;
}

} // namespace

void TestTonesView::appearance_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("pageOneRequests");
    QTest::addColumn<bool>("prefetchesFavorites");
    QTest::newRow("empty store: page 1, then the other sources") << u"empty"_s << 1 << true;
    QTest::newRow("tones shown: no load") << u"tones"_s << 0 << false;
    QTest::newRow("only a cached page: no load") << u"cached"_s << 0 << false;
}

void TestTonesView::appearance()
{
    QFETCH(QString, before);
    QFETCH(int, pageOneRequests);
    QFETCH(bool, prefetchesFavorites);
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    if (before != u"empty"_s)
        f.write().setIsLoading(false); // what the load that filled it left
    if (before == u"tones"_s) {
        f.write().setTones({ f.listedTone(0) });
    } else if (before == u"cached"_s) {
        ToneCachedPage page;
        page.tones = { f.listedTone(0) };
        f.write().setPageCache({ { 1, page } });
    }
    TonesView view;
    view.start(f.environment);
    QVERIFY(f.settle());
    QCOMPARE(f.requests(Route::Tones, 1), pageOneRequests);
    QCOMPARE(f.requests(Route::LikedTones) > 0, prefetchesFavorites);
    if (pageOneRequests)
        QCOMPARE(f.store->tones().size(), f.store->pageSize());
}

void TestTonesView::valuesPresentAtAppearanceStartNothing()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.write().setTones({ f.listedTone(0) });
    f.write().setSource(ToneSource::Favorites);
    f.write().setSearchText(u"crunch"_s);
    const qint64 generation = f.store->loadGeneration();
    TonesView view;
    view.start(f.environment);
    f.clock.advance(1);
    QTest::qWait(20);
    QCOMPARE(f.store->loadGeneration(), generation);
    QVERIFY(!f.store->isSearchPending());
    QCOMPARE(f.standIn->journal().size(), 0);
}

void TestTonesView::editsReachTheStoreOnce()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    TonesView view;
    view.start(f.environment);
    QVERIFY(f.settle());
    f.standIn->clearJournal();

    // A switch: one step from the source shown.
    const qint64 generation = f.store->loadGeneration();
    f.store->showSource(ToneSource::Recent);
    QCOMPARE(f.store->loadGeneration(), generation + 1);
    QVERIFY(f.store->tones().isEmpty());
    f.store->showSource(ToneSource::Browse);
    QVERIFY(f.settle());
    // Browse was snapshotted when left (from = Browse) and is back at once.
    QCOMPARE(f.store->tones().size(), f.store->pageSize());
    QCOMPARE(f.requests(Route::Tones, 1), 0);

    // An edit: one search, which waits 0.4 s for the next edit.
    f.store->search(u"glass"_s);
    QVERIFY(f.store->isSearchPending());
    f.clock.advance(0.5);
    QVERIFY(f.settle());
    QCOMPARE(f.requests(Route::SearchTones), 1);
}

void TestTonesView::signInState_data()
{
    QTest::addColumn<ToneSource>("source");
    QTest::addColumn<bool>("tonesShown");
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<int>("generationSteps");
    QTest::addColumn<int>("pageOneRequests");
    // Each change of the state's case is one accountChanged (a step of the
    // load generation on Recent, where nothing else counts); signing in is
    // two changes (logging in, logged in).
    QTest::newRow("sign-out on Recent: one call")
        << ToneSource(ToneSource::Recent) << false << false << 1 << 0;
    QTest::newRow("sign-in on Recent: one call per change")
        << ToneSource(ToneSource::Recent) << false << true << 2 << 0;
    QTest::newRow("sign-in with Browse empty loads page 1")
        << ToneSource(ToneSource::Browse) << false << true << -1 << 1;
    QTest::newRow("sign-in with Browse shown loads nothing")
        << ToneSource(ToneSource::Browse) << true << true << -1 << 0;
}

void TestTonesView::signInState()
{
    QFETCH(ToneSource, source);
    QFETCH(bool, tonesShown);
    QFETCH(bool, signIn);
    QFETCH(int, generationSteps);
    QFETCH(int, pageOneRequests);
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    if (signIn)
        QVERIFY(f.signOutFirst());
    else
        QVERIFY(f.signIn());
    f.write().setSource(source);
    f.write().setIsLoading(false);
    if (tonesShown)
        f.write().setTones({ f.listedTone(0) });
    TonesView view;
    view.start(f.environment);
    QVERIFY(f.settle());
    f.standIn->clearJournal();
    const qint64 generation = f.store->loadGeneration();

    if (signIn)
        QVERIFY(f.signIn());
    else
        f.auth->logout();
    QVERIFY(f.settle());
    if (generationSteps >= 0)
        QCOMPARE(f.store->loadGeneration(), generation + generationSteps);
    QCOMPARE(f.requests(Route::Tones, 1), pageOneRequests);
}

void TestTonesView::disappearanceCancelsTheStoresWork()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    auto view = std::make_unique<TonesView>();
    view->start(f.environment);
    QVERIFY(f.settle());
    f.store->search(u"glass"_s);
    QVERIFY(f.store->isSearchPending());
    view.reset();
    QVERIFY(!f.store->isSearchPending());
    // Gone: a bare write of the field starts nothing.
    f.write().setSearchText(u"glassy"_s);
    QVERIFY(!f.store->isSearchPending());
}

void TestTonesView::drawers()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.write().setPageCache({ { 1, ToneCachedPage {} } });
    f.write().setIsLoading(false);
    TonesView view;
    view.start(f.environment);
    QSignalSpy idChanged(&view, &TonesView::selectedToneIdChanged);
    QSignalSpy recordChanged(&view, &TonesView::selectedToneChanged);

    // A saved tone's drawer.
    const UserTone first = savedTone(u"First"_s);
    const UserTone second = savedTone(u"Second"_s);
    view.showUserToneInfo(first);
    QVERIFY(view.showsUserToneDrawer());
    QCOMPARE(view.selectedUserTone()->id, first.id);
    // Another saved tone replaces it without closing.
    view.showUserToneInfo(second);
    QCOMPARE(view.selectedUserTone()->id, second.id);
    // A cloud tone closes it.
    CloudTone cloud = f.listedTone(0);
    f.store->toggleSelection(cloud);
    QVERIFY(view.showsCloudDrawer());
    QVERIFY(!view.showsUserToneDrawer());
    QCOMPARE(view.selectedToneId(), cloud.id);
    QCOMPARE(idChanged.count(), 1);
    // A like changes the record, not the drawer.
    cloud.userLiked = true;
    cloud.numLikes += 1;
    f.write().setSelectedTone(cloud);
    QCOMPARE(idChanged.count(), 1);
    QCOMPARE(recordChanged.count(), 2);
    QVERIFY(view.selectedTone().value<CloudTone>().userLiked);
    // A saved tone clears the cloud selection first.
    view.showUserToneInfo(first);
    QVERIFY(!f.store->selectedTone());
    QVERIFY(!view.showsCloudDrawer());
    QVERIFY(view.showsUserToneDrawer());
    // The same saved tone again closes it.
    view.showUserToneInfo(first);
    QVERIFY(!view.showsUserToneDrawer());
    // The close buttons.
    f.store->toggleSelection(cloud);
    view.closeDrawer();
    QVERIFY(!view.showsCloudDrawer());
    view.showUserToneInfo(second);
    view.closeUserToneDrawer();
    QVERIFY(!view.showsUserToneDrawer());
}

// The Tones tab left with a cloud drawer open and taken again: the screen
// made anew shows that tone's drawer (whatever QML bound before it started),
// Escape closes it and clears the selection, so the card's info opens it
// again at the first click.
void TestTonesView::aSelectionMadeBeforeTheScreenShowsItsDrawer()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.write().setPageCache({ { 1, ToneCachedPage {} } });
    f.write().setIsLoading(false);
    const CloudTone cloud = f.listedTone(0);
    f.store->toggleSelection(cloud);

    TonesView view;
    QSignalSpy idChanged(&view, &TonesView::selectedToneIdChanged);
    QSignalSpy inset(&view, &TonesView::drawerInsetChanged);
    QVERIFY(!view.showsCloudDrawer());
    view.start(f.environment);
    QVERIFY(view.showsCloudDrawer());
    QCOMPARE(view.selectedToneId(), cloud.id);
    QCOMPARE(idChanged.count(), 1);
    QCOMPARE(view.drawerInset(), TonesView::kDrawerWidth);
    QCOMPARE(inset.count(), 1);

    QVERIFY(view.closeOpenDrawer());
    QVERIFY(!view.showsCloudDrawer());
    QVERIFY(!f.store->selectedTone());
    QVERIFY(!view.closeOpenDrawer());
    f.store->toggleSelection(cloud);
    QVERIFY(view.showsCloudDrawer());

    // Escape closes a saved tone's drawer the same way.
    view.showUserToneInfo(savedTone(u"Saved"_s));
    QVERIFY(view.closeOpenDrawer());
    QVERIFY(!view.showsUserToneDrawer());
    QCOMPARE(view.drawerInset(), 0.0);
}

void TestTonesView::drawerInsetFollowsEitherDrawer()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.write().setPageCache({ { 1, ToneCachedPage {} } });
    f.write().setIsLoading(false);
    TonesView view;
    view.start(f.environment);
    QList<qreal> insets;
    connect(&view, &TonesView::drawerInsetChanged, &view, [&] { insets.append(view.drawerInset()); });
    QCOMPARE(view.drawerInset(), 0.0);

    const UserTone saved = savedTone(u"Saved"_s);
    const CloudTone cloud = f.listedTone(0);
    view.showUserToneInfo(saved);
    QCOMPARE(view.drawerInset(), TonesView::drawerWidth());
    // One drawer replacing the other, either way round, keeps the inset
    // without a moment at 0 between them.
    f.store->toggleSelection(cloud);
    QVERIFY(view.showsCloudDrawer());
    view.showUserToneInfo(saved);
    QVERIFY(view.showsUserToneDrawer());
    QCOMPARE(insets, QList<qreal> { TonesView::drawerWidth() });
    // Closed, whichever closes.
    view.closeUserToneDrawer();
    QCOMPARE(view.drawerInset(), 0.0);
    f.store->toggleSelection(cloud);
    QCOMPARE(view.drawerInset(), TonesView::drawerWidth());
    view.closeDrawer();
    QCOMPARE(insets, (QList<qreal> { TonesView::drawerWidth(), 0, TonesView::drawerWidth(), 0 }));
    QVERIFY(TonesView::drawerWidth() > 0);
}

void TestTonesView::savedToneLists()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    f.write().setPageCache({ { 1, ToneCachedPage {} } });
    f.write().setIsLoading(false);
    const Result<ZozavTonePayload> payload
        = ZozavTonePayload::fromJson(f.standIn->library().tones().at(0).presetData);
    QVERIFY(payload);
    Result<UserTone> madeOlder = UserTone::create(u"Older"_s, *payload, u"amp"_s, f.clock);
    f.clock.advance(10);
    Result<UserTone> madeNewer = UserTone::create(u"Newer"_s, *payload, u"amp"_s, f.clock);
    QVERIFY(madeOlder && madeNewer);
    UserTone older = *madeOlder;
    older.isFavorited = true;
    UserTone newer = *madeNewer;
    QVERIFY(f.userTones->insert(older));
    QVERIFY(f.userTones->insert(newer));
    TonesView view;
    view.start(f.environment);
    QCOMPARE(view.userTones()->count(), 2);
    QCOMPARE(view.userTones()->tone(0)->name, u"Newer"_s);
    QCOMPARE(view.favoritedUserTones()->count(), 1);
    // The lists follow the store's writes.
    newer.isFavorited = true;
    QVERIFY(f.userTones->update(newer));
    QCOMPARE(view.favoritedUserTones()->count(), 2);
    // A card's info by the id the lists give.
    view.showUserToneInfoById(newer.id.toString(QUuid::WithoutBraces));
    QVERIFY(view.showsUserToneDrawer());
    QCOMPARE(view.selectedUserTone()->id, newer.id);
    view.showUserToneInfoById(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QCOMPARE(view.selectedUserTone()->id, newer.id);
}

void TestTonesView::header_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("Browse") << 0 << u"Search tones"_s;
    QTest::newRow("Favorites") << 1 << u"Filter favorites"_s;
    QTest::newRow("My Tones") << 2 << u"Filter tones"_s;
    QTest::newRow("Recent") << 3 << u"Filter recent"_s;
}

void TestTonesView::header()
{
    QFETCH(int, segment);
    QFETCH(QString, placeholder);
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    TonesHeader header;
    header.start(f.environment);
    QCOMPARE(header.sources(), (QStringList { u"Browse"_s, u"Favorites"_s, u"My Tones"_s, u"Recent"_s }));
    header.pickSource(segment);
    QCOMPARE(header.sourceIndex(), segment);
    QCOMPARE(int(ToneSource::Value(f.store->source())), segment);
    QCOMPARE(header.placeholder(), placeholder);

    // From the keyboard: Left and Right pick the neighbour, and stop at the
    // ends; Home and End the first and last source.
    struct Step
    {
        int key;
        int index;
    };
    const int last = int(header.sources().size()) - 1;
    for (const Step &step : { Step { Qt::Key_Right, std::min(segment + 1, last) }, Step { Qt::Key_End, last },
             Step { Qt::Key_Right, last }, Step { Qt::Key_Left, last - 1 }, Step { Qt::Key_Home, 0 },
             Step { Qt::Key_Left, 0 } }) {
        QVERIFY(header.handleSourceKey(step.key));
        QCOMPARE(header.sourceIndex(), step.index);
        QCOMPARE(int(ToneSource::Value(f.store->source())), step.index);
    }
    QVERIFY(!header.handleSourceKey(Qt::Key_Down));
}

void TestTonesView::headerPickerAndClearButton()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    TonesView view;
    view.start(f.environment);
    TonesHeader header;
    header.start(f.environment);
    QVERIFY(f.settle());
    f.standIn->clearJournal();

    // The segment already chosen: no change, no store call.
    const qint64 generation = f.store->loadGeneration();
    QSignalSpy sourceIndex(&header, &TonesHeader::sourceIndexChanged);
    header.pickSource(0);
    QCOMPARE(sourceIndex.count(), 0);
    QCOMPARE(f.store->loadGeneration(), generation);

    // Spaces show the clear button (the raw text counts) but search nothing.
    header.setSearchText(u"  "_s);
    QVERIFY(header.showsClearButton());
    QCOMPARE(f.store->searchText(), u"  "_s);
    header.clearSearch();
    QVERIFY(!header.showsClearButton());
    QCOMPARE(f.store->searchText(), QString());

    // A switch with text clears it, and the clearing searches nothing.
    header.setSearchText(u"glass"_s);
    header.pickSource(1);
    QCOMPARE(header.searchText(), QString());
    QVERIFY(!header.showsClearButton());
    QCOMPARE(header.placeholder(), u"Filter favorites"_s);
    QVERIFY(f.settle());
    f.clock.advance(1);
    QVERIFY(f.settle());
    QCOMPARE(f.requests(Route::SearchTones), 0);

    // In the dark the capsule is white at 0.1; in the light the text colour at 0.08.
    QCOMPARE(header.capsuleColor(), atAlpha(f.environment.theme().primary(), 0.08));
    f.environment.theme().setColorScheme(ColorScheme::Dark);
    QCOMPARE(header.capsuleColor(), atAlpha(Qt::white, 0.1));
}

QTEST_MAIN(TestTonesView)
#include "tst_tonesview.moc"
