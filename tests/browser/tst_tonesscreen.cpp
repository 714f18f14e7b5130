// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Tones screen's content and drawers drawn through the view harness in
// light and dark, failing on any QML warning, each grabbed to
// build/screenshots/browser/.  Each picture also checks the texts it shows.
#include "ScreenSuite.h"
#include "ShownScreen.h"
#include "ToneBrowserFixture.h"
#include "TonesContent.h"
#include "TonesView.h"
#include "UserToneCard.h"
#include "ViewHarness.h"

#include <QQmlEngineExtensionPlugin>
#include <QTest>

#include <functional>

// Shows each Tones view QML file through ViewHarness over a ToneBrowserFixture wrapped in Screen.
// Each test writes store state through the fixture, shows the view, settles and only then checks
// visible texts and items found by objectName, and grabs a named picture that must not be empty.
// Screen builds the fixture and harness together in a chosen sign-in state, and its settle lets
// queued view-model updates reach the views. Drawers and tool tips are driven through view models
// or synthetic pointer moves. The plugin import makes the browser QML module available, so the qrc
// views can load.
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

// Shared window size for content and whole-screen views; the page bar is shown at its own width.
const QSize screenSize(900, 600);

// Builds a view's path under the browser module's qrc prefix from its file name.
QString browserView(const QString &file)
{
    return u"qrc:/Ampwright/Browser/"_s + file;
}

// One appearance of the screen over the tone browser's services.
struct Screen : ShownScreen<ToneBrowserFixture>
{
    // Names the screenshot group "browser" and turns the flag into the account state the fixture
    // starts in.
    explicit Screen(bool signIn = true)
        : ShownScreen(u"browser"_s, 70, signIn ? AccountAtStart::SignedIn : AccountAtStart::SignedOut)
    {
    }

    // Lets queued view-model updates and the views follow.
    void settle(int ms = 120) { harness.settle(ms); }
};

} // namespace

class TestTonesScreen : public ScreenSuite
{
    Q_OBJECT

private slots:

    void contentPanels_data();
    void contentPanels();
    void signedOutLinksSwitchTheSource();
    void pageBar_data();
    void pageBar();
    void screen_data();
    void screen();
    void savedToneDrawer_data();
    void savedToneDrawer();
    void cloudToneDrawer_data();
    void cloudToneDrawer();
    void manageTonesSheet();
};

void TestTonesScreen::contentPanels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("signed out") << u"content-signed-out"_s << int(ToneSource::Browse) << false << QString()
                                << QString()
                                << QStringList { u"Sign In to Browse ToneShare"_s, u"Sign In"_s };
    // The error text is written to the store and must also appear verbatim in the panel.
    QTest::newRow("error") << u"content-error"_s << int(ToneSource::Browse) << true
                           << u"Zozav API is experiencing downtime."_s << QString()
                           << QStringList { u"Failed to Load"_s, u"Zozav API is experiencing downtime."_s,
                                  u"Retry"_s };
    QTest::newRow("search miss") << u"content-search-miss"_s << int(ToneSource::Browse) << true << QString()
                                 << u"fuzz"_s
                                 << QStringList { u"No Results for \u201Cfuzz\u201D"_s,
                                        u"Check the spelling or try a new search."_s };
    QTest::newRow("no favourites") << u"content-no-favorites"_s << int(ToneSource::Favorites) << true
                                   << QString() << QString()
                                   << QStringList { u"No Favorites"_s,
                                          u"Tap the heart on any tone to save it as a favorite."_s,
                                          u"Refresh"_s };
    QTest::newRow("favourites search miss")
        << u"content-favorites-no-matches"_s << int(ToneSource::Favorites) << true << QString() << u"fuzz"_s
        << QStringList { u"No Matches"_s, u"No favorites match your search"_s };
    QTest::newRow("no uploads") << u"content-no-uploads"_s << int(ToneSource::MyTones) << true << QString()
                                << QString()
                                << QStringList { u"No ToneShare Tones"_s, u"Refresh"_s, u"tap"_s };
    QTest::newRow("no recents") << u"content-no-recents"_s << int(ToneSource::Recent) << true << QString()
                                << QString()
                                << QStringList { u"No Recent Tones"_s,
                                       u"Tones you've sent to Zozav will appear here"_s };
    QTest::newRow("recent search miss")
        << u"content-recent-no-matches"_s << int(ToneSource::Recent) << true << QString() << u"fuzz"_s
        << QStringList { u"No Matches"_s, u"No recent tones match your search"_s };
}

void TestTonesScreen::contentPanels()
{
    QFETCH(QString, name);
    QFETCH(int, source);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);
    QFETCH(QString, search);
    QFETCH(QStringList, texts);
    Screen s(signedIn);
    ToneBrowserFixture &f = s.fixture;
    // Browse is the source the rows start from, so only other sources need a switch and a settle.
    if (source != int(ToneSource::Browse)) {
        f.switchTo(ToneSource::Value(source));
        QVERIFY(f.settle());
    }
    f.write().setSearchText(search);
    // Running tasks are cancelled before tones, loading and error are written, so no load
    // finishing late can overwrite the state the panel is chosen from.
    f.store->cancelTasks();
    f.write().setTones({});
    f.write().setIsLoading(false);
    // An empty error column means no error at all, not an empty message.
    f.write().setError(error.isEmpty() ? std::nullopt : std::optional(error));
    QVERIFY(s.harness.show(browserView(u"TonesContent.qml"_s), {}, screenSize, 0));
    s.settle();
    QVERIFY(s.shows(texts));
    QVERIFY(!s.harness.grab(name).isEmpty());
}

void TestTonesScreen::signedOutLinksSwitchTheSource()
{
    Screen s(false);
    s.fixture.write().setIsLoading(false);
    QVERIFY(s.harness.show(browserView(u"TonesContent.qml"_s), {}, screenSize, 0));
    s.settle();
    QQuickItem *links = s.harness.findItem(u"signedOutLinks"_s);
    QVERIFY(links);
    QCOMPARE(links->property("textFormat").toInt(), 4); // Text.StyledText
    // The link's own handler switches the source; nothing is opened.
    QMetaObject::invokeMethod(links, "linkActivated", Q_ARG(QString, u"mytones"_s));
    // The handler alone must move the store to My Tones.
    QCOMPARE(s.fixture.store->source(), ToneSource(ToneSource::MyTones));
}

void TestTonesScreen::pageBar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("hasMore");
    QTest::newRow("page 1") << u"pagebar-page-1"_s << 1 << false << true;
    QTest::newRow("loading") << u"pagebar-loading"_s << 4 << true << true;
    QTest::newRow("last page") << u"pagebar-last-page"_s << 10 << false << false;
}

void TestTonesScreen::pageBar()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(bool, loading);
    QFETCH(bool, hasMore);
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    f.write().setPage(page);
    f.write().setHasMore(hasMore);
    f.write().setIsLoading(loading);
    QVERIFY(s.harness.show(browserView(u"TonesPaginationControls.qml"_s), {}, QSize(600, 0), 0));
    s.settle();
    QVERIFY(s.shows({ u"Page %1"_s.arg(page) }));
    // The expected states come from the row: in "loading" at page 4, both buttons are disabled
    // even though page > 1 and hasMore hold.
    QCOMPARE(s.harness.findItem(u"firstPageButton"_s)->isEnabled(), page > 1 && !loading);
    QCOMPARE(s.harness.findItem(u"nextPageButton"_s)->isEnabled(), hasMore && !loading);
    QCOMPARE(s.harness.findItem(u"pageSpinner"_s)->isVisible(), loading);
    // The label must stay at least 72 wide, including the two-digit page 10 row.
    QVERIFY(s.harness.findItem(u"pageLabel"_s)->width() >= 72);
    QVERIFY(!s.harness.grab(name).isEmpty());
}

void TestTonesScreen::screen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("situation");
    QTest::newRow("browse page 1") << u"screen-browse-page-1"_s << u"browse"_s;
    QTest::newRow("browse loading") << u"screen-browse-loading"_s << u"loading"_s;
    QTest::newRow("browse last page") << u"screen-browse-last-page"_s << u"last"_s;
    QTest::newRow("my tones") << u"screen-my-tones"_s << u"mytones"_s;
    QTest::newRow("favorites first load") << u"screen-favorites-skeleton"_s << u"skeleton"_s;
    QTest::newRow("selected cards") << u"screen-selected-cards"_s << u"selected"_s;
    QTest::newRow("local tooltip") << u"screen-local-tooltip"_s << u"tooltip"_s;
    QTest::newRow("refresh tooltip") << u"screen-refresh-tooltip"_s << u"refresh"_s;
}

// The whole screen with the grid in its situations.
void TestTonesScreen::screen()
{
    QFETCH(QString, name);
    QFETCH(QString, situation);
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    QVERIFY(f.start());
    // Lead is saved with the flag set, and its record is kept for removal and sending later.
    const UserTone lead = f.saveTone(u"Lead"_s, true);
    f.saveTone(u"A Saved Tone With A Name Far Too Long For Its Card"_s);
    // Each situation appends what it must show; the screen title is always expected.
    QStringList expected { u"Tones"_s };
    if (situation == u"loading"_s) {
        f.write().setIsLoading(true);
        expected << u"Page 1"_s;
    } else if (situation == u"last"_s) {
        f.write().setHasMore(false);
        expected << u"Page 1"_s;
    } else if (situation == u"mytones"_s || situation == u"selected"_s || situation == u"tooltip"_s
        || situation == u"refresh"_s) {
        f.switchTo(ToneSource::MyTones);
        QVERIFY(f.settle());
        expected << u"My Tones"_s << u"Lead"_s;
        // The ToneShare header is expected only when My Tones also lists cloud tones.
        if (!f.store->tones().isEmpty())
            expected << u"ToneShare"_s;
    } else if (situation == u"skeleton"_s) {
        // Removing Lead and writing empty tones with the Skeleton style while loading should show
        // placeholders and no grid, as checked near the end.
        QVERIFY(f.userTones->remove(lead.id));
        f.write().setSource(ToneSource::Favorites);
        f.write().setTones({});
        f.write().setEmptyLoadingStyle(TonesStore::EmptyLoadingStyle::Skeleton);
        f.write().setIsLoading(true);
    }
    if (situation == u"selected"_s) {
        // Sending Lead to a connected amp marks its card as the selected one; f.run lets the send
        // proceed before the view shows.
        QVERIFY(f.connectAmp());
        f.manager->sendTone(*lead.payload(), ToneReference::fromUserTone(lead, *lead.payload()));
        f.run(0.1);
    }
    QVERIFY(s.harness.show(browserView(u"TonesView.qml"_s), {}, screenSize, 0));
    s.settle(300);
    if (situation == u"tooltip"_s) {
        // The pointer over the first saved card's "Local" badge.
        QQuickItem *card = s.harness.findItem(u"userToneName"_s);
        QVERIFY(card);
        UserToneCard *model = nullptr;
        // Climbs from the name text to the first ancestor whose viewModel property holds a
        // UserToneCard.
        for (QQuickItem *item = card; item && !model; item = item->parentItem())
            model = item->property("viewModel").value<UserToneCard *>();
        QVERIFY(model);
        // Hover is set on the card's model directly, not with the pointer.
        model->setBadgeHovered(true);
        model->setHovered(true);
        s.settle(250);
        expected << u"Local"_s;
    }
    if (situation == u"refresh"_s) {
        // The pointer over the ToneShare header's Refresh (the saved
        // tones' header hides its own), its tool tip first shown in the
        // other appearance: shown again, it is in the screen's.
        QQuickItem *refresh = nullptr;
        // A recursive walk keeps the last visible refreshButton in tree order, so a hidden copy in
        // the saved tones' header is never picked.
        const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            if (item->objectName() == u"refreshButton"_s && item->isVisible())
                refresh = item;
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(s.harness.view());
        QVERIFY(refresh);
        const QPoint middle
            = refresh->mapToScene(QPointF(refresh->width() / 2, refresh->height() / 2)).toPoint();
        const ColorScheme scheme = ScreenAppearance::scheme();
        // Switches to the other scheme first, so the tool tip is first shown in that appearance.
        s.harness.setAppearance(scheme == ColorScheme::Dark ? ColorScheme::Light : ColorScheme::Dark);
        // Moving to (1,1) before the middle makes each move a fresh entry onto the button, and
        // moving back out hides the tip.
        QTest::mouseMove(s.harness.window(), QPoint(1, 1));
        QTest::mouseMove(s.harness.window(), middle);
        s.settle(300);
        QTest::mouseMove(s.harness.window(), QPoint(1, 1));
        s.settle(300);
        // Restores the suite's appearance; the second hover must show the tip in it.
        ScreenAppearance::apply(s.harness);
        s.settle(300);
        QTest::mouseMove(s.harness.window(), middle);
        s.settle(300);
        QList<QQuickItem *> tips;
        for (QQuickItem *popup :
            ViewHarness::findItems(s.harness.window()->contentItem(), "QQuickPopupItem")) {
            if (popup->isVisible())
                tips.append(popup);
        }
        QCOMPARE(tips.size(), 1);
        const QPoint inside = tips[0]->mapToScene(QPointF(3, 3)).toPoint();
        const QColor ground = s.harness.window()->grabWindow().pixelColor(inside);
        // A pixel 3 in from the tip's corner must be dark exactly when the screen's scheme is
        // dark, so the tip followed the switch back.
        QCOMPARE(ground.lightness() < 128, scheme == ColorScheme::Dark);
        expected << u"Refresh from ToneShare"_s;
    }
    // The skeleton state must show no grid item at all.
    if (situation == u"skeleton"_s)
        QVERIFY(!s.harness.findItem(u"toneGrid"_s));
    QVERIFY(s.shows(expected));
    QVERIFY(!s.harness.grab(name).isEmpty());
}

void TestTonesScreen::savedToneDrawer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("undecodable");
    QTest::addColumn<QString>("toneName");
    QTest::newRow("connected") << u"drawer-saved-connected"_s << true << false << u"Lead"_s;
    QTest::newRow("disconnected") << u"drawer-saved-disconnected"_s << false << false << u"Lead"_s;
    QTest::newRow("undecodable") << u"drawer-saved-undecodable"_s << true << true << u"Broken"_s;
    QTest::newRow("long name") << u"drawer-saved-long-name"_s << true << false
                               << u"A Saved Tone With A Name Far Too Long For Any Header"_s;
}

// The saved tone's drawer on the screen, opened from its card's info.
void TestTonesScreen::savedToneDrawer()
{
    QFETCH(QString, name);
    QFETCH(bool, connected);
    QFETCH(bool, undecodable);
    QFETCH(QString, toneName);
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    QVERIFY(f.start());
    // The undecodable row saves a record whose payload cannot be read, which hides the effects
    // section below.
    const UserTone tone = undecodable ? f.saveUndecodableTone(toneName) : f.saveTone(toneName);
    if (connected)
        QVERIFY(f.connectAmp());
    f.switchTo(ToneSource::MyTones);
    QVERIFY(f.settle());
    QVERIFY(s.harness.show(browserView(u"TonesView.qml"_s), {}, screenSize, 0));
    s.settle(200);
    TonesView *screen = s.harness.view()->property("viewModel").value<TonesView *>();
    QVERIFY(screen);
    // Opens the drawer through the view model, as the card's info would.
    screen->showUserToneInfo(tone);
    s.settle(900);
    QVERIFY(s.shows({ u"Info"_s, u"Category"_s, u"Created"_s, u"Updated"_s }));
    // Actions are shown only with an amp connected; effects only with a decodable payload.
    QCOMPARE(s.harness.findItem(u"userToneDrawerActions"_s)->isVisible(), connected);
    QCOMPARE(s.harness.findItem(u"userToneDrawerEffects"_s)->isVisible(), !undecodable);
    QQuickItem *title = ViewHarness::findItem(s.harness.findItem(u"userToneDrawerHost"_s), u"drawerTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), toneName);
    // The title must report truncation exactly for names over 30 characters, which only the
    // long-name row has.
    QVERIFY(title->property("truncated").toBool() == (toneName.size() > 30));
    QVERIFY(!s.harness.grab(name).isEmpty());
    // Deleting the record closes the drawer.
    QVERIFY(f.userTones->remove(tone.id));
    // Removing the record from the saved tones is enough for the view to close its drawer.
    QVERIFY(!screen->showsUserToneDrawer());
}

void TestTonesScreen::cloudToneDrawer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << u"drawer-cloud-connected"_s << true;
    QTest::newRow("disconnected") << u"drawer-cloud-disconnected"_s << false;
}

// A ToneShare tone's drawer on the screen, opened from its card's info.
void TestTonesScreen::cloudToneDrawer()
{
    QFETCH(QString, name);
    QFETCH(bool, connected);
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    QVERIFY(f.start());
    if (connected)
        QVERIFY(f.connectAmp());
    QVERIFY(s.harness.show(browserView(u"TonesView.qml"_s), {}, screenSize, 0));
    s.settle(200);
    // Selecting a listed tone in the store is what opens the cloud drawer.
    const CloudTone tone = f.store->tones().at(1);
    f.store->toggleSelection(tone);
    QQuickItem *host = s.harness.findItem(u"cloudDrawerHost"_s);
    // The title appears only once the selection reaches QML, so the test waits until it shows this
    // tone's name.
    QTRY_VERIFY(ViewHarness::findItem(host, u"drawerTitle"_s)
        && ViewHarness::findItem(host, u"drawerTitle"_s)->property("text").toString() == tone.name);
    s.settle(900);
    QVERIFY(s.shows({ tone.name, u"Info"_s, u"Likes"_s }));
    // Play Tone is offered only with an amp connected.
    QCOMPARE(s.harness.visibleTexts().contains(u"Play Tone"_s), connected);
    QVERIFY(!s.harness.grab(name).isEmpty());
    // Its close button clears the store's selection.
    QQuickItem *close = nullptr;
    const auto buttons
        = ViewHarness::findItems(s.harness.findItem(u"cloudDrawerHost"_s), "QQuickAbstractButton");
    for (QQuickItem *button : buttons) {
        if (button->objectName() == u"drawerCloseButton"_s)
            close = button;
    }
    QVERIFY(close);
    ViewHarness::click(close);
    // Clicking close must clear the store's selection, not only hide the drawer.
    QTRY_VERIFY(!f.store->selectedTone());
    s.settle(900);
}

void TestTonesScreen::manageTonesSheet()
{
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    QVERIFY(f.start());
    f.saveTone(u"Lead"_s);
    f.saveTone(u"Rhythm"_s);
    f.switchTo(ToneSource::MyTones);
    QVERIFY(f.settle());
    QVERIFY(s.harness.show(browserView(u"TonesView.qml"_s), {}, screenSize, 0));
    s.settle(200);
    QQuickItem *manage = s.harness.findItem(u"manageTonesButton"_s);
    // With two saved tones on My Tones, the manage button must be found and visible.
    QVERIFY(manage && manage->isVisible());
    ViewHarness::click(manage);
    s.settle(300);
    // A real click must create the tone manager by the time the view settles.
    QVERIFY(s.harness.findItem(u"toneManager"_s));
    QVERIFY(!s.harness.grab(u"screen-manage-tones"_s).isEmpty());
}

QTEST_MAIN(TestTonesScreen)
#include "tst_tonesscreen.moc"
