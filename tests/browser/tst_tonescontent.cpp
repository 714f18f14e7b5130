// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The content area of the Tones tab: which situation it shows for each
// combination of source, loading, error, search, sign-in and saved tones;
// the texts of each panel; the signed-out links; and the view-model
// following the real store, sign-in and recents.
#include "OtherProgramLock.h"
#include "ToneBrowserFixture.h"
#include "TonesContent.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = TonesContentState::Kind;
using Inputs = TonesContentState::Inputs;

// Registers Inputs as a metatype so that QTest::addColumn<Inputs> and QFETCH can carry the whole
// input struct through the data rows.
Q_DECLARE_METATYPE(TonesContentState::Inputs)

namespace {
// Makes a cloud tone whose name follows from its id, so id "a" gives the name "Tone a". decide()
// is checked only on the ids of the items it returns, so the name is filler.
CloudTone cloud(const QString &id)
{
    CloudTone tone;
    tone.id = id;
    tone.name = u"Tone "_s + id;
    return tone;
}

// A store on `source` with nothing loaded and nothing going on.
Inputs on(ToneSource source)
{
    Inputs in;
    in.source = source;
    // Signed in by default. With that, Browse with nothing loaded gives List rather than
    // BrowseSignedOut, and the rows that want the signed-out cases clear it themselves.
    in.signedIn = true;
    return in;
}

// Takes the inputs by value and applies the change to that copy. One base from on() can then feed
// many rows in a single expression without the rows sharing edits.
Inputs with(Inputs in, const std::function<void(Inputs &)> &change)
{
    change(in);
    return in;
}
} // namespace

// Two kinds of tests. Data-driven rows call TonesContentState::decide directly on hand-made
// Inputs. The rest run a TonesContent view-model over a ToneBrowserFixture's store, sign-in, saved
// tones and recents.
class TestTonesContent : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void panels_data();
    void panels();
    void links_data();
    void links();
    void followsTheStoreOnceItsChangeHasRun();
    void recentShowsSavedTonesAmongTheRecents();
    void reloadButtonsFetchThePageAgain();
    void myTonesFollowsTheSavedTonesAsTheyOpen();
};

void TestTonesContent::decide_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("showsLocalTones");
    QTest::addColumn<QString>("message");

    // The page the `loaded` rows put on display; rows that expect a List of cloud items compare
    // against the ids "a" and "b".
    const QList<CloudTone> two { cloud(u"a"_s), cloud(u"b"_s) };
    const auto loaded = [&](Inputs &in) {
        in.tonesEmpty = false;
        in.displayedTones = two;
    };
    const auto loading = [](Inputs &in) { in.isLoading = true; };
    // One error text shared by the failure rows. The Error rows expect it back unchanged in
    // state.message.
    const auto failed = [](Inputs &in) { in.error = u"Zozav API is experiencing downtime."_s; };
    const auto searching = [](Inputs &in) {
        in.hasSearchText = true;
        // The spaces are kept on purpose: the SearchEmpty row checks that the message is the text
        // as typed, not trimmed.
        in.searchText = u"  fuzz "_s;
    };

    // Recent
    QTest::newRow("recent, nothing") << on(ToneSource::Recent) << int(Kind::RecentEmpty) << QStringList()
                                     << false << QString();
    // A search that matches nothing still leaves Recent on List when saved tones are among the
    // recents. showsLocalTones is true while the cloud items stay empty.
    QTest::newRow("recent, search misses, saved recents") << with(on(ToneSource::Recent), [&](Inputs &in) {
        searching(in);
        in.hasLocalRecentUserTones = true;
    }) << int(Kind::List) << QStringList() << true << QString();
    QTest::newRow("recent, cloud recents")
        << with(on(ToneSource::Recent), [&](Inputs &in) { in.displayedTones = two; }) << int(Kind::List)
        << QStringList { u"a"_s, u"b"_s } << false << QString();
    // Recent takes no notice of loading or errors. With nothing recent it stays RecentEmpty and
    // carries no message.
    QTest::newRow("recent ignores loading and errors") << with(on(ToneSource::Recent),
        [&](Inputs &in) {
            loading(in);
            failed(in);
        }) << int(Kind::RecentEmpty) << QStringList() << false
                                                       << QString();

    // My Tones
    QTest::newRow("my tones, saved tones while loading after an error") << with(
        on(ToneSource::MyTones), [&](Inputs &in) {
            // Saved tones on My Tones outrank both the load in progress and the error: the result
            // is a List with only the local section.
            in.hasUserTones = true;
            loading(in);
            failed(in);
        }) << int(Kind::List) << QStringList() << true << QString();
    // Signed out with nothing anywhere, My Tones gives MyTonesCloudEmpty rather than a sign-in
    // panel as Browse would.
    QTest::newRow("my tones, nothing anywhere, signed out")
        << with(on(ToneSource::MyTones), [](Inputs &in) { in.signedIn = false; })
        << int(Kind::MyTonesCloudEmpty) << QStringList() << false << QString();
    QTest::newRow("my tones, nothing yet, loading")
        << with(on(ToneSource::MyTones), loading) << int(Kind::Loading) << QStringList() << false
        << QString();
    QTest::newRow("my tones, failed") << with(on(ToneSource::MyTones), failed) << int(Kind::Error)
                                      << QStringList() << false << u"Zozav API is experiencing downtime."_s;
    QTest::newRow("my tones, uploads only") << with(on(ToneSource::MyTones), loaded) << int(Kind::List)
                                            << QStringList { u"a"_s, u"b"_s } << false << QString();
    // The saved-tones problem text; every SavedTonesUnavailable row expects it echoed as the
    // message.
    const QString unopened = u"Your saved tones could not be opened."_s;
    const auto unavailable = [&](Inputs &in) { in.savedTonesProblem = unopened; };
    const auto opening = [](Inputs &in) { in.savedTonesOpening = true; };
    // On My Tones the saved-tones problem outranks loaded uploads and an error alike, so the
    // page's tones are left out of items.
    QTest::newRow("my tones, saved tones unavailable, before uploads and errors") << with(
        on(ToneSource::MyTones), [&](Inputs &in) {
            unavailable(in);
            loaded(in);
            failed(in);
        }) << int(Kind::SavedTonesUnavailable) << QStringList() << false << unopened;
    QTest::newRow("my tones, saved tones unavailable, nothing else")
        << with(on(ToneSource::MyTones), unavailable) << int(Kind::SavedTonesUnavailable) << QStringList()
        << false << unopened;
    // While the saved tones are still opening, My Tones reports Loading, even with uploads already
    // loaded.
    QTest::newRow("my tones, saved tones opening") << with(on(ToneSource::MyTones),
        [&](Inputs &in) {
            opening(in);
            loaded(in);
        }) << int(Kind::Loading) << QStringList() << false
                                                   << QString();

    // Favorites
    QTest::newRow("favorites, favourite saved tones")
        << with(on(ToneSource::Favorites), [](Inputs &in) { in.hasFavoritedUserTones = true; })
        << int(Kind::List) << QStringList() << true << QString();
    // On Favorites an active search gives Empty ahead of the error. On Browse the error wins
    // instead (see "browse, error before search").
    QTest::newRow("favorites, search misses before the error") << with(
        on(ToneSource::Favorites), [&](Inputs &in) {
            searching(in);
            failed(in);
        }) << int(Kind::Empty) << QStringList() << false << QString();
    QTest::newRow("favorites, none anywhere")
        << on(ToneSource::Favorites) << int(Kind::FavoritesCloudEmpty) << QStringList() << false << QString();
    // On Favorites the liked cloud tones are still listed despite the saved-tones problem. Only
    // when nothing is liked does the problem panel show.
    QTest::newRow("favorites, saved tones unavailable, liked tones shown") << with(
        on(ToneSource::Favorites), [&](Inputs &in) {
            unavailable(in);
            loaded(in);
        }) << int(Kind::List) << QStringList { u"a"_s, u"b"_s } << false << QString();
    QTest::newRow("favorites, saved tones unavailable, nothing liked")
        << with(on(ToneSource::Favorites), unavailable) << int(Kind::SavedTonesUnavailable) << QStringList()
        << false << unopened;
    QTest::newRow("favorites, saved tones opening, nothing liked") << with(on(ToneSource::Favorites),
        opening) << int(Kind::Loading) << QStringList() << false << QString();
    // Browse has no saved-tones section, so the problem there changes nothing and the loaded page
    // is listed.
    QTest::newRow("browse, saved tones unavailable") << with(on(ToneSource::Browse),
        [&](Inputs &in) {
            unavailable(in);
            loaded(in);
        }) << int(Kind::List) << QStringList { u"a"_s, u"b"_s }
                                                     << false << QString();
    // showsEmptySkeleton turns a load with nothing yet shown into LoadingSkeleton instead of plain
    // Loading.
    QTest::newRow("favorites, first load as skeleton") << with(on(ToneSource::Favorites),
        [&](Inputs &in) {
            loading(in);
            in.showsEmptySkeleton = true;
        }) << int(Kind::LoadingSkeleton) << QStringList()
                                                       << false << QString();

    // Browse
    QTest::newRow("browse, signed out, nothing loaded")
        << with(on(ToneSource::Browse), [](Inputs &in) { in.signedIn = false; }) << int(Kind::BrowseSignedOut)
        << QStringList() << false << QString();
    // Signed out, tones already loaded are still shown. Only an empty Browse page asks to sign in,
    // and only when no load is running (next row).
    QTest::newRow("browse, signed out with tones") << with(on(ToneSource::Browse),
        [&](Inputs &in) {
            in.signedIn = false;
            loaded(in);
        }) << int(Kind::List) << QStringList { u"a"_s, u"b"_s }
                                                   << false << QString();
    QTest::newRow("browse, signed out while loading") << with(on(ToneSource::Browse), [&](Inputs &in) {
        in.signedIn = false;
        loading(in);
    }) << int(Kind::Loading) << QStringList() << false << QString();
    // A load running over tones already present keeps them in the List rather than blanking to
    // Loading; an error does the same in the next row.
    QTest::newRow("browse, loading with tones") << with(on(ToneSource::Browse),
        [&](Inputs &in) {
            loaded(in);
            loading(in);
        }) << int(Kind::List) << QStringList { u"a"_s, u"b"_s }
                                                << false << QString();
    QTest::newRow("browse, error with tones keeps them") << with(on(ToneSource::Browse),
        [&](Inputs &in) {
            loaded(in);
            failed(in);
        }) << int(Kind::List) << QStringList { u"a"_s, u"b"_s }
                                                         << false << QString();
    // With nothing loaded the error outranks the search, so the message is the error text and not
    // the search text.
    QTest::newRow("browse, error before search") << with(on(ToneSource::Browse),
        [&](Inputs &in) {
            failed(in);
            searching(in);
        }) << int(Kind::Error) << QStringList() << false
                                                 << u"Zozav API is experiencing downtime."_s;
    QTest::newRow("browse, search found nothing, text as typed")
        << with(on(ToneSource::Browse), searching) << int(Kind::SearchEmpty) << QStringList() << false
        << u"  fuzz "_s;
    // Signed in, with no tones, search or error, Browse still gives List with no items rather than
    // any panel.
    QTest::newRow("browse, nothing and no search")
        << on(ToneSource::Browse) << int(Kind::List) << QStringList() << false << QString();
}

void TestTonesContent::decide()
{
    QFETCH(Inputs, inputs);
    QFETCH(int, kind);
    QFETCH(QStringList, items);
    QFETCH(bool, showsLocalTones);
    QFETCH(QString, message);
    // decide() is a static function of its Inputs alone, so each row tests it with no store or
    // fixture behind it.
    const TonesContentState state = TonesContentState::decide(inputs);
    QCOMPARE(int(state.kind), kind);
    // Only ids are compared, since cloud() derives everything else from the id.
    QStringList ids;
    for (const CloudTone &tone : state.items)
        ids.append(tone.id);
    QCOMPARE(ids, items);
    QCOMPARE(state.showsLocalTones, showsLocalTones);
    QCOMPARE(state.message, message);
}

void TestTonesContent::panels_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("action");

    // Each panel row starts from Browse and changes one thing. The search copies keep the leading
    // space of " Plexi", so the Browse title can show it unchanged inside the quotes.
    Inputs failed = on(ToneSource::Browse);
    failed.error = u"Invalid server response"_s;
    Inputs search = on(ToneSource::Browse);
    search.hasSearchText = true;
    search.searchText = u" Plexi"_s;
    Inputs favoritesSearch = search;
    favoritesSearch.source = ToneSource::Favorites;
    Inputs recentSearch = search;
    recentSearch.source = ToneSource::Recent;
    Inputs signedOut = on(ToneSource::Browse);
    signedOut.signedIn = false;

    // The actions differ by panel: retry on the error, none on the search misses and empty Recent,
    // refresh on empty My Tones and Favorites, and sign-in on the signed-out panel, which has no
    // description.
    QTest::newRow("error") << failed << u"Failed to Load"_s << u"wifi.slash"_s << u"Invalid server response"_s
                           << int(TonesContent::RetryAction);
    QTest::newRow("search miss") << search << u"No Results for \u201C Plexi\u201D"_s << u"magnifyingglass"_s
                                 << u"Check the spelling or try a new search."_s
                                 << int(TonesContent::NoAction);
    QTest::newRow("favorites search miss")
        << favoritesSearch << u"No Matches"_s << u"magnifyingglass"_s << u"No favorites match your search"_s
        << int(TonesContent::NoAction);
    QTest::newRow("recent search miss")
        << recentSearch << u"No Matches"_s << u"magnifyingglass"_s << u"No recent tones match your search"_s
        << int(TonesContent::NoAction);
    QTest::newRow("no recents") << on(ToneSource::Recent) << u"No Recent Tones"_s << u"clock"_s
                                << u"Tones you've sent to Zozav will appear here"_s
                                << int(TonesContent::NoAction);
    // This description is only the part before a symbol; panels() checks the symbol and the rest
    // for the My Tones row.
    QTest::newRow("no uploads") << on(ToneSource::MyTones) << u"No ToneShare Tones"_s << u"guitars"_s
                                << u"To add a tone here, find it in the Zozav app, tap "_s
                                << int(TonesContent::RefreshAction);
    QTest::newRow("no favourites") << on(ToneSource::Favorites) << u"No Favorites"_s << u"heart"_s
                                   << u"Tap the heart on any tone to save it as a favorite."_s
                                   << int(TonesContent::RefreshAction);
    QTest::newRow("signed out") << signedOut << u"Sign In to Browse ToneShare"_s << u"guitars"_s << QString()
                                << int(TonesContent::SignInAction);
}

// The panel texts, through the view-model over a store put in each state.
void TestTonesContent::panels()
{
    QFETCH(Inputs, inputs);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(QString, description);
    QFETCH(int, action);
    // The account at start follows inputs.signedIn, so the signed-out row runs against a store
    // that is really signed out.
    ToneBrowserFixture f(70, inputs.signedIn ? AccountAtStart::SignedIn : AccountAtStart::SignedOut);
    f.write().setIsLoading(false);
    if (inputs.source != ToneSource::Browse)
        f.switchTo(inputs.source);
    // The switch to the row's source and its load finish first. Only then are the error and search
    // text written, pending tasks cancelled so nothing refills the page, and tones and loading
    // cleared last, leaving the store in just the row's state.
    QVERIFY(f.settle());
    f.write().setError(inputs.error);
    f.write().setSearchText(inputs.searchText);
    f.store->cancelTasks();
    f.write().setTones({});
    f.write().setIsLoading(false);
    // The content is created and started only after the store is set up, so the first state it
    // takes is the row's.
    TonesContent content;
    content.start(f.environment);
    QVERIFY(content.showsPanel());
    QCOMPARE(content.panelTitle(), title);
    QCOMPARE(content.panelSymbol(), symbol);
    QCOMPARE(content.panelDescription(), description);
    QCOMPARE(int(content.panelAction()), action);
    // Only the My Tones panel splits its description around a symbol, so only that row checks the
    // symbol and the tail.
    if (inputs.source == ToneSource::MyTones) {
        QCOMPARE(content.panelDescriptionSymbol(), u"ellipsis"_s);
        QCOMPARE(content.panelDescriptionTail(), u" and choose \"Share to ToneShare\"."_s);
    }
}

void TestTonesContent::links_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("to");
    // sourceSignals is the number of sourceChanged emissions the link should cause: 1 for a real
    // switch, 0 when already on that source or when the link is not one of the two known names.
    QTest::addColumn<int>("sourceSignals");
    QTest::newRow("favorites") << int(ToneSource::Browse) << u"favorites"_s << int(ToneSource::Favorites)
                               << 1;
    QTest::newRow("mytones") << int(ToneSource::Browse) << u"mytones"_s << int(ToneSource::MyTones) << 1;
    QTest::newRow("favorites, already there")
        << int(ToneSource::Favorites) << u"favorites"_s << int(ToneSource::Favorites) << 0;
    QTest::newRow("another address") << int(ToneSource::Browse) << u"https://example.com"_s
                                     << int(ToneSource::Browse) << 0;
    // Link names are matched exactly, so a capitalised "Favorites" leaves the source alone.
    QTest::newRow("a look-alike") << int(ToneSource::Browse) << u"Favorites"_s << int(ToneSource::Browse)
                                  << 0;
}

void TestTonesContent::links()
{
    QFETCH(int, from);
    QFETCH(QString, link);
    QFETCH(int, to);
    QFETCH(int, sourceSignals);
    ToneBrowserFixture f(70, AccountAtStart::SignedOut);
    f.write().setSource(ToneSource::Value(from));
    TonesContent content;
    content.start(f.environment);
    // The spy is made after start(), so it counts only what activateLink causes.
    QSignalSpy sourceChanged(f.store.get(), &TonesStore::sourceChanged);
    content.activateLink(link);
    QCOMPARE(int(f.store->source()), to);
    QCOMPARE(sourceChanged.count(), sourceSignals);
    // The sentence names both links, and nothing but the handler acts on them.
    QVERIFY(content.signedOutLinksText().contains(u"<a href=\"favorites\">favorites</a>"_s));
    QVERIFY(content.signedOutLinksText().contains(u"<a href=\"mytones\">saved tones</a>"_s));
}

void TestTonesContent::followsTheStoreOnceItsChangeHasRun()
{
    ToneBrowserFixture f(70, AccountAtStart::SignedOut);
    f.write().setIsLoading(false);
    TonesContent content;
    content.start(f.environment);
    // Signed out and not loading, the content starts on BrowseSignedOut.
    QCOMPARE(content.state().kind, Kind::BrowseSignedOut);
    QSignalSpy changed(&content, &TonesContent::stateChanged);

    // Signing in and loading page 1: the grid with the page's tones.
    QVERIFY(f.signIn());
    QVERIFY(f.start());
    QTRY_COMPARE(content.state().kind, Kind::List);
    // The first page as the fixture serves it holds 20 tones, all cloud ones on Browse.
    QCOMPARE(content.state().items.size(), 20);
    QVERIFY(!content.showsLocalTones());

    // The source is written first and the store switched after: the state
    // is taken only once both have happened.
    changed.clear();
    f.switchTo(ToneSource::MyTones);
    // Straight after the switch no stateChanged has come yet; the content takes the new state only
    // after the event loop runs, which QTRY_VERIFY allows.
    QCOMPARE(changed.count(), 0);
    QTRY_VERIFY(changed.count() > 0);
    // Either kind is accepted, since the My Tones load may or may not have finished by the time
    // the state is taken.
    QVERIFY(content.state().kind == Kind::Loading || content.state().kind == Kind::List);
    QVERIFY(f.settle());

    // A saved tone on My Tones: the grid with its local section.
    const UserTone saved = f.saveTone(u"Lead"_s);
    // QTRY because the saved tone reaches the content's local section only after events run.
    QTRY_VERIFY(content.showsLocalTones());
    QCOMPARE(content.userTones().size(), 1);
    QCOMPARE(content.userTones().constFirst().id, saved.id);
}

void TestTonesContent::recentShowsSavedTonesAmongTheRecents()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    const UserTone lead = f.saveTone(u"Lead"_s);
    f.saveTone(u"Rhythm"_s);
    f.switchTo(ToneSource::Recent);
    TonesContent content;
    content.start(f.environment);
    // Two tones are saved but neither has been sent, so Recent starts empty.
    QCOMPARE(content.state().kind, Kind::RecentEmpty);

    // Sending a saved tone makes it recent; only it shows, and a search
    // that matches no cloud tone leaves it there.
    QVERIFY(f.connectAmp());
    // Sending the saved tone's payload with a reference made from that saved tone records it among
    // the recents as a saved tone.
    f.manager->sendTone(*lead.payload(), ToneReference::fromUserTone(lead, *lead.payload()));
    QTRY_COMPARE(content.state().kind, Kind::List);
    QVERIFY(content.showsLocalTones());
    QCOMPARE(content.userTones().size(), 1);
    QCOMPARE(content.userTones().constFirst().name, u"Lead"_s);
    // From the recents list, only the id of the saved tone that was sent comes back; Rhythm was
    // never sent and is absent.
    QCOMPARE(TonesContent::localRecentUserToneIds(f.recentTones), QSet<QUuid> { lead.id });
    f.store->search(u"nothing like it"_s);
    // qWait(0) lets the search's change run before the state is read. The saved recent stays
    // listed though no cloud tone matches.
    QTest::qWait(0);
    QCOMPARE(content.state().kind, Kind::List);
    QCOMPARE(content.userTones().size(), 1);
}

void TestTonesContent::reloadButtonsFetchThePageAgain()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    // The journal is cleared so the count below sees only the fetch the reload makes: one request
    // for page 1.
    f.standIn->clearJournal();
    TonesContent content;
    content.start(f.environment);
    content.reload();
    QVERIFY(f.settle());
    QCOMPARE(f.requests(ToneShareStandIn::Route::Tones, 1), 1);
    QSignalSpy signIn(&content, &TonesContent::signInRequested);
    // signIn() on the content does not sign in; it only emits signInRequested, counted once.
    content.signIn();
    QCOMPARE(signIn.count(), 1);
}

void TestTonesContent::myTonesFollowsTheSavedTonesAsTheyOpen()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    const UserTone lead = f.saveTone(u"Lead"_s);
    f.switchTo(ToneSource::MyTones);
    QVERIFY(f.settle());
    TonesContent content;
    content.start(f.environment);
    QTRY_VERIFY(content.showsLocalTones());
    UserToneStore &saved = *f.userTones;
    // The path is kept so the file can be locked and rewritten while the store is closed.
    const QString path = saved.databasePath();

    // Another program holds the file as the window comes: My Tones waits
    // for it (never "nothing saved"), and shows the tones once it opens.
    saved.close();
    // Another process's exclusive lock keeps the store from opening. My Tones must then show
    // Loading, never an empty saved-tones section.
    auto other = std::make_unique<OtherProgramLock>(path, OtherProgramLock::Exclusive);
    saved.openInBackground(f.clock);
    f.run(0);
    QTRY_COMPARE(content.state().kind, Kind::Loading);
    // The fixture's clock is run by each retry delay in turn. After the first the file is still
    // held and the store stays Opening; the lock is dropped before the second, so that retry opens
    // the file.
    f.run(UserToneStore::busyRetryDelays[0]);
    QCOMPARE(saved.state(), UserToneStore::State::Opening);
    other.reset();
    f.run(UserToneStore::busyRetryDelays[1]);
    QTRY_VERIFY(content.showsLocalTones());
    QCOMPARE(content.userTones().size(), 1);
    QCOMPARE(content.userTones().constFirst().id, lead.id);

    // A damaged file: My Tones says so and where the file is, and offers to
    // try again.
    saved.close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is overwritten with as many 'x' bytes as it held, so its size is unchanged but its
    // content no longer reads. The store reports it as damaged.
    file.write(QByteArray(whole.size(), 'x'));
    file.close();
    saved.openInBackground(f.clock);
    f.run(0);
    QTRY_COMPARE(content.state().kind, Kind::SavedTonesUnavailable);
    QVERIFY(content.showsPanel());
    QCOMPARE(content.panelTitle(), u"Saved Tones Unavailable"_s);
    QCOMPARE(content.panelSymbol(), u"exclamationmark.triangle"_s);
    // The description joins the problem text, the cause and the file's path with native
    // separators.
    QCOMPARE(content.panelDescription(),
        u"Your saved tones could not be opened. The saved tones file is damaged. The file is at %1."_s.arg(
            QDir::toNativeSeparators(path)));
    QCOMPARE(content.panelAction(), TonesContent::TryAgainAction);

    // The file put back, "Try Again" opens it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The original bytes go back before openSavedTones(), so the attempt behind "Try Again" finds
    // a readable file holding Lead again.
    file.write(whole);
    file.close();
    content.openSavedTones();
    f.run(0);
    QTRY_VERIFY(content.showsLocalTones());
    QCOMPARE(content.userTones().constFirst().id, lead.id);
}

QTEST_MAIN(TestTonesContent)
#include "tst_tonescontent.moc"
